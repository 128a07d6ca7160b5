/*
 * Turns mouse and key events into clicks for widgets that behave as buttons. ClickGesture keeps
 * one flag, pressed_, which press sets and release clears. PressableWidget routes its mouse events
 * through that flag and calls activate() when a release lands over the widget, or at once on an
 * activation key. Focus events record whether the focus counts as keyboard focus and then repaint
 * the widget.
 */
#include "macos/components/click_gesture.h"

#include "macos/components/buttons.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

bool ClickGesture::press(QMouseEvent* event, bool enabled) {
    // A disabled press or a press with another button clears pressed_ and is ignored, so it
    // propagates to the parent.
    pressed_ = enabled && event->button() == Qt::LeftButton;
    event->setAccepted(pressed_);
    return pressed_;
}

bool ClickGesture::release(QMouseEvent* event, const QWidget& widget) {
    const bool taken = pressed_ && event->button() == Qt::LeftButton;
    event->setAccepted(taken);
    if (!taken) {
        return false;
    }
    pressed_ = false;
    // Example: a press on a 100 by 40 widget released at (120, 10) ends the press but reports no
    // click.
    return widget.rect().contains(event->position().toPoint());
}

bool ClickGesture::isActivationKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

void PressableWidget::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
}

void PressableWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, *this)) {
        activate();
    }
}

void PressableWidget::keyPressEvent(QKeyEvent* event) {
    if (ClickGesture::isActivationKey(event)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PressableWidget::focusInEvent(QFocusEvent* event) {
    // showsFocusRing reads this flag, so update() repaints to show or hide the ring.
    keyboardFocus_ = isKeyboardFocusReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void PressableWidget::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    update();
}
