/*
 * Paints each participant card from layoutParticipantCard's geometry and reads the record through
 * the model's RecordRole pointer. The style is built lazily on first use. styleChanged drops it,
 * so the next call rebuilds it with the current fonts. cardHeight lays the card out in a
 * zero-height box at the origin only to read its height, and paintCard lays it out again in the
 * real box. Because both go through the same layout with the same style, the measured and painted
 * heights agree.
 */
#include "macos/pages/participant_card_delegate.h"

#include "macos/components/card_grid_view.h"
#include "macos/pages/participant_list_model.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"

#include <QPainter>

namespace {

const WindowsParticipant& recordOf(const QModelIndex& index) {
    // Expects the index's model to answer RecordRole with a non-null pointer; the reference lives
    // only until that model's rows change.
    return *index.data(ParticipantListModel::RecordRole).value<const WindowsParticipant*>();
}

const QString& dash() {
    // Static so that schoolOf can return a view of it that outlives the call.
    static const QString text = QStringLiteral("-");
    return text;
}

// The school as the card shows it, without making a text.
QStringView schoolOf(const WindowsParticipant& participant) {
    return participant.school.isEmpty() ? QStringView(dash()) : QStringView(participant.school);
}

} // namespace

ParticipantCardDelegate::ParticipantCardDelegate(CardGridView* view) : CardGridDelegate(view) {}

const ParticipantCardStyle& ParticipantCardDelegate::style() const {
    if (!style_) {
        style_ = std::make_unique<ParticipantCardStyle>();
    }
    return *style_;
}

ParticipantCardGeometry ParticipantCardDelegate::geometry(const QModelIndex& index,
                                                          const QRect& card) const {
    const WindowsParticipant& participant = recordOf(index);
    return layoutParticipantCard(participant, schoolOf(participant), card, style());
}

int ParticipantCardDelegate::cardHeight(const QModelIndex& index, int width) const {
    // The layout measures from card.top() and subtracts it again, so the height depends only on
    // the width.
    return geometry(index, QRect(0, 0, width, 0)).height;
}

void ParticipantCardDelegate::paintCard(QPainter& painter, const QModelIndex& index,
                                        const QRect& card) const {
    const WindowsParticipant& participant = recordOf(index);
    const ParticipantCardStyle& s = style();
    const QStringView school = schoolOf(participant);
    const ParticipantCardGeometry g = layoutParticipantCard(participant, school, card, s);
    const QWidget* w = view();

    bool loading = false;
    // avatarPhoto reports through loading whether the photo is still on its way; both the image
    // and the flag go to paintPersonHeading.
    const QImage photo = view()->avatarPhoto(participant.profilePhoto, &loading);
    paintPersonHeading(painter, g.heading, participant.name, participant.name, school, photo,
                       loading, s.heading, w);
    paintIcon(painter, Icon::chevronRight, g.chevron, textSecondary(w));

    // The chips, as ValueChip draws them.
    const QStringList chips = ParticipantListModel::chipTexts(participant);
    painter.setFont(s.chipFont);
    for (std::size_t i = 0; i < g.chips.size(); ++i) {
        const QRect& chip = g.chips[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(surfaceAlt(w));
        painter.drawRoundedRect(QRectF(chip), 4, 4);
        painter.setPen(textPrimary(w));
        // The 6/2 margins equal chipPadding in the layout, so the text gets exactly the width that
        // chipWidth measured.
        painter.drawText(chip.marginsRemoved(QMargins(6, 2, 6, 2)),
                         Qt::AlignCenter | Qt::TextSingleLine, chips.at(static_cast<qsizetype>(i)));
    }

    // The two tiles, as MiniValue draws them.
    const auto tile = [&](const QRectF& rect, const QString& label, const QString& value) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(surfaceAlt(w));
        painter.drawRoundedRect(rect, 6, 6);
        // The 10/7 margins equal tilePadding in the layout, and the value sits 2 below the label,
        // like tileLineGap there, so the tile text fits the height the layout gave.
        const QRectF text = rect.marginsRemoved(QMarginsF(10, 7, 10, 7));
        painter.setFont(s.tileLabelFont);
        painter.setPen(textSecondary(w));
        painter.drawText(QRectF(text.left(), text.top(), text.width(), s.tileLabelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        painter.setFont(s.tileValueFont);
        painter.setPen(textPrimary(w));
        painter.drawText(QRectF(text.left(), text.top() + s.tileLabelHeight + 2, text.width(),
                                s.tileValueHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
    };
    tile(g.checkIn, QStringLiteral("Datang"),
         ParticipantListModel::timeText(participant.checkInTime));
    tile(g.checkOut, QStringLiteral("Pulang"),
         ParticipantListModel::timeText(participant.checkOutTime));
}
