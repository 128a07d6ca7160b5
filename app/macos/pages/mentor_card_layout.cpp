/*
 * Lays out a mentor card from one running y: the heading from layoutPersonHeading, then one row
 * per info text with an icon square and its wrapped text. Each row is as tall as the larger of the
 * icon and the text. The style holds the info font, its width table and its line spacing, and
 * every call shares it.
 */
#include "macos/pages/mentor_card_layout.h"

#include "macos/style/palette.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

constexpr int inset = 14;
constexpr int avatarSide = 50;
constexpr int sectionGap = 12;
// An info line: a 14 icon, a gap of 7, the text; 7 below.
constexpr int infoIcon = 14;
constexpr int infoGap = 7;
constexpr int infoBelow = 7;

} // namespace

MentorCardStyle::MentorCardStyle()
    : infoFont(cardTextFont(uiFont(12))), infoWidths(infoFont),
      infoLine(QFontMetricsF(infoFont).lineSpacing()) {}

MentorCardGeometry layoutMentorCard(const QString& name, QStringView position,
                                    const QStringList& infoTexts, const QRect& card,
                                    const MentorCardStyle& style) {
    MentorCardGeometry g;
    const int left = card.left() + inset;
    const int content = card.width() - 2 * inset;
    int y = card.top() + inset;

    g.heading = layoutPersonHeading(name, position, QPointF(left, y), content, avatarSide, 0,
                                    style.heading);
    y += g.heading.height + sectionGap;

    // Clamped to 1 so that a card narrower than 2*14+14+7 = 49 still gets a positive wrap width.
    g.infoTextWidth = std::max(1, content - infoIcon - infoGap);
    g.info.reserve(infoTexts.size());
    for (const QString& text : infoTexts) {
        MentorInfoLine line;
        line.lines = wrapText(QStringView(text).trimmed(), g.infoTextWidth, style.infoWidths, 2);
        // A text that wraps to no lines still takes one line's height.
        const qreal textHeight = std::max(1, line.lines.count) * style.infoLine;
        const int height = std::max(infoIcon, qCeil(textHeight));
        line.icon = QRectF(left, y, infoIcon, infoIcon);
        // Text shorter than the icon is centred on it. For example, a 12.5 text height gives a 14
        // row, and the text starts 0.75 lower; taller text starts at the row's top.
        line.text =
            QPointF(left + infoIcon + infoGap, y + std::max<qreal>(0, (height - textHeight) / 2));
        g.info.append(line);
        y += height + infoBelow;
    }
    // The last row's 7 below plus the bottom inset close the card; with no info texts, the card
    // ends at the heading, the section gap and the inset.
    g.height = y + inset - card.top();
    return g;
}
