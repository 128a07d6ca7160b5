#pragma once

#include "macos/pages/keyed_list_model.h"
#include "windows/windows_models.h"

// The participants of the page "Peserta" as a list model, one row per participant. Its
// accessible text is everything the card shows, so a screen reader reads the card; the card's
// delegate reads the record through `RecordRole`.
class ParticipantListModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role {
        // The participant's id: what stays the same across lists.
        IdRole = Qt::UserRole + 1,
        // The record itself, as `const WindowsParticipant*`, valid until the rows change.
        RecordRole,
        // The school, "-" when empty.
        SchoolRole,
        // "85% hadir", "Nilai A", "4.5 ★" as a QStringList.
        ChipsRole,
        // Today's arrival and departure, "--:--" when there is none.
        CheckInRole,
        CheckOutRole,
    };

    explicit ParticipantListModel(QObject* parent = nullptr);

    // Replaces the rows, telling the view only which participants left, came or changed (see
    // KeyedListModel); the same participants again change nothing.
    void setParticipants(QList<WindowsParticipant> participants);
    const QList<WindowsParticipant>& participants() const { return participants_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The school as the card shows it: "-" when empty.
    static QString schoolText(const WindowsParticipant& participant);
    // "85% hadir", "Nilai A", "4.5 ★".
    static QStringList chipTexts(const WindowsParticipant& participant);
    // A time of today's attendance, "--:--" when there is none.
    static QString timeText(const std::optional<QString>& time);
    // Everything the card shows, in reading order.
    static QString accessibleText(const WindowsParticipant& participant);

private:
    QList<WindowsParticipant> participants_;
};

Q_DECLARE_METATYPE(const WindowsParticipant*)
