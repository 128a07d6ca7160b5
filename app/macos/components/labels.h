#pragma once

#include "macos/style/palette.h"

#include <QDateTime>
#include <QLabel>

class QHBoxLayout;

#include <optional>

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
    // The lines last laid out, for the two widths a layout pass asks about (the width of the
    // label's hint and the width it gets): laying out a text again is the costly part of a
    // card's height, and a pass asks for it several times.
    struct Wrapped {
        QString text;
        QFont font;
        int width = -1;
        QStringList lines;
    };
    mutable Wrapped wrapped_[2];
};

// A page's title in titleStyle 26 and, when the data has a time, "Diperbarui HH:mm" (11,
// textSecondary) at the right, level with the bottom of the title.
class PageHeading : public QWidget {
    Q_OBJECT

public:
    PageHeading(const QString& title, std::optional<QDateTime> updatedAt = std::nullopt,
                QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    void setUpdatedAt(std::optional<QDateTime> updatedAt);
    // The stamp as shown; empty when there is none.
    QString stampText() const;

private:
    TitleLabel* title_;
    TextLabel* stamp_;
};

// A form field under its label (12 semi-bold) with a gap of 6. The label names the field
// for assistive technology when the field has no name of its own.
class FieldLabel : public QWidget {
    Q_OBJECT

public:
    FieldLabel(const QString& label, QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return field_; }
    QString label() const;
    // Puts `widget` at the right end of the label's line ("Bank komentar").
    void addAccessory(QWidget* widget);

private:
    TextLabel* label_;
    QWidget* field_;
    QHBoxLayout* labelRow_;
};

// A heading inside a form: 13 semi-bold.
class FieldHeading : public TextLabel {
    Q_OBJECT

public:
    explicit FieldHeading(const QString& text, QWidget* parent = nullptr);
};
