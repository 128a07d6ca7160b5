/*
 * Shows a short confirmation box with a green tick near the bottom-right corner of a layer; it may
 * carry one clickable action. ToastState owns the timeline. On creation it schedules the hide
 * after the shown time, and the onDismissed callback one transition after that. It turns visible
 * only once Toast reports its first painted frame. Toast follows each visibility change by
 * animating presence_ between 0 and 1, which paintEvent uses for opacity and for a slide of up to
 * a quarter of the box's height. The toast moves with each resize of its parent, and removeAllOf
 * deletes the toasts whose opener is a given view or lies inside it.
 */
#include "macos/overlays/toast.h"

#include "macos/components/cards.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/palette.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr QRgb toastCheckRgb = 0xFF30B94D;
constexpr int toastIconSize = 17;
constexpr int toastIconGap = 8;
constexpr qreal toastTextSize = 12;
constexpr qreal toastRadius = 12;
constexpr int toastPaddingX = 14;
constexpr int toastPaddingY = 11;
// Room around the box for its shadow (blur 24, 8 down).
constexpr int toastShadowBlur = 24;
constexpr int toastShadowOffset = 8;
// Room around the box: 24 on the left and right, 16 above and 32 below, because the shadow falls 8
// down.
constexpr QMargins toastShadowMargins(toastShadowBlur, toastShadowBlur - toastShadowOffset,
                                      toastShadowBlur, toastShadowBlur + toastShadowOffset);

void runAfter(std::chrono::milliseconds delay, QObject* context, std::function<void()> step) {
    // Precise: a coarse timer may fire up to 5 % early, and the timeline promises its times.
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(step));
}

} // namespace

// ---- ToastState

ToastState::ToastState(std::function<void()> onDismissed, Scheduler scheduler, QObject* parent,
                       std::chrono::milliseconds shown)
    : QObject(parent), onDismissed_(std::move(onDismissed)) {
    // Without an injected scheduler, steps run on precise single-shot timers.
    if (!scheduler) {
        scheduler = runAfter;
    }
    // The whole timeline is fixed at creation; `this` as the context drops every step once the
    // toast is gone.
    scheduler(shown, this, [this, scheduler] {
        // leaving_ is set first, so a first frame reported later cannot show the toast again.
        leaving_ = true;
        setVisible(false);
        // onDismissed runs one transition after the hide, once the slide-out has had time to
        // finish.
        scheduler(transition, this, [this] {
            if (onDismissed_) {
                onDismissed_();
            }
        });
    });
}

// Only the first report counts, and none after the hide has begun.
void ToastState::firstFrameDrawn() {
    if (appeared_ || leaving_) {
        return;
    }
    appeared_ = true;
    setVisible(true);
}

// visibleChanged fires only on a real change.
void ToastState::setVisible(bool visible) {
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    emit visibleChanged(visible);
}

// ---- Toast

Toast::Toast(const QString& message, std::function<void()> onDismissed, QWidget* parent,
             ToastState::Scheduler scheduler, Action action)
    : QWidget(parent), message_(message), action_(std::move(action)) {
    // A toast without an action lets clicks pass through to what lies beneath it. One with an
    // action takes clicks and also stays longer (shownWithActionFor).
    const bool hasAction = static_cast<bool>(action_.run);
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasAction);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(message);
    if (hasAction) {
        setAccessibleDescription(action_.label);
        setCursor(Qt::PointingHandCursor);
    }
    setFont(uiFont(toastTextSize));

    animation_ = new QVariantAnimation(this);
    // The slide lasts exactly as long as the gap the state leaves before onDismissed.
    animation_->setDuration(static_cast<int>(ToastState::transition.count()));
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        presence_ = value.toReal();
        update();
    });

    // The state is a child of the toast, so deleting the toast also drops its pending steps.
    state_ = new ToastState(std::move(onDismissed), std::move(scheduler), this,
                            hasAction ? ToastState::shownWithActionFor : ToastState::shownFor);
    connect(state_, &ToastState::visibleChanged, this, &Toast::follow);

    if (parent) {
        // Watching the parent lets eventFilter reposition the toast on each resize.
        parent->installEventFilter(this);
    }
    place();
    raise();
    show();
}

// The layer is the outermost MacosAccessibilityScope among anchor and its ancestors, or else the
// window: going up, each match overwrites the previous one.
QWidget* Toast::layerFor(QWidget* anchor) {
    if (!anchor) {
        return nullptr;
    }
    QWidget* layer = anchor->window();
    for (QWidget* widget = anchor; widget; widget = widget->parentWidget()) {
        if (qobject_cast<MacosAccessibilityScope*>(widget)) {
            layer = widget;
        }
    }
    return layer;
}

void Toast::removeAllOf(const QWidget* view) {
    QWidget* layer = layerFor(const_cast<QWidget*>(view));
    if (!layer) {
        return;
    }
    // Only the layer's direct children are searched, which is where toasts are expected to sit.
    const auto toasts = layer->findChildren<Toast*>(Qt::FindDirectChildrenOnly);
    for (Toast* toast : toasts) {
        const QWidget* opener = toast->opener_;
        if (opener && (opener == view || view->isAncestorOf(opener))) {
            // Its timeline stops with it: every step is bound to the toast's state.
            toast->hide();
            toast->deleteLater();
        }
    }
}

bool Toast::isAnimating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

QColor Toast::backgroundColor() const {
    QColor fill = surface(this);
    // The fill is slightly translucent unless reduce-transparency is on.
    if (!MacosAccessibilityScope::of(this).reduceTransparency()) {
        fill = withOpacity(fill, 0.94);
    }
    return fill;
}

