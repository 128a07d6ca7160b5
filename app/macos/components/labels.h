#pragma once

#include "macos/style/palette.h"

#include <QLabel>

// A label in the product font whose text colour is a colour role of the palette, applied
// again whenever the palette in force changes (a theme switch).
class TextLabel : public QLabel {
    Q_OBJECT

public:
    TextLabel(const QString& text, const QFont& font, ColorRole color = textPrimary,
              QWidget* parent = nullptr);

    void setColorRole(ColorRole color);
    void setPlainText(const QString& text);
    QString plainText() const { return text(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    ColorRole color_;
};

// A heading in titleStyle: bold, tight letter spacing, line height (size + 6) / size.
class TitleLabel : public TextLabel {
    Q_OBJECT

public:
    TitleLabel(const QString& text, qreal size, QWidget* parent = nullptr);
    qreal titleSize() const { return size_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    qreal size_;
};

// Text wrapped at word boundaries to at most `maxLines` lines (0: no limit), the last one
// ending with an ellipsis when the text does not fit, with an optional line height (a factor
// of the font size, the extra space split above and below each line). text() and the
// accessible name keep the whole text.
class ElidedLabel : public TextLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, const QFont& font, int maxLines, ColorRole color = textPrimary,
                QWidget* parent = nullptr);

    int maxLines() const { return maxLines_; }
    void setLineHeight(qreal factor);
    // The height of one line as painted.
    qreal lineExtent() const;
    // The lines as painted at the given width.
    QStringList visibleLines(int width) const;
    // The lines that a label of `font` and `maxLines` paints for `text` at `width`.
    static QStringList wrappedLines(const QString& text, const QFont& font, int maxLines,
                                    int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxLines_;
    qreal lineHeight_ = 0;
};
