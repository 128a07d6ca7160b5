/*
 * Lays out a participant card from one running y: the heading with its chevron, three chips flowed
 * by FlowLayout, then two attendance tiles side by side. ParticipantCardStyle measures the fonts
 * once and caches chip widths by the value each chip shows. This lets the repeated layouts for
 * measuring and painting skip text measurement for values already seen.
 */
#include "macos/pages/participant_card_layout.h"

#include "macos/components/flow_layout.h"
#include "macos/pages/participant_list_model.h"
#include "macos/style/palette.h"

#include <QFontMetrics>
#include <QLabel>
#include <QtMath>

#include <bit>

namespace {

constexpr int inset = 14;
constexpr int avatarSide = 46;
constexpr int chevronGap = 8;
constexpr int chevronSize = 14;
constexpr int sectionGap = 12;
constexpr int chipSpacing = 6;
constexpr QMargins chipPadding(6, 2, 6, 2);
constexpr int tileGap = 8;
constexpr QMargins tilePadding(10, 7, 10, 7);
constexpr int tileLineGap = 2;

// The height of a one-line label in `font`, as a label widget sizes itself.
int labelHeight(const QFont& font) {
    // A real QLabel, so that the tile heights match a label widget's size hint in that font; only
    // the height of this one-line text is used.
    QLabel label(QStringLiteral("Datang"));
    label.setFont(font);
    return label.sizeHint().height();
}

} // namespace

ParticipantCardStyle::ParticipantCardStyle()
    : chipFont(uiFont(10)), tileLabelFont(uiFont(10)), tileValueFont(uiFont(12, QFont::DemiBold)),
      chipMetrics(chipFont),
      chipHeight(QFontMetrics(chipFont).height() + chipPadding.top() + chipPadding.bottom()),
      tileLabelHeight(labelHeight(tileLabelFont)), tileValueHeight(labelHeight(tileValueFont)) {}

int ParticipantCardStyle::chipWidth(QStringView text) const {
    return chipMetrics.horizontalAdvance(text.toString()) + chipPadding.left() +
           chipPadding.right();
}

std::array<int, 3> ParticipantCardStyle::chipWidthsOf(const WindowsParticipant& participant) const {
    // Looks up the key and measures only on a miss, so each lambda runs at most once per distinct
    // key in its cache.
    const auto cached = [](auto& cache, const auto& key, const auto& measure) {
        auto found = cache.constFind(key);
        if (found == cache.cend()) {
            found = cache.insert(key, measure());
        }
        return *found;
    };
    // Builds all three chip texts and picks one; this runs only on a cache miss.
    const auto text = [&participant](int chip) {
        return ParticipantListModel::chipTexts(participant).at(chip);
    };
    return {
        cached(attendanceChips_, participant.attendancePercent, [&] { return chipWidth(text(0)); }),
        cached(gradeChips_, participant.grade, [&] { return chipWidth(text(1)); }),
        cached(ratingChips_, std::bit_cast<quint64>(participant.performanceRating),
               [&] { return chipWidth(text(2)); }),
    };
}

ParticipantCardGeometry layoutParticipantCard(const WindowsParticipant& participant,
                                              QStringView school, const QRect& card,
                                              const ParticipantCardStyle& style) {
    ParticipantCardGeometry g;
    const int left = card.left() + inset;
    const int content = card.width() - 2 * inset;
    int y = card.top() + inset;

    g.heading = layoutPersonHeading(participant.name, school, QPointF(left, y), content, avatarSide,
                                    chevronGap + chevronSize, style.heading);
    // Vertically centred on the heading: for example, a heading 50 high puts the 14 chevron 18
    // down.
    g.chevron = QRectF(left + content - chevronSize, y + (g.heading.height - chevronSize) / 2,
                       chevronSize, chevronSize);
    y += g.heading.height + sectionGap;

    const std::array<int, 3> widths = style.chipWidthsOf(participant);
    const QList<QSize> sizes{QSize(widths[0], style.chipHeight), QSize(widths[1], style.chipHeight),
                             QSize(widths[2], style.chipHeight)};
    QList<QRect> places;
    // The returned height moves y below the last chip row, and places gives one rectangle per size
    // in the order of sizes.
    y += FlowLayout::arrange(sizes, QRect(left, y, content, 0), chipSpacing, chipSpacing, false,
                             &places);
    for (std::size_t i = 0; i < g.chips.size(); ++i) {
        g.chips[i] = places.at(static_cast<qsizetype>(i));
    }
    y += sectionGap;

    // Two tiles sharing the row as equal stretches of a row layout do.
    const int tiles = content - tileGap;
    // Odd space goes to the first tile: content 301 leaves 293, so the first tile gets 147 and the
    // second 146.
    const int firstTile = (tiles + 1) / 2;
    const int tileHeight = tilePadding.top() + style.tileLabelHeight + tileLineGap +
                           style.tileValueHeight + tilePadding.bottom();
    g.checkIn = QRectF(left, y, firstTile, tileHeight);
    g.checkOut = QRectF(left + firstTile + tileGap, y, tiles - firstTile, tileHeight);
    y += tileHeight + inset;
    g.height = y - card.top();
    return g;
}