QSize Toast::boxSize() const {
    const QFontMetrics metrics(font());
    // The text is wrapped to the room left beside the icon within maximumWidth. The height is the
    // taller of the text and the 17-pixel icon, plus 22 of padding.
    const int textLimit = maximumWidth - 2 * toastPaddingX - toastIconSize - toastIconGap;
    const QRect text =
        metrics.boundingRect(QRect(0, 0, textLimit, 10000), Qt::TextWordWrap, shownText());
    const int width = 2 * toastPaddingX + toastIconSize + toastIconGap + text.width() + 1;
    const int height = 2 * toastPaddingY + std::max(toastIconSize, text.height());
    return {std::min(width, maximumWidth), height};
}

QString Toast::shownText() const {
    // With an action, the label takes its own line below the message, so the box is measured with
    // both.
    return action_.run ? message_ + QLatin1Char('\n') + action_.label : message_;
}

QRect Toast::boxRect() const {
    return QRect(QPoint(toastShadowMargins.left(), toastShadowMargins.top()), boxSize());
}

// The slide room is a quarter of the box height rounded up: a 60-high box gets 15, and a 61-high
// box gets 16.
QSize Toast::sizeHint() const {
    const QSize box = boxSize();
    // Below the box: the shadow and the quarter height it slides down while hidden.
    return box.grownBy(toastShadowMargins) + QSize(0, (box.height() + 3) / 4);
}

QRect Toast::textRect(const QRect& box) const {
    return box.adjusted(toastPaddingX + toastIconSize + toastIconGap, toastPaddingY, -toastPaddingX,
                        -toastPaddingY);
}

// The box's bottom-right corner sits edgeDistance in from the layer's corner. The widget reaches
// past the box by the shadow margins and the slide room.
void Toast::place() {
    QWidget* layer = parentWidget();
    if (!layer) {
        return;
    }
    const QSize box = boxSize();
    const QPoint boxTopLeft(layer->width() - edgeDistance - box.width(),
                            layer->height() - edgeDistance - box.height());
    setGeometry(QRect(boxTopLeft - QPoint(toastShadowMargins.left(), toastShadowMargins.top()),
                      sizeHint()));
}

void Toast::follow(bool visible) {
    const qreal target = visible ? 1.0 : 0.0;
    // The animation restarts from the current presence_, so a reversal mid-slide carries on
    // smoothly. With reduced motion it jumps straight to the target.
    animation_->stop();
    if (motionReduced(this)) {
        presence_ = target;
        update();
    } else {
        animation_->setStartValue(presence_);
        animation_->setEndValue(target);
        animation_->start();
    }
    if (visible) {
        // Assistive technology is told each time the toast shows.
        QAccessibleEvent shown(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&shown);
    }
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// The first paint schedules firstFrameDrawn on a zero timer bound to the state, so the slide-in
// begins after a frame is out.
void Toast::paintEvent(QPaintEvent*) {
    if (firstFrame_) {
        firstFrame_ = false;
        // Appear once this frame is out, so the slide starts from something drawn.
        QTimer::singleShot(0, state_, [state = state_] { state->firstFrameDrawn(); });
    }
    // At presence 0 nothing is drawn, so that first frame is empty.
    if (presence_ <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(presence_);

    QRect box = boxRect();
    // At presence 0.5, a 60-high box sits 8 pixels below its resting place (0.5 × 60 / 4 = 7.5,
    // rounded).
    box.translate(0, qRound((1.0 - presence_) * box.height() / 4.0));
    const QRectF boxF(box);
    paintSoftShadow(painter, boxF, toastRadius, QColor(0, 0, 0, qRound(0.18 * 255)),
                    toastShadowBlur, toastShadowOffset);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(boxF, toastRadius, toastRadius);
    painter.setPen(QPen(divider(this), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(boxF.adjusted(0.25, 0.25, -0.25, -0.25), toastRadius, toastRadius);

    // The check-mark circle: a green disc with a white tick.
    const QRectF icon(box.left() + toastPaddingX, box.top() + (box.height() - toastIconSize) / 2.0,
                      toastIconSize, toastIconSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(toastCheckRgb));
    painter.drawEllipse(icon);
    QPainterPath tick;
    // The tick is laid out on a 24-unit grid scaled down to the 17-pixel icon.
    const qreal unit = toastIconSize / 24.0;
    tick.moveTo(icon.left() + 7.2 * unit, icon.top() + 12.4 * unit);
    tick.lineTo(icon.left() + 10.6 * unit, icon.top() + 15.8 * unit);
    tick.lineTo(icon.left() + 17 * unit, icon.top() + 8.6 * unit);
    painter.setPen(QPen(Qt::white, 2.2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);

    painter.setPen(textPrimary(this));
    painter.setFont(font());
    const QRect text = textRect(box);
    if (!action_.run) {
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, message_);
        return;
    }
    // With an action, the message fills the text area less one line at the bottom, where the label
    // is drawn in the accent colour.
    const int labelHeight = QFontMetrics(font()).height();
    painter.drawText(text.adjusted(0, 0, 0, -labelHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, message_);
    painter.setPen(accent(this));
    painter.drawText(QRect(text.left(), text.bottom() - labelHeight + 1, text.width(), labelHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, action_.label);
}

void Toast::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the box runs the action; the shadow margins around it do
    // not count, and the toast stays up.
    if (action_.run && event->button() == Qt::LeftButton &&
        boxRect().contains(event->position().toPoint())) {
        event->accept();
        action_.run();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
