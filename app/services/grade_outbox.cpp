/*
 * Keeps one account's grades that still have to be sent and mirrors them to a JSON file on the
 * private-file queue. Every mutating coroutine first awaits load(), then changes items_, emits
 * changed() and awaits persist(). It therefore completes only once the whole list is on disk, or
 * throws FileSystemError. sendOutbox walks a snapshot of the queue and looks each grade up again.
 * It then sends the grade, turns it into a review draft when the logbook changed, marks it failed
 * when the server refuses it, or stops.
 */
#include "services/grade_outbox.h"

#include "macos/common/request_error_message.h"
#include "models/json_value.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "services/private_files.h"
#include "services/review_drafts.h"

#include <QHash>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

const QString failureText = QStringLiteral("Tidak dapat menyimpan penilaian untuk dikirim nanti.");
const char* notAnOutbox = "bukan daftar penilaian tertunda";

using Grades = QList<OutboxGrade>;

// None when the key is missing or holds anything but a string, such as null.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* member = presentMember(object, key);
    if (!member || !member->is_string()) {
        return std::nullopt;
    }
    return jsonText(*member);
}

// A queued grade as it is kept on disk; none when the entry is not one.
std::optional<OutboxGrade> gradeFromJson(const Json& entry) {
    // The six stored members must all be present with the exact JSON kind. failed and
    // failure_message are optional and default to false and empty, and an unparseable queued_at
    // gives an invalid date.
    const Json* id = presentMember(entry, "logbook_id");
    const Json* grade = presentMember(entry, "nilai");
    const Json* rating = presentMember(entry, "rating_lapangan");
    const Json* note = presentMember(entry, "catatan");
    const Json* status = presentMember(entry, "status");
    const Json* queued = presentMember(entry, "queued_at");
    if (!id || !id->is_number_integer() || !grade || !grade->is_string() || !rating ||
        !rating->is_number_integer() || !note || !note->is_string() || !status ||
        !status->is_string() || !queued || !queued->is_string()) {
        return std::nullopt;
    }
    OutboxGrade item;
    item.logbookId = id->get<qint64>();
    item.grade = jsonText(*grade);
    item.fieldRating = rating->get<qint64>();
    item.note = jsonText(*note);
    item.baseStatus = jsonText(*status);
    item.baseGrade = optionalText(entry, "stored_grade");
    item.queuedAt = QDateTime::fromString(jsonText(*queued), Qt::ISODateWithMs);
    const Json* failed = presentMember(entry, "failed");
    item.failed = failed && failed->is_boolean() && failed->get<bool>();
    item.failureMessage = optionalText(entry, "failure_message").value_or(QString());
    return item;
}

Json gradeToJson(const OutboxGrade& item) {
    Json entry = Json::object();
    entry["logbook_id"] = item.logbookId;
    entry["nilai"] = utf8Text(item.grade);
    entry["rating_lapangan"] = item.fieldRating;
    entry["catatan"] = utf8Text(item.note);
    entry["status"] = utf8Text(item.baseStatus);
    entry["stored_grade"] = optionalJson(item.baseGrade);
    entry["queued_at"] = utf8Text(item.queuedAt.toString(Qt::ISODateWithMs));
    entry["failed"] = item.failed;
    entry["failure_message"] = utf8Text(item.failureMessage);
    return entry;
}

// Runs on the private-file queue. A single malformed entry sets the whole file aside and yields an
// empty outbox, never a partial one.
Grades readGrades(const QString& path) {
    const std::optional<Json> list =
        readPrivateJsonList(path, GradeOutbox::maximumBytes, "grades", notAnOutbox, failureText);
    if (!list) {
        return {};
    }
    Grades grades;
    for (const Json& entry : *list) {
        std::optional<OutboxGrade> item = gradeFromJson(entry);
        if (!item) {
            setAsidePrivateFile(path, notAnOutbox);
            return {};
        }
        grades.append(std::move(*item));
    }
    return grades;
}

// Runs on the private-file queue. The failure's message, or the empty text once the bytes
// are on disk (an empty list removes the file).
QString writeGrades(const QString& folder, const QString& path, const QByteArray& bytes) {
    // The failure returns as text, the future's value, and persist() turns it back into a
    // FileSystemError on the awaiting side; other exception types are not caught here.
    try {
        putPrivateFile(folder, path, bytes, failureText);
    } catch (const KestrelError& error) {
        return error.message();
    }
    return {};
}

// True when the server's status or grade no longer match what the grade was based on when it was
// queued.
bool changedSince(const OutboxGrade& item, const WindowsLogbook& fresh) {
    return fresh.status != item.baseStatus || fresh.grade != item.baseGrade;
}

} // namespace

