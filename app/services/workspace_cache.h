#pragma once

#include "models/app_user.h"
#include "models/internship_mentor.h"
#include "models/json_value.h"
#include "windows/windows_models.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QTimer;

// What the workspace showed after its last successful load, for one account: the user, the
// lists, the trend, the summary, and when the data was loaded (`loadedAt`).
struct WorkspaceRecords {
    AppUser user;
    QList<WindowsLogbook> logbooks;
    QList<WindowsParticipant> participants;
    QList<WindowsAttendanceTrend> attendanceTrend;
    QList<InternshipMentor> mentors;
    Json summary = Json::object();
    QDateTime loadedAt;

    friend bool operator==(const WorkspaceRecords&, const WorkspaceRecords&) = default;
};

// The last workspace of each account on this computer, so that a start without a network
// shows what was there instead of nothing. One file per account (by the user's id, as the
// drafts are kept) in the owner-only folder "workspace" of the application data folder.
//
// The records are written in the shape of the server's replies ({"data": {"logbooks": [...],
// ...}}) by the records' own toJson, and read back by the same readers that read the server,
// so there is one way to read a logbook, not two. Writing is off the UI thread and atomic (the
// shared private-file queue), at most once per `writeInterval`: a store asked for sooner is
// kept and written when the interval is up, the newest one winning; records that are the
// same as those last written for the account are not written again. What is pending is
// written when the application quits and when the cache goes away.
//
// A file older than `maximumAge` (by the time of its data) is deleted and reads as none; a
// damaged file, or one larger than `maximumBytes`, is set aside ("<file>.rusak") and reads as
// none.
class WorkspaceCache : public QObject {
    Q_OBJECT

public:
    // Room for a workspace of far more than 10,000 logbooks and participants.
    static constexpr qint64 maximumBytes = 64 * 1024 * 1024;
    static constexpr qint64 maximumAgeDays = 14;
    static constexpr int defaultWriteIntervalMs = 60'000;

    // `folder` holds the files (the application data folder's "workspace" by default).
    explicit WorkspaceCache(QString folder = {}, int writeIntervalMs = defaultWriteIntervalMs,
                            QObject* parent = nullptr);
    ~WorkspaceCache() override;

    QString folder() const { return folder_; }
    QString fileFor(qint64 userId) const;

    // Keeps `records` as the last workspace of `records.user`'s account (see the class).
    void store(WorkspaceRecords records);
    // The last workspace of the account, or none (no file, too old, damaged, or of another
    // account). Waits for the writes asked for before it.
    QCoro::Task<std::optional<WorkspaceRecords>> load(qint64 userId);
    // Deletes the account's workspace, and drops one waiting to be written for it: at a
    // sign-out, when the server refused the session.
    void remove(qint64 userId);
    // Deletes the workspace of every other account: when `userId` signs in.
    void removeAllExcept(qint64 userId);

    // Writes a waiting store now.
    void flush();
    // Completes once everything asked of the disk so far is done.
    QCoro::Task<void> settled();

signals:
    // The account's file was written (not when the records were the same as before).
    void written(qint64 userId);

private:
    void writeNow();

    QString folder_;
    int writeInterval_;
    QTimer* writeTimer_;
    QElapsedTimer sinceLastWrite_;
    std::optional<WorkspaceRecords> pending_;
    // A digest of the records last written for each account; touched only by the tasks on
    // the private-file queue, which run one at a time.
    std::shared_ptr<QHash<qint64, QByteArray>> digests_;
    QFuture<void> lastTask_;
};
