/*
 * Paints the chrome of cards and implements three card widgets. paintSoftShadow imitates a blur by
 * stacking translucent rounded rectangles, and paintHoverCardBox puts that shadow, a background
 * and a hairline border together for a HoverCardLook. SolidCard keeps `shadowMargins()` around its
 * content through its layout margins and paints its card inside cardRect; SectionCard builds a
 * column with a title and passes it to SolidCard as the child. HoverCard animates a progress from
 * 0 to 1 on pointer enter and leave and turns it into a look at paint time. It installs an
 * accessibility factory once so that assistive technology can press it through tap.
 */
#include "macos/components/cards.h"

#include "macos/components/buttons.h"
#include "macos/style/accessibility_settings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

#include <cmath>

namespace {

// A half-pixel pen is centred on its path, so moving the rectangle in by 0.25 keeps the whole
// stroke inside `rect`.
void paintHairlineBorder(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.setPen(QPen(color, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
}

// HoverCard is a button to assistive technology, with the press action.
class HoverCardAccessible : public QAccessibleWidget {
public:
    // QAccessible::Button is the role assistive technology announces for the card.
    explicit HoverCardAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    // Only the press action does anything; any other action name is ignored.
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<HoverCard*>(widget())->tap();
        }
    }
};

// Returning nullptr for other objects lets Qt use its other factories and its default interfaces
// for them.
QAccessibleInterface* hoverCardAccessibleFactory(const QString& className, QObject* object) {
    if (className == u"HoverCard" && object && object->isWidgetType()) {
        return new HoverCardAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

// A fully transparent colour paints nothing, and a blur of 0.5 or less paints one solid rounded
// rectangle.
void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color,
                     qreal blur, qreal offsetY) {
    if (color.alpha() == 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF base = rect.translated(0, offsetY);
    if (blur <= 0.5) {
        painter.setBrush(color);
        painter.drawRoundedRect(base, radius, radius);
        painter.restore();
        return;
    }
    // Layers from `blur` outside the edge to `blur` inside: stacked, their alphas fall off
    // across the blur like a blurred edge does (half the strength at the edge itself).
    const int steps = std::clamp(qCeil(blur * 1.5), 3, 16);
    // This alpha is chosen so that `steps` overlapping layers together reach the colour's own
    // alpha. For example, with alpha 0.19 and 4 steps, each layer has 1 - 0.81^0.25 ≈ 0.051, and
    // four of them give 1 - 0.9487^4 = 0.19.
    const qreal layerAlpha = 1.0 - std::pow(1.0 - color.alphaF(), 1.0 / steps);
    QColor layer = color;
    layer.setAlphaF(layerAlpha);
    painter.setBrush(layer);
    for (int i = 0; i < steps; ++i) {
        // Spreads run evenly from about +blur down to -blur. With blur 4 and 6 steps they are
        // 3.33, 2, 0.67, -0.67, -2 and -3.33, so half the layers cover the edge itself.
        const qreal spread = blur - 2 * blur * (i + 0.5) / steps;
        const QRectF r = base.adjusted(-spread, -spread, spread, spread);
        // Inner layers with a negative spread can shrink to nothing on small rectangles; these are
        // skipped.
        if (r.width() <= 0 || r.height() <= 0) {
            continue;
        }
        // A negative spread must not give a negative corner radius.
        const qreal rr = std::max<qreal>(0, radius + spread);
        painter.drawRoundedRect(r, rr, rr);
    }
    painter.restore();
}

// The shadow is painted first, then the background over it, then the border last. save and restore
// keep the render hint, pen and brush from changing the caller's painter.
void paintHoverCardBox(QPainter& painter, const QRectF& card, const HoverCardLook& look,
                       const QColor& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(painter, card, cardRadius, look.shadowColor(), look.shadowBlur,
                    look.shadowOffsetY);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.background);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    paintHairlineBorder(painter, card, cardRadius, border);
    painter.restore();
}

// This leaves antialiasing and the pen set on the caller's painter, because there is no save or
// restore here.
void paintHairline(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 0.5));
    painter.drawLine(from, to);
}

// A 2-wide pen on a rectangle moved in by 1 keeps the ring inside the card. The radius is reduced
// by 1 so the ring stays concentric with the corners.
void paintCardFocusRing(QPainter& painter, const QRectF& card, const QWidget* widget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(accent(widget), 0.6), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
    painter.restore();
}

// ---- SolidCard

SolidCard::SolidCard(QWidget* child, QMargins inset, ColorRole color, QWidget* parent)
    : QWidget(parent), inset_(inset), color_(std::move(color)) {
    // The layout margins are the shadow room plus the inset, so the child sits in cardRect with
    // `inset` around it. setChild runs after this because it adds the child to this layout.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins() + inset_);
    layout->setSpacing(0);
    setChild(child);
}

