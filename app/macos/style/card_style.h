#pragma once

#include "macos/style/palette.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QStringView>

class QWidget;

// The look of the product's cards as numbers and colours, shared by the card widgets
// (HoverCard, SolidCard, StatusBadge) and by the card grids that paint their cards as list
// rows. Both read their colours, shadows and tones here, so a painted card cannot drift
// from the widget it stands for.

// Corners of every card.
inline constexpr qreal cardRadius = 8;
// How long a clickable card takes to lift under the pointer, and to settle again.
inline constexpr int cardHoverDurationMs = 150;

// The colour `t` of the way from `from` to `to` (0 gives `from`, 1 gives `to`), alpha included.
QColor mix(const QColor& from, const QColor& to, qreal t);

// A clickable card at a hover progress (0 at rest, 1 under the pointer, in between while the
// change animates): its background and its soft black shadow.
struct HoverCardLook {
    QColor background;
    qreal shadowOpacity = 0;
    qreal shadowBlur = 0;
    qreal shadowOffsetY = 0;

    QColor shadowColor() const;
};
HoverCardLook hoverCardLook(const QWidget* widget, qreal progress);

// A logbook is graded when its status, lower-cased, reads "dinilai".
bool isGradedStatus(QStringView status);
// The tone of a logbook's status badge: graded for a graded logbook, pending for any other.
Tone statusTone(QStringView status);

// A status badge: the status in `statusBadgeFont`, padded by `statusBadgePadding`, in its tone
// on the tone at 0.12 (`statusBadgeBackground`), corners `statusBadgeRadius`.
QFont statusBadgeFont();
inline constexpr QMargins statusBadgePadding{6, 2, 6, 2};
inline constexpr qreal statusBadgeRadius = 4;
QColor statusBadgeBackground(Tone tone, const QWidget* widget);
