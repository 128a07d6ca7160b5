/*
 * Keeps each account's last workspace on disk. Reads, writes and removals run as tasks on the
 * shared private-file queue, while timing and the pending store stay on this object's thread.
 * store puts records in pending_, and writeNow, called at once or by the single-shot timer, hands
 * them to writeWorkspace, which skips records whose digest matches the last one written. load
 * answers from pending_ for its account, else through readWorkspace. remove and removeAllExcept
 * drop a pending store they would delete and queue removeAccounts; settled awaits lastTask_, the
 * latest queued write or removal.
 */
#include "services/workspace_cache.h"

#include "services/errors.h"
#include "services/private_files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

const QString failureText = QStringLiteral("Tidak dapat menyimpan data terakhir.");
constexpr int fileVersion = 1;

using Digests = QHash<qint64, QByteArray>;

Json listJson(const auto& records) {
    Json list = Json::array();
    for (const auto& record : records) {
        list.push_back(record.toJson());
    }
    return list;
}

// What the file says about the workspace, without the time of the data: the same records
// loaded again give the same bytes.
Json contentJson(const WorkspaceRecords& records) {
    Json data = Json::object();
    data["logbooks"] = listJson(records.logbooks);
    data["participants"] = listJson(records.participants);
    data["attendance_trend"] = listJson(records.attendanceTrend);
    data["mentors"] = listJson(records.mentors);
    Json content = Json::object();
    content["user"] = records.user.toJson();
    content["data"] = std::move(data);
    // Any other summary is written as an empty object, since readWorkspace refuses a file whose
    // summary is not an object.
    content["summary"] = records.summary.is_object() ? records.summary : Json::object();
    return content;
}

// Runs on the private-file queue: writes the records unless they are those written last for
// the account. True when the file was written.
bool writeWorkspace(const QString& folder, const QString& path, const WorkspaceRecords& records,
                    const std::shared_ptr<Digests>& digests) {
    Json content = contentJson(records);
    // The digest leaves out loaded_at, so a later reload that gives the same records hashes the
    // same and is skipped.
    const QByteArray digest =
        QCryptographicHash::hash(compactJson(content), QCryptographicHash::Sha256);
    // An account with no digest gives an empty array, which never equals a 32-byte SHA-256, so its
    // first store is never skipped here.
    if (digests->value(records.user.id) == digest) {
        return false;
    }
    Json document = Json::object();
    document["version"] = fileVersion;
    document["user_id"] = records.user.id;
    document["loaded_at"] = utf8Text(records.loadedAt.toUTC().toString(Qt::ISODateWithMs));
    for (auto& [key, value] : content.items()) {
        document[key] = std::move(value);
    }
    const QByteArray bytes = compactJson(document);
    // The same limit readWorkspace applies, checked on the final bytes.
    if (bytes.size() > WorkspaceCache::maximumBytes) {
        qWarning("Kestrel: data terakhir terlalu besar untuk disimpan");
        return false;
    }
    try {
        putPrivateFile(folder, path, bytes, failureText);
    } catch (const KestrelError& error) {
        qWarning("Kestrel: %s", qUtf8Printable(error.message()));
        return false;
    }
    // Recorded only after a successful write, so records whose write failed or was too large are
    // tried again on the next store.
    digests->insert(records.user.id, digest);
    return true;
}

// Failures are logged and dropped, so one file that cannot be deleted stops neither a read nor the
// rest of removeAccounts.
void removeFile(const QString& path) {
    try {
        removePrivateFile(path, failureText);
    } catch (const KestrelError& error) {
        qWarning("Kestrel: %s", qUtf8Printable(error.message()));
    }
}

// Runs on the private-file queue. None for a missing, aged, damaged or oversized file; the
// aged one is deleted, the others set aside.
std::optional<WorkspaceRecords> readWorkspace(const QString& path, qint64 userId) {
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink() && info.size() > WorkspaceCache::maximumBytes) {
        setAsidePrivateFile(path, "terlalu besar");
        return std::nullopt;
    }
    const std::optional<Json> read =
        readPrivateJson(path, WorkspaceCache::maximumBytes, failureText);
    if (!read) {
        return std::nullopt;
    }
    const Json& document = *read;
    const Json* version = presentMember(document, "version");
    const Json* owner = presentMember(document, "user_id");
    const Json* loadedAt = presentMember(document, "loaded_at");
    const Json* user = presentMember(document, "user");
    const Json* summary = presentMember(document, "summary");
    const Json* data = presentMember(document, "data");
    WorkspaceRecords records;
    if (loadedAt && loadedAt->is_string()) {
        records.loadedAt = QDateTime::fromString(jsonText(*loadedAt), Qt::ISODateWithMs);
    }
    // Every member must be present with its type, and the file must name the account asked for, so
    // a file renamed to another account's name is refused.
    bool readable = version && *version == fileVersion && owner && owner->is_number_integer() &&
                    owner->get<qint64>() == userId && records.loadedAt.isValid() && user &&
                    user->is_object() && summary && summary->is_object() && data &&
                    data->is_object();
    if (readable) {
        try {
            records.user = AppUser::fromJson(*user);
            // The embedded user must be the same account too; AppUser::fromJson throwing counts as
            // damage.
            readable = records.user.id == userId;
        } catch (const KestrelError&) {
            readable = false;
        }
    }
    if (!readable) {
        setAsidePrivateFile(path, "bukan data terakhir");
        return std::nullopt;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Age runs from loaded_at, not from the file's time: with 14 days, data loaded at 08:00 on the
    // 1st is deleted by any read after 08:00 on the 15th.
    if (records.loadedAt.addDays(WorkspaceCache::maximumAgeDays) < now) {
        removeFile(path);
        return std::nullopt;
    }
    records.logbooks = readWindowsLogbooks(document);
    records.participants = readWindowsParticipants(document);
    records.attendanceTrend = readWindowsAttendanceTrend(document);
    records.mentors = readWindowsMentors(document);
    records.summary = *summary;
    return records;
}

