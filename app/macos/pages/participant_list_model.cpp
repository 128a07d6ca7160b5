/*
 * Exposes the participants as a keyed list model with the id as key, and uses static helpers to
 * derive every text the card, its chips and screen readers use. The card style caches chip widths
 * by attendance percent, grade and rating. chipTexts must therefore depend on those three fields
 * alone, or the cached widths would no longer fit the texts.
 */
#include "macos/pages/participant_list_model.h"

#include "macos/common/text_format.h"

ParticipantListModel::ParticipantListModel(QObject* parent) : KeyedListModel(parent) {}

QString ParticipantListModel::schoolText(const WindowsParticipant& participant) {
    return orDash(participant.school);
}

QStringList ParticipantListModel::chipTexts(const WindowsParticipant& participant) {
    // For example, attendancePercent 85 gives "85% hadir". This order fixes which chip is which
    // for the width cache, the layout and the painting.
    return {QString::number(participant.attendancePercent) + QStringLiteral("% hadir"),
            QStringLiteral("Nilai ") + participant.grade,
            ratingText(participant.performanceRating) + QStringLiteral(" ★")};
}

QString ParticipantListModel::timeText(const std::optional<QString>& time) {
    return orNoTime(time);
}

QString ParticipantListModel::accessibleText(const WindowsParticipant& participant) {
    QStringList parts{participant.name, schoolText(participant)};
    parts << chipTexts(participant);
    // The times come after the chips, following the card's reading order.
    parts << QStringLiteral("Datang ") + timeText(participant.checkInTime)
          << QStringLiteral("Pulang ") + timeText(participant.checkOutTime);
    return parts.join(QStringLiteral(", "));
}

void ParticipantListModel::setParticipants(QList<WindowsParticipant> participants) {
    // Equal lists return early; otherwise replaceRows gets the id of each participant as the key
    // that matches old rows to new ones.
    if (participants == participants_) {
        return;
    }
    replaceRows(participants_, std::move(participants),
                [](const WindowsParticipant& participant) { return participant.id; });
}

int ParticipantListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(participants_.size());
}

QVariant ParticipantListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= participants_.size()) {
        return {};
    }
    const WindowsParticipant& participant = participants_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return participant.name;
    case Qt::AccessibleTextRole:
        return accessibleText(participant);
    case IdRole:
        return participant.id;
    case RecordRole:
        // A pointer into participants_, not a copy; it is valid only until setParticipants changes
        // the rows.
        return QVariant::fromValue(&participant);
    case SchoolRole:
        return schoolText(participant);
    case ChipsRole:
        return chipTexts(participant);
    case CheckInRole:
        return timeText(participant.checkInTime);
    case CheckOutRole:
        return timeText(participant.checkOutTime);
    default:
        return {};
    }
}

QHash<int, QByteArray> ParticipantListModel::roleNames() const {
    // Only the roles named here are reachable by name; RecordRole is left out.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, QByteArrayLiteral("id"));
    names.insert(SchoolRole, QByteArrayLiteral("school"));
    names.insert(ChipsRole, QByteArrayLiteral("chips"));
    names.insert(CheckInRole, QByteArrayLiteral("checkIn"));
    names.insert(CheckOutRole, QByteArrayLiteral("checkOut"));
    return names;
}
