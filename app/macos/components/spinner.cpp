/*
 * A ring of twelve ticks drawn around the centre, whose darkest tick steps round once a second
 * while the widget is shown. The constructor sets up a looping animation from 0 to 12 over 1000
 * ms, and its value, reduced to a step, causes a repaint only when the step changes. paintEvent
 * fades each tick by how far it lies behind that step. showEvent starts the loop unless motion is
 * reduced for this widget, and hideEvent stops it.
 */
#include "macos/components/spinner.h"

#include "macos/style/accessibility_settings.h"
#include "macos/style/palette.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace {
constexpr int tickCount = 12;
}

// The radius only feeds the size hint; painting uses the actual width and height.
Spinner::Spinner(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {
    setAccessibleName(QStringLiteral("Memuat"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    turn_ = new QVariantAnimation(this);
    turn_->setStartValue(0);
    turn_->setEndValue(tickCount);
    turn_->setDuration(1000);
    // A loop count of -1 repeats without end; the loop only stops in hideEvent.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The value runs from 0 up to 12, and the modulo folds the end value 12 back to 0, so
        // there are at most twelve repaints per turn.
        const int step = value.toInt() % tickCount;
        if (step != step_) {
            step_ = step;
            update();
        }
    });
}

QSize Spinner::sizeHint() const {
    // A radius of 7 gives a side of 14; a radius of 7.3 rounds up to 15.
    const int side = qCeil(radius_ * 2);
    return {side, side};
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With reduced motion the animation never starts, so step_ keeps its value and the ring is
    // drawn still.
    if (!motionReduced(this)) {
        turn_->start();
    }
}

void Spinner::hideEvent(QHideEvent* event) {
    turn_->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // For a side of 14: outer 7, inner 3.5, and thickness 1.5, because 20% of 7 is 1.4, which is
    // below the 1.5 floor.
    const qreal outer = qMin(width(), height()) / 2.0;
    const qreal inner = outer * 0.5;
    const qreal thickness = qMax(1.5, outer * 0.2);
    const QColor base = textSecondary(this);
    for (int i = 0; i < tickCount; ++i) {
        // The newest tick is darkest; older ones fade out behind it.
        const int age = (step_ - i + tickCount) % tickCount;
        QColor colour = base;
        // Age 0 gives alpha 1.0 and age 11 gives 0.3. For example, step_ 3 and i 1 give age 2 and
        // an alpha of about 0.87.
        colour.setAlphaF(static_cast<float>(1.0 - 0.7 * age / (tickCount - 1)));
        QPen pen(colour, thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Subtracting π/2 puts tick 0 at the top, and with y pointing down the ticks run
        // clockwise.
        const qreal angle = 2 * M_PI * i / tickCount - M_PI / 2;
        const QPointF direction(qCos(angle), qSin(angle));
        // The outer end is pulled in by half the thickness so the round cap stays inside the
        // widget.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - thickness / 2));
    }
}