// The account a file of the folder belongs to ("7.json", "7.json.rusak", a temporary
// "7.json.<pid>.tmp"), or none for a file that is not one of the cache's.
std::optional<qint64> accountOf(const QString& name) {
    // At most 18 digits, so the number always fits in a qint64; "7.json.rusak" gives 7, while
    // "notes.txt" and "7.jsonx" give none.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,18})\\.json(\\..*)?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toLongLong();
}

void removeAccounts(const QString& folder, std::optional<qint64> keep, qint64 only,
                    const std::shared_ptr<Digests>& digests) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const std::optional<qint64> account = accountOf(name);
        // With keep set, every account but keep goes and only is ignored; without it, just the
        // account only goes. Names that accountOf rejects are never touched.
        if (!account || (keep && *account == *keep) || (!keep && *account != only)) {
            continue;
        }
        removeFile(folder + u'/' + name);
        // Forgetting the digest with the file means the same records, stored again, are written
        // instead of skipped as unchanged.
        digests->remove(*account);
    }
}

} // namespace

WorkspaceCache::WorkspaceCache(QString folder, int writeIntervalMs, QObject* parent)
    : QObject(parent),
      folder_(folder.isEmpty() ? privateDataPath(QStringLiteral("workspace")) : std::move(folder)),
      writeInterval_(writeIntervalMs), writeTimer_(new QTimer(this)),
      digests_(std::make_shared<Digests>()) {
    writeTimer_->setSingleShot(true);
    connect(writeTimer_, &QTimer::timeout, this, &WorkspaceCache::writeNow);
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &WorkspaceCache::flush);
    }
}

WorkspaceCache::~WorkspaceCache() {
    flush();
    waitForPrivateFiles();
}

QString WorkspaceCache::fileFor(qint64 userId) const {
    return folder_ + u'/' + QString::number(userId) + QStringLiteral(".json");
}

void WorkspaceCache::store(WorkspaceRecords records) {
    pending_ = std::move(records);
    // A running timer will write pending_, which now holds these newest records.
    if (writeTimer_->isActive()) {
        return;
    }
    // Time left in the interval, never below 0, and 0 before any write: with 60,000 ms and a write
    // 20,000 ms ago, the timer is set to 40,000 ms.
    const qint64 wait =
        sinceLastWrite_.isValid() ? qMax<qint64>(0, writeInterval_ - sinceLastWrite_.elapsed()) : 0;
    if (wait == 0) {
        writeNow();
    } else {
        writeTimer_->start(static_cast<int>(wait));
    }
}

void WorkspaceCache::flush() {
    writeNow();
}

void WorkspaceCache::writeNow() {
    writeTimer_->stop();
    if (!pending_) {
        return;
    }
    WorkspaceRecords records = std::move(*pending_);
    pending_.reset();
    // The interval counts from when a write is queued, including one that writeWorkspace later
    // skips as unchanged.
    sinceLastWrite_.start();
    const qint64 userId = records.user.id;
    // The records move to the queue; written is emitted on this object's thread only for a changed
    // file, and with this as context the continuation is dropped once the cache is gone.
    lastTask_ = QtConcurrent::run(&privateFileQueue(), writeWorkspace, folder_, fileFor(userId),
                                  std::move(records), digests_)
                    .then(this, [this, userId](bool wrote) {
                        if (wrote) {
                            emit written(userId);
                        }
                    });
}

QCoro::Task<std::optional<WorkspaceRecords>> WorkspaceCache::load(qint64 userId) {
    // A store still waiting for its minute is newer than the file.
    if (pending_ && pending_->user.id == userId) {
        // A copy: what waits must still be written.
        std::optional<WorkspaceRecords> waiting = pending_;
        co_return waiting;
    }
    const QFuture<std::optional<WorkspaceRecords>> reading =
        QtConcurrent::run(&privateFileQueue(), readWorkspace, fileFor(userId), userId);
    co_await reading;
    co_return reading.result();
}

void WorkspaceCache::remove(qint64 userId) {
    if (pending_ && pending_->user.id == userId) {
        pending_.reset();
        writeTimer_->stop();
    }
    // keep is none, so removeAccounts deletes only this account's files and digest.
    lastTask_ = QtConcurrent::run(&privateFileQueue(), removeAccounts, folder_, std::nullopt,
                                  userId, digests_);
}

void WorkspaceCache::removeAllExcept(qint64 userId) {
    if (pending_ && pending_->user.id != userId) {
        pending_.reset();
        writeTimer_->stop();
    }
    // removeAccounts ignores the 0 because keep is set.
    lastTask_ = QtConcurrent::run(&privateFileQueue(), removeAccounts, folder_,
                                  std::optional<qint64>(userId), 0, digests_);
}

QCoro::Task<void> WorkspaceCache::settled() {
    // Flushing first makes a store still waiting for its interval part of what is awaited.
    flush();
    // Copied, so a task queued while waiting does not change what is awaited.
    const QFuture<void> last = lastTask_;
    co_await last;
}