GradeOutbox::GradeOutbox(qint64 userId, QString folder, QObject* parent)
    : QObject(parent), userId_(userId),
      folder_(folder.isEmpty() ? privateDataPath(QStringLiteral("outbox")) : std::move(folder)) {
    // Started here, so load() only waits for it.
    reading_ = QtConcurrent::run(&privateFileQueue(), readGrades, file());
}

GradeOutbox::~GradeOutbox() {
    // Every change was written before its operation completed; what is still on its way to
    // the disk is let finish.
    waitForPrivateFiles();
}

QString GradeOutbox::file() const {
    return folder_ + u'/' + QString::number(userId_) + QStringLiteral(".json");
}

QCoro::Task<void> GradeOutbox::load() {
    if (loaded_) {
        co_return;
    }
    // Copied before suspending because removeAll() or another load() may reset reading_ meanwhile.
    // loaded_ is checked again so a late read never overwrites what they installed, and a
    // destroyed outbox is not touched.
    const QFuture<Grades> reading = *reading_;
    QPointer<GradeOutbox> self(this);
    co_await reading;
    if (!self || loaded_) {
        co_return;
    }
    loaded_ = true;
    reading_.reset();
    items_ = reading.result();
    if (!items_.isEmpty()) {
        emit changed();
    }
}

std::optional<OutboxGrade> GradeOutbox::itemFor(qint64 logbookId) const {
    for (const OutboxGrade& item : items_) {
        if (item.logbookId == logbookId) {
            return item;
        }
    }
    return std::nullopt;
}

qsizetype GradeOutbox::pendingCount() const {
    return std::count_if(items_.cbegin(), items_.cend(),
                         [](const OutboxGrade& item) { return !item.failed; });
}

qsizetype GradeOutbox::failedCount() const {
    return items_.size() - pendingCount();
}

// Waits for load() first so the late read cannot replace the new grade. A resubmitted grade
// becomes pending again and keeps a queuedAt the caller set. It replaces any entry for the same
// logbook in place, so each logbook has at most one entry. If persist() throws, the change stays
// in memory and the exception reaches the caller.
QCoro::Task<void> GradeOutbox::enqueue(OutboxGrade grade) {
    QPointer<GradeOutbox> self(this);
    co_await load();
    if (!self) {
        co_return;
    }
    grade.failed = false;
    grade.failureMessage.clear();
    if (!grade.queuedAt.isValid()) {
        grade.queuedAt = QDateTime::currentDateTime();
    }
    auto found = std::find_if(items_.begin(), items_.end(), [&](const OutboxGrade& item) {
        return item.logbookId == grade.logbookId;
    });
    if (found != items_.end()) {
        *found = std::move(grade);
    } else {
        items_.append(std::move(grade));
    }
    emit changed();
    co_await persist();
}

QCoro::Task<void> GradeOutbox::markFailed(qint64 logbookId, QString message) {
    QPointer<GradeOutbox> self(this);
    co_await load();
    if (!self) {
        co_return;
    }
    bool marked = false;
    for (OutboxGrade& item : items_) {
        if (item.logbookId == logbookId) {
            item.failed = true;
            item.failureMessage = message;
            marked = true;
        }
    }
    if (!marked) {
        co_return;
    }
    emit changed();
    co_await persist();
}

QCoro::Task<void> GradeOutbox::remove(qint64 logbookId) {
    QPointer<GradeOutbox> self(this);
    co_await load();
    if (!self) {
        co_return;
    }
    // Nothing matched: no signal and no write.
    if (items_.removeIf([&](const OutboxGrade& item) { return item.logbookId == logbookId; }) ==
        0) {
        co_return;
    }
    emit changed();
    co_await persist();
}

// Does not wait for the read: setting loaded_ and dropping reading_ makes a load() still waiting
// return without installing it. persist() with an empty list then removes the file.
QCoro::Task<void> GradeOutbox::removeAll() {
    // The file's grades go too: nothing read later brings them back.
    loaded_ = true;
    reading_.reset();
    const bool hadItems = !items_.isEmpty();
    items_.clear();
    if (hadItems) {
        emit changed();
    }
    co_await persist();
}

