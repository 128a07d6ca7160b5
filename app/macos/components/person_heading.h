#pragma once

#include "macos/components/card_text.h"

#include <QFont>
#include <QImage>
#include <QRectF>

class QPainter;
class QWidget;

// The top of a painted person card (a participant's, a mentor's): the avatar, and beside it
// the name (14 semi-bold) over a second text (12, textSecondary), each wrapping to at most two
// lines; the row is as tall as the avatar or the texts, whichever is taller, the avatar
// centred in it, the texts sharing it as a column of two labels does.

// The fonts and line heights of the headings of one view.
struct PersonHeadingStyle {
    PersonHeadingStyle();

    QFont nameFont;
    QFont detailFont;
    TextWidths nameWidths;
    TextWidths detailWidths;
    qreal nameLine = 0;
    qreal detailLine = 0;
};

struct PersonHeading {
    QRectF avatar;
    // Where the first line of each text starts; both are `textWidth` wide.
    QPointF name;
    QPointF detail;
    qreal textWidth = 0;
    WrappedText nameLines;
    WrappedText detailLines;
    // The height of the whole row.
    int height = 0;
};

// The heading at `topLeft`, `width` wide, with an avatar of `avatarSide` at the left (12 from
// the texts) and `trailing` kept free at the right. `name` and `detail` must outlive the
// result: its lines are views into them.
PersonHeading layoutPersonHeading(QStringView name, QStringView detail, const QPointF& topLeft,
                                  int width, int avatarSide, int trailing,
                                  const PersonHeadingStyle& style);

// Paints the heading: the avatar of `person` (the photo, nothing while it loads, otherwise the
// initials) and the texts, in the colours of `colors`.
void paintPersonHeading(QPainter& painter, const PersonHeading& heading, const QString& person,
                        QStringView name, QStringView detail, const QImage& photo, bool loading,
                        const PersonHeadingStyle& style, const QWidget* colors);
