#pragma once

#include "windows/windows_models.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class ApiService;
class ReviewDraftStore;

// A grade saved while the server could not be reached, waiting to be sent: the grade request's
// fields exactly as "Simpan penilaian" sends them, what the logbook's status and grade were
// when it was queued (to tell whether the logbook changed on the server since), when it was
// queued, and whether the server refused it (with the server's message).
struct OutboxGrade {
    qint64 logbookId = 0;
    QString grade;        // "nilai"
    qint64 fieldRating{}; // "rating_lapangan"
    QString note;         // "catatan", as sent
    QString baseStatus;
    std::optional<QString> baseGrade;
    QDateTime queuedAt;
    bool failed = false;
    QString failureMessage;

    friend bool operator==(const OutboxGrade&, const OutboxGrade&) = default;
};

// What one sending run did.
struct OutboxResult {
    // Accepted by the server and taken out of the outbox.
    int sent = 0;
    // Not sent because the logbook changed on the server since the grade was queued (or is no
    // longer in the list): turned into a draft of that logbook.
    int turnedIntoDrafts = 0;
    // Refused by the server (a 4xx other than 401): marked failed with the server's message.
    int failed = 0;
    // The run stopped before the end, leaving the rest queued: the server could not be
    // reached (isServerUnreachable), or answered 401 (the session is the caller's to handle),
    // or the session ended. `stopFailure` holds the failure when there was one.
    bool stopped = false;
    std::exception_ptr stopFailure;
};

// The grades of one account that wait for the server, in the order they were saved. One file
// per account (by the user's id, as the drafts are kept) in the owner-only folder "outbox" of
// the application data folder, at most `maximumBytes`; a damaged or oversized file is set
// aside and the account starts with an empty outbox.
//
// Every change is on disk before the operation that made it completes (written off the UI
// thread, atomically, flushed), so a grade reported as queued survives a crash; a grade leaves
// the outbox only once the server accepted it. A second grade for a logbook already queued
// replaces the first in its place (the grade request sets the grade, so only the newest one
// counts), clearing its failed mark.
//
// Operations that change the outbox wait for the file's first read, so nothing read later can
// undo them. A failure of the disk throws FileSystemError from the operation; the change stays
// in memory and goes to disk with the next one.
class GradeOutbox : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maximumBytes = 4 * 1024 * 1024;

    // `folder` holds the files (the application data folder's "outbox" by default).
    explicit GradeOutbox(qint64 userId, QString folder = {}, QObject* parent = nullptr);
    ~GradeOutbox() override;

    qint64 userId() const { return userId_; }
    QString file() const;

    // Reads the account's outbox once; later calls wait for that read.
    QCoro::Task<void> load();
    bool isLoaded() const { return loaded_; }

    // In the order queued.
    const QList<OutboxGrade>& items() const { return items_; }
    std::optional<OutboxGrade> itemFor(qint64 logbookId) const;
    bool contains(qint64 logbookId) const { return itemFor(logbookId).has_value(); }
    qsizetype count() const { return items_.size(); }
    // The grades waiting to be sent ("Menunggu kirim"), and those the server refused ("Gagal
    // dikirim").
    qsizetype pendingCount() const;
    qsizetype failedCount() const;

    // Queues `grade` (see the class for a logbook already queued); completes once it is on
    // disk. `queuedAt` is set to now when empty; the failed mark is cleared.
    QCoro::Task<void> enqueue(OutboxGrade grade);
    // Marks the logbook's grade as refused by the server, with its message.
    QCoro::Task<void> markFailed(qint64 logbookId, QString message);
    // Takes the logbook's grade out: once the server accepted it, or when the mentor discards
    // it.
    QCoro::Task<void> remove(qint64 logbookId);
    // Empties the outbox and deletes its file (a sign-out, an ended session).
    QCoro::Task<void> removeAll();

    // Whether a sending run (sendOutbox) is on its way; a second one does not start meanwhile.
    bool isSending() const { return sending_; }

signals:
    // The items, their number or a failed mark changed.
    void changed();

private:
    friend QCoro::Task<OutboxResult> sendOutbox(GradeOutbox&, ApiService&, QString,
                                                QList<WindowsLogbook>, ReviewDraftStore&);
    // Writes the items as they are now and waits until they are on disk.
    QCoro::Task<void> persist();

    qint64 userId_;
    QString folder_;
    QList<OutboxGrade> items_;
    bool loaded_ = false;
    bool sending_ = false;
    std::optional<QFuture<QList<OutboxGrade>>> reading_;
};

// Sends the outbox of the signed-in account, in order, each grade once, through the usual
// grade request (ApiService::gradeLogbook). `freshLogbooks` is the logbook list just reloaded
// from the server: a grade whose logbook's status or grade differs from what it was when
// queued is not sent but goes back into a draft of the logbook (ReviewDraft::fromOutbox set,
// for the notice "Logbook ini telah diperbarui sejak penilaian dibuat.") and leaves the outbox.
// Grades marked failed are left for the mentor to send again or discard. Returns at once with
// nothing done while another run is on its way. Ends early when the outbox, the drafts or the
// service go away, or the session changes.
QCoro::Task<OutboxResult> sendOutbox(GradeOutbox& outbox, ApiService& api, QString token,
                                     QList<WindowsLogbook> freshLogbooks, ReviewDraftStore& drafts);
