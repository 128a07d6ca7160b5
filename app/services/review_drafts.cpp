/*
 * Keeps one account's review drafts in memory and mirrors them to a JSON file through the shared
 * private-file queue. The constructor starts reading the file at once. load() merges that read
 * into drafts_ but skips logbooks in touched_, which put() and remove() fill while loaded_ is
 * false. put() marks the store dirty and arms the single-shot timer; remove(), removeAll(), the
 * destructor and application quit call flush(), which serializes the drafts sorted by logbook id
 * and queues the write. Until load() has merged, flush() waits for the read and keeps the file's
 * untouched drafts, so an early write does not drop them.
 */
#include "services/review_drafts.h"

#include "models/json_value.h"
#include "services/errors.h"
#include "services/private_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// The message handed to the file helpers for every read or write failure of the drafts file.
const QString failureText = QStringLiteral("Tidak dapat menyimpan draf penilaian.");

using Drafts = QHash<qint64, ReviewDraft>;

// Absent and null members both give none, so a stored_grade written as JSON null reads back as no
// base grade.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* member = presentMember(object, key);
    if (!member || member->is_null()) {
        return std::nullopt;
    }
    return jsonText(*member);
}

// A draft as it is kept on disk; none when the entry is not one.
std::optional<ReviewDraft> draftFromJson(const Json& entry) {
    const Json* id = presentMember(entry, "logbook_id");
    const Json* note = presentMember(entry, "note");
    const Json* grade = presentMember(entry, "grade");
    const Json* rating = presentMember(entry, "rating");
    // Only these four members are required, each with an exact type. A float rating or a missing
    // note rejects the entry, and through readDrafts the whole file.
    if (!id || !id->is_number_integer() || !note || !note->is_string() || !grade ||
        !grade->is_string() || !rating || !rating->is_number_integer()) {
        return std::nullopt;
    }
    ReviewDraft draft;
    draft.logbookId = id->get<qint64>();
    draft.note = jsonText(*note);
    draft.grade = jsonText(*grade);
    // A rating outside 1..5 is pulled in rather than rejected: 0 becomes 1, 9 becomes 5.
    draft.rating = std::clamp<qint64>(rating->get<qint64>(), 1, 5);
    draft.baseStatus = optionalText(entry, "status").value_or(QString());
    draft.baseGrade = optionalText(entry, "stored_grade");
    if (const std::optional<QString> started = optionalText(entry, "started_at")) {
        // Unparsable text leaves startedAt invalid instead of rejecting the draft.
        draft.startedAt = QDateTime::fromString(*started, Qt::ISODateWithMs);
    }
    // Absent in the files of earlier versions.
    const Json* fromOutbox = presentMember(entry, "from_outbox");
    draft.fromOutbox = fromOutbox && fromOutbox->is_boolean() && fromOutbox->get<bool>();
    return draft;
}

Json draftToJson(const ReviewDraft& draft) {
    Json entry = {{"logbook_id", draft.logbookId},
                  {"grade", draft.grade.toStdString()},
                  {"rating", draft.rating},
                  {"note", draft.note.toStdString()},
                  {"status", draft.baseStatus.toStdString()}};
    // A missing base grade is written as JSON null, which optionalText reads back as none.
    entry["stored_grade"] = draft.baseGrade ? Json(draft.baseGrade->toStdString()) : Json();
    entry["started_at"] = draft.startedAt.toString(Qt::ISODateWithMs).toStdString();
    // Left out when false; draftFromJson reads an absent member as false.
    if (draft.fromOutbox) {
        entry["from_outbox"] = true;
    }
    return entry;
}

Drafts readDrafts(const QString& path) {
    const std::optional<Json> list = readPrivateJsonList(
        path, ReviewDraftStore::maximumBytes, "drafts", "bukan daftar draf", failureText);
    // Whatever makes readPrivateJsonList give none, the account simply starts with no drafts.
    if (!list) {
        return {};
    }
    Drafts drafts;
    for (const Json& entry : *list) {
        std::optional<ReviewDraft> draft = draftFromJson(entry);
        // One bad entry sets the file aside and discards every draft in it, including the valid
        // entries already read.
        if (!draft) {
            setAsidePrivateFile(path, "bukan daftar draf");
            return {};
        }
        // With a duplicate logbook id, the later entry replaces the earlier one.
        drafts.insert(draft->logbookId, std::move(*draft));
    }
    return drafts;
}

} // namespace

ReviewDraftStore::ReviewDraftStore(qint64 userId, QString folder, QObject* parent)
    : QObject(parent), userId_(userId),
      folder_(folder.isEmpty() ? privateDataPath(QStringLiteral("drafts")) : std::move(folder)),
      writeTimer_(new QTimer(this)) {
    // Single-shot, so several put() calls within writeDelayMs lead to one write.
    writeTimer_->setSingleShot(true);
    writeTimer_->setInterval(writeDelayMs);
    connect(writeTimer_, &QTimer::timeout, this, &ReviewDraftStore::flush);
    // Read at once, so that nothing written before load() is awaited can lose the file's drafts.
    reading_ = QtConcurrent::run(&privateFileQueue(), readDrafts, file());
    // Without an application object, quitting cannot trigger a flush; the destructor still
    // flushes.
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &ReviewDraftStore::flush);
    }
}

ReviewDraftStore::~ReviewDraftStore() {
    // What was typed last must not be lost with the window: written now, and waited for, as
    // the process may be about to end.
    flush();
    waitForPrivateFiles();
}