// An empty outbox writes empty bytes, which removes the file. An oversized document throws before
// anything is queued, so the file keeps its last written version. Awaiting the write and
// rethrowing its failure is what lets callers complete only after the disk holds their change.
QCoro::Task<void> GradeOutbox::persist() {
    QByteArray bytes;
    if (!items_.isEmpty()) {
        Json list = Json::array();
        for (const OutboxGrade& item : items_) {
            list.push_back(gradeToJson(item));
        }
        const Json document = {{"version", 1}, {"grades", std::move(list)}};
        bytes = compactJson(document);
        if (bytes.size() > maximumBytes) {
            throw FileSystemError(failureText, file());
        }
    }
    // Queued in the order asked for, so the last change asked for is the one that stays.
    const QFuture<QString> writing =
        QtConcurrent::run(&privateFileQueue(), writeGrades, folder_, file(), bytes);
    co_await writing;
    const QString failure = writing.result();
    if (!failure.isEmpty()) {
        throw FileSystemError(failure, file());
    }
}

// sending_ makes a second call while one runs return an empty result at once. The Sending guard
// clears the flag on every exit, exceptions included, and through its QPointer skips an outbox
// that is gone.
QCoro::Task<OutboxResult> sendOutbox(GradeOutbox& outbox, ApiService& api, QString token,
                                     QList<WindowsLogbook> freshLogbooks,
                                     ReviewDraftStore& drafts) {
    OutboxResult result;
    if (outbox.sending_) {
        co_return result;
    }
    QPointer<GradeOutbox> box(&outbox);
    QPointer<ApiService> service(&api);
    QPointer<ReviewDraftStore> draftStore(&drafts);
    outbox.sending_ = true;
    // Whatever ends the run, the next one may start.
    struct Sending {
        QPointer<GradeOutbox> box;
        ~Sending() {
            if (box) {
                box->sending_ = false;
            }
        }
    } sending{box};

    // A different epoch after any suspension ends the run.
    const quint64 epoch = api.sessionService().epoch();
    // The run goes on only while everything it works with is there and the session is the
    // one it began in.
    const auto current = [&] {
        return box && service && draftStore && service->sessionService().epoch() == epoch;
    };
    co_await outbox.load();
    if (!current()) {
        result.stopped = true;
        co_return result;
    }
    co_await drafts.load();
    if (!current()) {
        result.stopped = true;
        co_return result;
    }
    // Pointers into freshLogbooks stay valid for the whole run: the list is a parameter kept in
    // the coroutine frame and is never modified.
    QHash<qint64, const WindowsLogbook*> fresh;
    for (const WindowsLogbook& logbook : freshLogbooks) {
        fresh.insert(logbook.id, &logbook);
    }

    // A copy, since remove() and markFailed() change items_ while the loop is suspended.
    const QList<OutboxGrade> queued = outbox.items();
    for (const OutboxGrade& snapshot : queued) {
        if (!current()) {
            result.stopped = true;
            co_return result;
        }
        // The grade as it stands now: taken out or replaced while the run went on.
        const std::optional<OutboxGrade> item = box->itemFor(snapshot.logbookId);
        if (!item || item->failed) {
            continue;
        }
        const WindowsLogbook* logbook = fresh.value(item->logbookId);
        // A grade whose logbook is absent from the fresh list or changed since queuing is not
        // sent; it is turned into a draft carrying its values and base, then leaves the outbox.
        if (!logbook || changedSince(*item, *logbook)) {
            ReviewDraft draft;
            draft.logbookId = item->logbookId;
            draft.grade = item->grade;
            draft.rating = item->fieldRating;
            draft.note = item->note;
            draft.baseStatus = item->baseStatus;
            draft.baseGrade = item->baseGrade;
            draft.startedAt = item->queuedAt;
            draft.fromOutbox = true;
            draftStore->put(std::move(draft));
            // On disk as a draft before it leaves the outbox.
            co_await draftStore->settled();
            if (!box) {
                co_return result;
            }
            co_await box->remove(item->logbookId);
            ++result.turnedIntoDrafts;
            continue;
        }
        std::exception_ptr failure;
        try {
            co_await service->gradeLogbook(token, item->logbookId, item->grade, item->fieldRating,
                                           item->note);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!box) {
            co_return result;
        }
        // A successful send removes the grade. A removal whose persist throws ends the run with
        // that exception.
        if (!failure) {
            co_await box->remove(item->logbookId);
            ++result.sent;
            continue;
        }
        const std::optional<int> status = failureStatus(failure);
        // Only a 4xx other than 401 counts as the server refusing this one grade, which is marked
        // failed while the run goes on. A 422 marks the grade failed, while a 401, a 503 or a
        // failure with no status stops the run.
        const bool refused = status && *status >= 400 && *status <= 499 && *status != 401;
        if (!refused) {
            // The server went away again, the session needs the caller, or something the run
            // cannot judge: the rest stays queued.
            result.stopped = true;
            result.stopFailure = failure;
            co_return result;
        }
        co_await box->markFailed(item->logbookId, failureMessage(failure, QString()));
        ++result.failed;
    }
    co_return result;
}
