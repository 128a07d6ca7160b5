/*
 * Paints the backgrounds of many cards cheaply and animates their hover lift. CardBackgrounds
 * renders the full HoverCard box once per lift step and ratio into a cached template. It then
 * draws any card by cutting that template in nine around it and filling the middle with the flat
 * background. CardHoverLift keeps a progress value per row and moves it with one animation per
 * row, or at once when motion is reduced. It reports every change through the update callback, and
 * the caller then repaints that card using progress().
 */
#include "macos/components/painted_card.h"

#include "macos/components/cards.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/card_style.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <array>

namespace {

constexpr int roomSide = 16;     // shadow room left, right and above the card
constexpr int roomBottom = 20;   // below the card: the lifted shadow falls 4 further
constexpr int templateCard = 64; // side of the card inside the template
constexpr int sliceInset = 24;   // how far into the card the corner pieces reach
// Steps of the lift that get a template of their own; finer steps look the same.
constexpr int liftSteps = 32;

} // namespace

// ---- CardBackgrounds

CardBackgrounds::CardBackgrounds(const QWidget* widget) : widget_(widget) {}

QMargins CardBackgrounds::shadowRoom() {
    return {roomSide, roomSide, roomSide, roomBottom};
}

void CardBackgrounds::clear() {
    templates_.clear();
}

const QPixmap& CardBackgrounds::templateAt(int step, qreal devicePixelRatio) const {
    // The step fills the low 8 bits (0 to 32 fits) and the ratio, counted in eighths, sits above
    // them. For example, ratio 2 at step 5 gives 16 << 8 | 5 = 4101.
    const int key = step | (qRound(devicePixelRatio * 8) << 8);
    auto found = templates_.constFind(key);
    if (found == templates_.cend()) {
        // The template is 96 × 100: 16 of room on each side of a 64 card, and 20 below it.
        const QSize size(2 * roomSide + templateCard, roomSide + templateCard + roomBottom);
        QPixmap pixmap(size * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintHoverCardBox(painter, QRectF(roomSide, roomSide, templateCard, templateCard),
                          hoverCardLook(widget_, qreal(step) / liftSteps), divider(widget_));
        painter.end();
        found = templates_.insert(key, pixmap);
    }
    return *found;
}

void CardBackgrounds::paint(QPainter& painter, const QRectF& card, qreal progress) const {
    const QPaintDevice* device = painter.device();
    const qreal dpr = device ? device->devicePixelRatioF() : widget_->devicePixelRatioF();
    // Progress is clamped and rounded to a step, so 0.5 becomes step 16 of 32. A full animation
    // therefore needs at most 33 templates per ratio.
    const int step = qRound(std::clamp<qreal>(progress, 0, 1) * liftSteps);
    const QPixmap& source = templateAt(step, dpr);
    // The middle is filled with the background of the same step, so it matches the template's
    // edges.
    const QColor background = hoverCardLook(widget_, qreal(step) / liftSteps).background;

    // Each corner piece reaches 24 into the card past the shadow room: 40 on the left, top and
    // right, and 44 at the bottom. In the 96 × 100 template the source cuts fall at 0, 40, 56, 96
    // across and 0, 40, 56, 100 down.
    const qreal left = roomSide + sliceInset;
    const qreal top = roomSide + sliceInset;
    const qreal right = roomSide + sliceInset;
    const qreal bottom = roomBottom + sliceInset;
    const QRectF outer = card.marginsAdded(shadowRoom().toMarginsF());
    const QSizeF sourceSize = QSizeF(source.size()) / source.devicePixelRatio();
    const qreal scale = source.devicePixelRatio();
    // Columns and rows of the nine pieces, in the target and in the template.
    const std::array<qreal, 4> xs{outer.left(), outer.left() + left, outer.right() - right,
                                  outer.right()};
    const std::array<qreal, 4> ys{outer.top(), outer.top() + top, outer.bottom() - bottom,
                                  outer.bottom()};
    const std::array<qreal, 4> sx{0, left, sourceSize.width() - right, sourceSize.width()};
    const std::array<qreal, 4> sy{0, top, sourceSize.height() - bottom, sourceSize.height()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
            // A card narrower or shorter than twice the inset gives a negative middle band, and
            // that piece is skipped.
            if (target.width() <= 0 || target.height() <= 0) {
                continue;
            }
            // The centre is a flat colour, so it is filled directly instead of stretched from the
            // template.
            if (row == 1 && column == 1) {
                painter.fillRect(target, background);
                continue;
            }
            // The source rectangle of drawPixmap is in pixmap pixels, so the logical cuts are
            // multiplied by the ratio.
            const QRectF from(QPointF(sx[column] * scale, sy[row] * scale),
                              QPointF(sx[column + 1] * scale, sy[row + 1] * scale));
            painter.drawPixmap(target, source, from);
        }
    }
}

// ---- CardHoverLift

CardHoverLift::CardHoverLift(QWidget* widget, Update update)
    : QObject(widget), widget_(widget), update_(std::move(update)) {}

bool CardHoverLift::setHoveredRow(int row) {
    // Staying on the same row does nothing, so that row's animation is not restarted.
    if (row == hoveredRow_) {
        return false;
    }
    const int previous = hoveredRow_;
    hoveredRow_ = row;
    // This settles the row the pointer left and lifts the new one. animate ignores -1, so moving
    // from or into empty space animates only one row.
    animate(previous, 0.0);
    animate(row, 1.0);
    return true;
}

void CardHoverLift::reset() {
    // Animations are stopped and deleted later rather than at once. update_ is not called here, so
    // the caller must repaint the rows itself.
    for (QVariantAnimation* animation : std::as_const(animations_)) {
        animation->stop();
        animation->deleteLater();
    }
    animations_.clear();
    progress_.clear();
    hoveredRow_ = -1;
}

void CardHoverLift::animate(int row, qreal target) {
    if (row < 0) {
        return;
    }
    // Any running animation for the row is replaced. The new one starts from the current progress,
    // so reversing halfway carries on from where the card is.
    if (QVariantAnimation* running = animations_.take(row)) {
        running->stop();
        running->deleteLater();
    }
    if (motionReduced(widget_)) {
        if (target > 0) {
            progress_.insert(row, target);
        } else {
            // Rows at rest are removed, and progress() then reads them as 0. The hash therefore
            // only holds cards that are lifted or moving.
            progress_.remove(row);
        }
        update_(row);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(cardHoverDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(progress(row));
    animation->setEndValue(target);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, row](const QVariant& value) {
        progress_.insert(row, value.toReal());
        update_(row);
    });
    connect(animation, &QVariantAnimation::finished, this, [this, row, animation, target] {
        // A newer animation for this row may already be in the map; only this animation's own
        // entry is removed.
        if (animations_.value(row) == animation) {
            animations_.remove(row);
        }
        if (target <= 0) {
            progress_.remove(row);
        }
        animation->deleteLater();
    });
    animations_.insert(row, animation);
    animation->start();
}
