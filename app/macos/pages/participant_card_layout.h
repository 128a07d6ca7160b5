#pragma once

#include "macos/components/person_heading.h"
#include "windows/windows_models.h"

#include <QFontMetrics>
#include <QHash>
#include <QRect>

#include <array>

// Where everything of a participant card goes: the avatar (46) with the name over the school
// and a chevron at the right; the chips of attendance, grade and rating, wrapping when space
// runs out; "Datang" and "Pulang" side by side. The delegate measures and paints along it.

// The fonts and sizes that every participant card of one view shares, made once per view.
// The chips and tiles are single lines that nothing wraps: they keep the font's kerning, as
// the chip and tile widgets do.
struct ParticipantCardStyle {
    ParticipantCardStyle();

    PersonHeadingStyle heading;
    QFont chipFont;
    QFont tileLabelFont;
    QFont tileValueFont;
    QFontMetrics chipMetrics;
    int chipHeight = 0;
    int tileLabelHeight = 0;
    int tileValueHeight = 0;

    // The widths of the three chips of `participant`, remembered by what they show.
    std::array<int, 3> chipWidthsOf(const WindowsParticipant& participant) const;

private:
    int chipWidth(QStringView text) const;

    mutable QHash<qint64, int> attendanceChips_;
    mutable QHash<QString, int> gradeChips_;
    mutable QHash<quint64, int> ratingChips_;
};

// The parts of one card, for a card box at a given place.
struct ParticipantCardGeometry {
    PersonHeading heading;
    QRectF chevron;
    std::array<QRect, 3> chips;
    QRectF checkIn;
    QRectF checkOut;
    // The height of the card box.
    int height = 0;
};

// The card of `participant` in the card box whose top left is `card`'s and which is `card`'s
// width wide (its height is the result's). `school` is the school as shown; both must outlive
// the result.
ParticipantCardGeometry layoutParticipantCard(const WindowsParticipant& participant,
                                              QStringView school, const QRect& card,
                                              const ParticipantCardStyle& style);
