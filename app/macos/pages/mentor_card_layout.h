#pragma once

#include "macos/components/person_heading.h"
#include "models/internship_mentor.h"

#include <QList>
#include <QRect>

// Where everything of a mentor card goes: the avatar (50) with the name over the position,
// then one line per info text (the field, e-mail and phone, and "N sertifikasi" when there
// are certifications), each an icon and the text wrapping to at most two lines. The delegate
// measures, paints and finds the avatar under the pointer along it.

// The fonts and sizes that every mentor card of one view shares, made once per view.
struct MentorCardStyle {
    MentorCardStyle();

    PersonHeadingStyle heading;
    QFont infoFont;
    TextWidths infoWidths;
    qreal infoLine = 0;
};

// One info line: its icon and where its text's lines start.
struct MentorInfoLine {
    QRectF icon;
    QPointF text;
    WrappedText lines;
};

// The parts of one card, for a card box at a given place.
struct MentorCardGeometry {
    PersonHeading heading;
    qreal infoTextWidth = 0;
    QList<MentorInfoLine> info;
    // The height of the card box.
    int height = 0;
};

// The card in the card box whose top left is `card`'s and which is `card`'s width wide (its
// height is the result's), for the mentor's name, the position as shown and the info texts
// (`MentorListModel::infoTexts`); all must outlive the result.
MentorCardGeometry layoutMentorCard(const QString& name, QStringView position,
                                    const QStringList& infoTexts, const QRect& card,
                                    const MentorCardStyle& style);
