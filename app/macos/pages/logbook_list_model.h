#pragma once

#include "macos/pages/keyed_list_model.h"
#include "windows/windows_models.h"

#include <QHash>
#include <QSet>

// The logbooks of the page "Review Logbook" as a list model. Each row is one logbook; its
// display text is the title and its accessible text everything the card shows, so a screen
// reader reads the card.
class LogbookListModel : public KeyedListModel {
    Q_OBJECT

public:
    enum Role {
        // The label of the card's button: "Nilai ulang" or "Beri nilai".
        ReviewLabelRole = Qt::UserRole + 1,
        // "N bukti pekerjaan", or empty when the logbook has no evidence files.
        EvidenceCountRole,
        // The status as the badge shows it.
        StatusRole,
        // True when the account keeps a draft of a grade for the logbook ("Draf").
        HasDraftRole,
        // "Menunggu kirim" or "Gagal dikirim" for a grade in the outbox, else empty.
        OutboxRole,
    };

    // A grade of the logbook waiting in the outbox, or refused by the server.
    enum class OutboxMark { none, pending, failed };

    explicit LogbookListModel(QObject* parent = nullptr);

    // Replaces the rows, telling the view only which logbooks left, came or changed (see
    // KeyedListModel); the list is shared, not copied. The same logbooks again change
    // nothing.
    void setLogbooks(QList<WindowsLogbook> logbooks);
    const QList<WindowsLogbook>& logbooks() const { return logbooks_; }
    const WindowsLogbook& logbookAt(int row) const { return logbooks_.at(row); }
    // The logbooks with a draft: their cards show "Draf" beside the status.
    void setDrafted(QSet<qint64> ids);
    bool hasDraft(int row) const { return drafted_.contains(logbooks_.at(row).id); }
    // The logbooks with a grade in the outbox: their cards show "Menunggu kirim" (or "Gagal
    // dikirim") in place of the status.
    void setOutboxMarks(QHash<qint64, OutboxMark> marks);
    OutboxMark outboxMark(int row) const {
        return outboxMarks_.value(logbooks_.at(row).id, OutboxMark::none);
    }
    // The badge's text in place of the status, or empty for the status.
    QString badgeText(int row) const { return markText(outboxMark(row)); }
    static QString markText(OutboxMark mark);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The label of a card's button: "Nilai ulang" for a graded logbook, otherwise
    // "Beri nilai".
    static QString reviewLabel(QStringView status);
    // "N bukti pekerjaan", or empty for none.
    static QString evidenceCountText(qsizetype count);
    // The summary as the card shows it: without the blanks around it.
    static QStringView shownSummary(const WindowsLogbook& logbook);

private:
    QList<WindowsLogbook> logbooks_;
    QSet<qint64> drafted_;
    QHash<qint64, OutboxMark> outboxMarks_;
};
