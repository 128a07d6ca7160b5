#pragma once

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QTimer;

// What a mentor typed into the grading sheet for one logbook and has neither saved nor
// discarded: the grade, the rating as shown and the feedback, and what the logbook's status
// and stored grade were when the first change was made.
struct ReviewDraft {
    qint64 logbookId = 0;
    QString grade;
    qint64 rating = 4;
    QString note;
    QString baseStatus;
    std::optional<QString> baseGrade;
    QDateTime startedAt;
    // A grade saved for sending later that was not sent because the logbook changed on the
    // server since: the sheet says "Logbook ini telah diperbarui sejak penilaian dibuat.".
    bool fromOutbox = false;

    friend bool operator==(const ReviewDraft&, const ReviewDraft&) = default;
};

// The drafts of one account on this computer, so that a long feedback survives a crash, a
// closed window, an ended session and a dropped connection until it is saved or discarded.
// One file per account (by the user's id) in an owner-only folder, at most `maximumBytes`; a
// damaged or oversized file is set aside and the account starts without drafts. The drafts
// are held in memory; a change reaches the disk within `writeDelayMs` (a removal at once),
// off the UI thread and in the order made, and what is pending is written when the
// application quits and when the store goes away.
class ReviewDraftStore : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;
    static constexpr int writeDelayMs = 500;

    // `folder` holds the files (the application data folder's "drafts" by default).
    explicit ReviewDraftStore(qint64 userId, QString folder = {}, QObject* parent = nullptr);
    ~ReviewDraftStore() override;

    qint64 userId() const { return userId_; }
    QString file() const;

    // Reads the account's drafts once; later calls wait for that read. Drafts made meanwhile
    // win over the ones read.
    QCoro::Task<void> load();
    bool isLoaded() const { return loaded_; }

    std::optional<ReviewDraft> draftFor(qint64 logbookId) const;
    bool contains(qint64 logbookId) const { return drafts_.contains(logbookId); }
    qsizetype count() const { return drafts_.size(); }
    QSet<qint64> logbookIds() const;

    // Keeps `draft` (replacing the logbook's earlier one); written within writeDelayMs.
    void put(ReviewDraft draft);
    // Forgets the logbook's draft; written at once.
    void remove(qint64 logbookId);
    // Forgets every draft of the account and removes its file (a sign-out).
    void removeAll();
    // Writes a pending change now.
    void flush();
    // Completes once everything asked of the disk so far is done.
    QCoro::Task<void> settled();

signals:
    // The set of logbooks with a draft, or a draft, changed.
    void changed();

private:
    void schedule();

    qint64 userId_;
    QString folder_;
    QHash<qint64, ReviewDraft> drafts_;
    bool loaded_ = false;
    bool dirty_ = false;
    // Logbooks whose draft was made or removed before the file was read.
    QSet<qint64> touched_;
    std::optional<QFuture<QHash<qint64, ReviewDraft>>> reading_;
    QFuture<void> lastWrite_;
    QTimer* writeTimer_;
};
