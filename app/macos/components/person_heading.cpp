/*
 * Lays out and paints the heading row of a painted person card in two passes. layoutPersonHeading
 * wraps the trimmed name and detail and computes the avatar rectangle and text origins.
 * paintPersonHeading then draws from that result using the same style. PersonHeadingStyle caches
 * the fonts, width tables and line spacings, so a view measures them only once.
 */
#include "macos/components/person_heading.h"

#include "macos/components/avatar.h"
#include "macos/style/palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

constexpr int avatarGap = 12;
constexpr int nameGap = 2;

int textHeight(const WrappedText& lines, qreal lineHeight) {
    // An empty text still reserves one line, so the row keeps its shape when a text is missing.
    return qCeil(std::max(1, lines.count) * lineHeight);
}

} // namespace

// The width tables and line heights are built from nameFont and detailFont. This only works
// because those two fonts are declared, and so initialised, before them.
PersonHeadingStyle::PersonHeadingStyle()
    : nameFont(cardTextFont(uiFont(14, QFont::DemiBold))), detailFont(cardTextFont(uiFont(12))),
      nameWidths(nameFont), detailWidths(detailFont),
      nameLine(QFontMetricsF(nameFont).lineSpacing()),
      detailLine(QFontMetricsF(detailFont).lineSpacing()) {}

PersonHeading layoutPersonHeading(QStringView name, QStringView detail, const QPointF& topLeft,
                                  int width, int avatarSide, int trailing,
                                  const PersonHeadingStyle& style) {
    PersonHeading h;
    // The width is clamped to 1, so a narrow row never wraps to zero or a negative width.
    h.textWidth = std::max(1, width - avatarSide - avatarGap - trailing);
    h.nameLines = wrapText(name.trimmed(), h.textWidth, style.nameWidths, 2);
    h.detailLines = wrapText(detail.trimmed(), h.textWidth, style.detailWidths, 2);
    const int nameHeight = textHeight(h.nameLines, style.nameLine);
    const int detailHeight = textHeight(h.detailLines, style.detailLine);
    h.height = std::max(avatarSide, nameHeight + nameGap + detailHeight);

    // The two texts share the row as a column of labels does: equal shares of the room, but
    // never less than a text needs; each text centred in its share.
    const int room = h.height - nameGap;
    int nameShare = nameHeight;
    int detailShare = detailHeight;
    // Only spare room is shared out. For example, with room 60, a two-line name of 34 and a detail
    // of 15, the even 30/30 split is too small for the name. The name gets 34 and the detail 26,
    // and the detail is centred 5.5 down in its share.
    if (nameHeight + detailHeight < room) {
        nameShare = (room + 1) / 2;
        detailShare = room - nameShare;
        if (nameShare < nameHeight) {
            nameShare = nameHeight;
            detailShare = room - nameHeight;
        } else if (detailShare < detailHeight) {
            detailShare = detailHeight;
            nameShare = room - detailHeight;
        }
    }
    const qreal textLeft = topLeft.x() + avatarSide + avatarGap;
    const auto centred = [](int share, const WrappedText& lines, qreal lineHeight) {
        return std::max<qreal>(0, (share - std::max(1, lines.count) * lineHeight) / 2);
    };
    h.name = QPointF(textLeft, topLeft.y() + centred(nameShare, h.nameLines, style.nameLine));
    h.detail = QPointF(textLeft, topLeft.y() + nameShare + nameGap +
                                     centred(detailShare, h.detailLines, style.detailLine));
    // When the texts are taller than the avatar, the avatar is centred vertically; otherwise the
    // height equals avatarSide and the avatar fills it.
    h.avatar =
        QRectF(topLeft.x(), topLeft.y() + (h.height - avatarSide) / 2, avatarSide, avatarSide);
    return h;
}

void paintPersonHeading(QPainter& painter, const PersonHeading& heading, const QString& person,
                        QStringView name, QStringView detail, const QImage& photo, bool loading,
                        const PersonHeadingStyle& style, const QWidget* colors) {
    paintAvatar(painter, heading.avatar, person, photo, loading, colors);
    painter.setFont(style.nameFont);
    painter.setPen(textPrimary(colors));
    // Both texts are trimmed again exactly as in layout, so the stored lines index into the same
    // text they were wrapped from.
    paintWrappedText(painter, heading.name, heading.textWidth, style.nameLine, heading.nameLines,
                     name.trimmed());
    painter.setFont(style.detailFont);
    painter.setPen(textSecondary(colors));
    paintWrappedText(painter, heading.detail, heading.textWidth, style.detailLine,
                     heading.detailLines, detail.trimmed());
}