// These follow from the shadow painted in paintEvent (blur 2, offset 1 down): it reaches 2 to each
// side, 2 - 1 = 1 above and 2 + 1 = 3 below.
QMargins SolidCard::shadowMargins() {
    return {2, 1, 2, 3};
}

// Setting the same widget again returns early, because otherwise the widget about to be installed
// would be deleted. nullptr only removes the old child.
void SolidCard::setChild(QWidget* child) {
    if (child_ == child) {
        return;
    }
    delete child_;
    child_ = child;
    if (child_) {
        // addWidget reparents the child to the card, so the card owns it from here on.
        layout()->addWidget(child_);
    }
}

// An empty ColorRole falls back to surface. The role is called at each paint, so the colour
// follows the theme.
QColor SolidCard::cardColor() const {
    return color_ ? color_(this) : surface(this);
}

QRectF SolidCard::cardRect() const {
    return QRectF(rect()).marginsRemoved(shadowMargins().toMarginsF());
}

// Painting goes shadow, then fill, then border, all inside cardRect, so the shadow is drawn into
// the margins the layout keeps free.
void SolidCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    paintSoftShadow(painter, card, cardRadius,
                    QColor(0, 0, 0, qRound((isDark(this) ? 0.18 : 0.05) * 255)), 2, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardColor());
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    paintHairlineBorder(painter, card, cardRadius, divider(this));
}

// ---- SectionCard

SectionCard::SectionCard(const QString& title, QWidget* child, QWidget* parent)
    : SolidCard(nullptr, QMargins(16, 16, 16, 16), {}, parent), content_(child) {
    // The base gets no child at first; the column holding the title and the content becomes the
    // child at the end of this constructor.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    titleLabel_ = new TitleLabel(title, 15);
    layout->addWidget(titleLabel_, 0, Qt::AlignLeft);
    layout->addSpacing(14);
    // Content whose vertical policy can expand takes the extra height. Otherwise a trailing
    // stretch takes it, and a null content leaves only the title.
    if (content_ && (content_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag)) {
        layout->addWidget(content_, 1);
    } else {
        if (content_) {
            layout->addWidget(content_);
        }
        // Content that does not grow stays under the title when the card is taller.
        layout->addStretch(1);
    }
    setChild(column);
}

QString SectionCard::title() const {
    return titleLabel_->plainText();
}

// ---- HoverCard

HoverCard::HoverCard(QWidget* child, std::function<void()> onTap, QMargins inset, QWidget* parent)
    : PressableWidget(parent), child_(child), onTap_(std::move(onTap)),
      animation_(new QVariantAnimation(this)) {
    // A function-local static runs the lambda once per process, on the first HoverCard built, so
    // the factory is installed once.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&hoverCardAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins() + inset);
    layout->setSpacing(0);
    if (child_) {
        layout->addWidget(child_);
    }
    setCursor(Qt::PointingHandCursor);
    // TabFocus lets the card be reached with Tab but not focused by a mouse click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);

    animation_->setDuration(cardHoverDurationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation frame stores the value and schedules a repaint; paintEvent reads `progress_`
    // and not the animation itself.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toReal();
        update();
    });
}

QMargins HoverCard::shadowMargins() {
    // Room for the resting shadow and most of the lifted one; the faint outer rim of the
    // lifted shadow is cut rather than spacing every card far apart.
    return {6, 3, 6, 10};
}

QRectF HoverCard::cardRect() const {
    return QRectF(rect()).marginsRemoved(shadowMargins().toMarginsF());
}

// A change under reduced motion never starts the animation, so this stays false.
bool HoverCard::isAnimating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void HoverCard::tap() {
    if (onTap_) {
        onTap_();
    }
}

QColor HoverCard::backgroundAt(qreal progress) const {
    return hoverCardLook(this, progress).background;
}

qreal HoverCard::shadowOpacityAt(qreal progress) const {
    return hoverCardLook(this, progress).shadowOpacity;
}

// Repeated enter or leave events with no change return early and do not restart the animation.
// Otherwise the animation runs from the current `progress_`, so a reversal halfway through
// continues from where it is instead of jumping.
void HoverCard::setHovered(bool hovered) {
    if (hovered_ == hovered) {
        return;
    }
    hovered_ = hovered;
    const qreal target = hovered ? 1.0 : 0.0;
    animation_->stop();
    if (motionReduced(this)) {
        progress_ = target;
        update();
        return;
    }
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

void HoverCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void HoverCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

// The look is worked out from the theme and the progress at every paint; the border always uses
// the divider colour.
void HoverCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF card = cardRect();
    paintHoverCardBox(painter, card, hoverCardLook(this, progress_), divider(this));
    if (showsFocusRing()) {
        paintCardFocusRing(painter, card, this);
    }
}
