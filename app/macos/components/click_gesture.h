#pragma once

#include <QWidget>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// The click of a widget that acts as a button without being one (cards, rows, avatars): a left
// press and a release over the widget, or Return, Enter or Space while it has the focus. A
// press that began elsewhere, or a release dragged outside, is no click.
class ClickGesture {
public:
    // Takes a left press when `enabled`; accepts the event exactly when it takes it.
    bool press(QMouseEvent* event, bool enabled = true);
    // Ends a taken press (accepting the event) and says whether it completes a click over
    // `widget`. A release without a taken press is left to the parent (ignored).
    bool release(QMouseEvent* event, const QWidget& widget);

    // Return, Enter and Space activate a focused widget.
    static bool isActivationKey(const QKeyEvent* event);

private:
    bool pressed_ = false;
};

// A widget that acts as a button (a card, a row): its click, or Return, Enter or Space while
// it has the focus, runs activate(). It remembers whether the focus came from the keyboard,
// since only keyboard users get a focus ring.
class PressableWidget : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    virtual void activate() = 0;
    // True while the widget has a focus that came from the keyboard.
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ClickGesture click_;
    bool keyboardFocus_ = false;
};
