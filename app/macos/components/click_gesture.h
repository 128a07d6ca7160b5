#pragma once

class QKeyEvent;
class QMouseEvent;
class QWidget;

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
