#pragma once

#include "macos/palette.h"

#include <QLabel>

// A label in the product font whose text colour is a colour role of the palette, applied
// again whenever the palette in force changes (a theme switch).
class TextLabel : public QLabel {
    Q_OBJECT

public:
    TextLabel(const QString& text, const QFont& font, ColorRole color = textPrimary,
              QWidget* parent = nullptr);

    void setColorRole(ColorRole color);
    // Spacing between wrapped lines as a factor of the font size (1 = the font's own).
    // Shown through rich text; text() then holds markup, plainText() the text itself.
    void setLineHeight(qreal factor);
    void setPlainText(const QString& text);
    const QString& plainText() const { return plainText_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    void applyText();

    ColorRole color_;
    QString plainText_;
    qreal lineHeight_ = 1.0;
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

// A label of at most `maxLines` lines whose last line ends with an ellipsis when the text
// does not fit. text() and the accessible name keep the whole text.
class ElidedLabel : public TextLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, const QFont& font, int maxLines, ColorRole color = textPrimary,
                QWidget* parent = nullptr);

    int maxLines() const { return maxLines_; }
    // The lines as painted at the given width.
    QStringList visibleLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int maxLines_;
};
