#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <cmath>

// How many lines an ElidedLabel of a font and a line limit takes for a text at a width, and
// so how tall it is, without a text layout per text: a label of at most two lines takes one
// line exactly when the text fits on one, so the text's width on one line decides. Widths are
// remembered per text, so laying out thousands of cards again (a keystroke in the search, a
// reload, another window width) measures nothing twice.
class LineCounter {
public:
    LineCounter(const QFont& font, int maxLines);

    const QFont& font() const { return font_; }
    // The height of one line, as ElidedLabel paints it without an extra line height.
    qreal lineExtent() const { return lineExtent_; }
    int lines(const QString& text, int width) const;
    // What ElidedLabel::heightForWidth gives for the text at `width`.
    int height(const QString& text, int width) const {
        return static_cast<int>(std::ceil(std::max(1, lines(text, width)) * lineExtent_));
    }
    // The width of the text on one line, trailing blanks left out as a line break leaves them.
    qreal singleLineWidth(const QString& text) const;

private:
    QFont font_;
    QFontMetricsF metrics_;
    int maxLines_;
    qreal lineExtent_;
    mutable QHash<QString, qreal> widths_;
};
