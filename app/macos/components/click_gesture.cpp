#include "macos/components/click_gesture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

bool ClickGesture::press(QMouseEvent* event, bool enabled) {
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
