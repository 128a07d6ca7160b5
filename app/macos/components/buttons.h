#pragma once

#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QPushButton>

#include <functional>

// True for focus that came from the keyboard, the only focus worth a visible ring.
inline bool isKeyboardFocusReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// A button that follows the pointer over it and where its focus came from, for its look:
// the hover colour, and the focus ring only for focus that came from the keyboard.
template <typename Button> class TrackedButton : public Button {
public:
    using Button::Button;

protected:
    bool isHovered() const { return hovered_; }
    bool showsFocusRing() const { return this->hasFocus() && keyboardFocus_; }

    void enterEvent(QEnterEvent* event) override {
        Button::enterEvent(event);
        hovered_ = true;
        this->update();
    }
    void leaveEvent(QEvent* event) override {
        Button::leaveEvent(event);
        hovered_ = false;
        this->update();
    }
    void focusInEvent(QFocusEvent* event) override {
        keyboardFocus_ = isKeyboardFocusReason(event->reason());
        Button::focusInEvent(event);
        this->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        keyboardFocus_ = false;
        Button::focusOutEvent(event);
        this->update();
    }

private:
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

// A small borderless button showing only an icon (the sheet's close cross, the sign-out
// arrow, toolbar actions). It always has an accessible name, and a tooltip when given one.
class IconButton : public TrackedButton<QAbstractButton> {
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

private:
    Icon icon_;
    int buttonSize_ = 26;
    int iconSize_ = 15;
};

// A regular-size push button filled with a colour (by default the accent 0xFF1B5FEE in
// both modes) with white text: "Coba lagi", the forms' primary buttons.
class AccentButton : public TrackedButton<QPushButton> {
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

private:
    QColor color_;
};