QString ReviewDraftStore::file() const {
    // For user 42 in folder F this gives "F/42.json".
    return folder_ + u'/' + QString::number(userId_) + QStringLiteral(".json");
}

QCoro::Task<void> ReviewDraftStore::load() {
    if (loaded_) {
        co_return;
    }
    // The future is copied before the await because removeAll() or another load() may reset
    // reading_ meanwhile. The QPointer covers the store being deleted while waiting.
    const QFuture<Drafts> reading = *reading_;
    QPointer<ReviewDraftStore> self(this);
    co_await reading;
    // loaded_ may have turned true during the wait through removeAll() or another load(), which
    // already settled what drafts_ holds.
    if (!self || loaded_) {
        co_return;
    }
    loaded_ = true;
    reading_.reset();
    const Drafts read = reading.result();
    bool added = false;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        // A draft made or removed meanwhile is newer than the file.
        if (!touched_.contains(it.key())) {
            drafts_.insert(it.key(), it.value());
            added = true;
        }
    }
    // touched_ only matters before loading, so it is emptied once the merge is done.
    touched_.clear();
    // changed() fires only when the read actually added a logbook.
    if (added) {
        emit changed();
    }
}

std::optional<ReviewDraft> ReviewDraftStore::draftFor(qint64 logbookId) const {
    const auto found = drafts_.constFind(logbookId);
    if (found == drafts_.cend()) {
        return std::nullopt;
    }
    return *found;
}

QSet<qint64> ReviewDraftStore::logbookIds() const {
    QSet<qint64> ids;
    ids.reserve(drafts_.size());
    for (auto it = drafts_.cbegin(); it != drafts_.cend(); ++it) {
        ids.insert(it.key());
    }
    return ids;
}

void ReviewDraftStore::put(ReviewDraft draft) {
    const auto found = drafts_.constFind(draft.logbookId);
    // Putting an equal draft does nothing: no write is scheduled and no signal is emitted.
    if (found != drafts_.cend() && *found == draft) {
        return;
    }
    // changed() is emitted only for a new logbook; editing an existing draft only schedules a
    // write.
    const bool added = found == drafts_.cend();
    if (!loaded_) {
        touched_.insert(draft.logbookId);
    }
    drafts_.insert(draft.logbookId, std::move(draft));
    schedule();
    if (added) {
        emit changed();
    }
}

void ReviewDraftStore::remove(qint64 logbookId) {
    if (!loaded_) {
        touched_.insert(logbookId);
    }
    // Before loading, the draft may exist only in the file, so even a missing in-memory entry
    // forces a write that leaves it out. After loading, removing an unknown id is a no-op.
    if (drafts_.remove(logbookId) == 0 && loaded_) {
        return;
    }
    dirty_ = true;
    flush();
    emit changed();
}

void ReviewDraftStore::removeAll() {
    if (!loaded_) {
        // The file's drafts go too: nothing read later brings them back.
        loaded_ = true;
        reading_.reset();
        touched_.clear();
    }
    drafts_.clear();
    dirty_ = true;
    flush();
    emit changed();
}

void ReviewDraftStore::schedule() {
    dirty_ = true;
    // A running timer is not restarted, so a stream of edits is written writeDelayMs after the
    // first edit, not after the last.
    if (!writeTimer_->isActive()) {
        writeTimer_->start();
    }
}

void ReviewDraftStore::flush() {
    writeTimer_->stop();
    if (!dirty_) {
        return;
    }
    // Cleared before serializing, so a later flush() without a new change writes nothing.
    dirty_ = false;
    // Until the file was read, only what it holds and was not changed here may stay in it.
    Drafts kept = drafts_;
    // While the read has not been merged, result() blocks until it finishes. The file's drafts
    // whose logbooks were not touched here are then added to what is written.
    if (!loaded_ && reading_) {
        waitForPrivateFiles();
        const Drafts read = reading_->result();
        for (auto it = read.cbegin(); it != read.cend(); ++it) {
            if (!touched_.contains(it.key())) {
                kept.insert(it.key(), it.value());
            }
        }
    }
    // Sorting by logbook id keeps the file's order independent of the hash.
    QList<ReviewDraft> ordered = kept.values();
    std::sort(ordered.begin(), ordered.end(),
              [](const ReviewDraft& a, const ReviewDraft& b) { return a.logbookId < b.logbookId; });
    QByteArray bytes;
    // With no drafts, bytes stays empty and that empty array is what gets queued.
    if (!ordered.isEmpty()) {
        Json list = Json::array();
        for (const ReviewDraft& draft : ordered) {
            list.push_back(draftToJson(draft));
        }
        const Json document = {{"version", 1}, {"drafts", std::move(list)}};
        bytes = compactJson(document);
        // When the document is over maximumBytes, this flush queues nothing, and the file keeps
        // whatever it last held.
        if (bytes.size() > maximumBytes) {
            qWarning("Kestrel: draf penilaian terlalu besar untuk disimpan");
            return;
        }
    }
    // lastWrite_ holds the latest queued write for settled() to await.
    lastWrite_ = QtConcurrent::run(&privateFileQueue(), storePrivateFile, folder_, file(), bytes,
                                   failureText);
}

QCoro::Task<void> ReviewDraftStore::settled() {
    // Flushing first makes the awaited write include any change still waiting on the timer.
    flush();
    const QFuture<void> last = lastWrite_;
    co_await last;
}
