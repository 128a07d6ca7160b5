#pragma once

#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QAbstractButton>
#include <QPushButton>

#include <functional>

// True for focus that came from the keyboard, the only focus worth a visible ring.
inline bool isKeyboardFocusReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// A small borderless button showing only an icon (the sheet's close cross, the sign-out
// arrow, toolbar actions). It always has an accessible name, and a tooltip when given one.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(Icon icon, const QString& accessibleName, std::function<void()> onClick = {},
               QWidget* parent = nullptr);

    Icon icon() const { return icon_; }
    void setIcon(Icon icon);
    // Side of the square button and of the icon in it.
    void setSizes(int button, int icon);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool keyboardFocus_ = false;
    Icon icon_;
    int buttonSize_ = 26;
    int iconSize_ = 15;
    bool hovered_ = false;
};

// A regular-size push button filled with a colour (by default the accent 0xFF1B5FEE in
// both modes) with white text: "Coba lagi", the forms' primary buttons.
class AccentButton : public QPushButton {
    Q_OBJECT

public:
    explicit AccentButton(const QString& text, QColor color = QColor::fromRgba(accentLightRgb),
                          QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool keyboardFocus_ = false;
    QColor color_;
    bool hovered_ = false;
};
