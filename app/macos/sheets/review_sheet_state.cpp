/*
 * Holds the grading sheet's input for the logbook the navigator points at, and moves that input
 * between the save action, the account's draft store and the outbox. load resets grade, rating and
 * note from the logbook, then lays a queued outbox grade over them and a stored draft over that,
 * with applying_ set so filling the note writes no draft. Each edit then goes through keepDraft,
 * which stores or removes the draft according to hasChanges. send wraps the save action in
 * sendAndSettleDraft, whose unreachable_ result lets queueForLater put the grade in the outbox;
 * saveAndNext, and a queue that follows it, go on to nextUngraded.
 */
#include "macos/sheets/review_sheet_state.h"

#include "macos/common/request_error_message.h"
#include "macos/style/card_style.h"
#include "services/errors.h"
#include "services/grade_outbox.h"
#include "services/http_client.h"
#include "services/review_drafts.h"

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <utility>

// The accepted grade codes; a grade from a draft, the outbox or setGrade that is not one of them
// is replaced.
const QStringList& gradeCodes() {
    static const QStringList codes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D"), QStringLiteral("E")};
    return codes;
}

// Adapts a save action that takes no logbook id by dropping the id; a null onSave stays null, so
// send throws its "no destination" error.
ReviewSheetState::ReviewSheetState(const WindowsLogbook& logbook, Save onSave, QObject* parent)
    : ReviewSheetState(ReviewNavigator::alone(logbook),
                       onSave
                           ? SaveLogbook([onSave = std::move(onSave)](qint64, QString grade,
                                                                      qint64 rating, QString note) {
                                 return onSave(std::move(grade), rating, std::move(note));
                             })
                           : SaveLogbook(),
                       parent) {}

ReviewSheetState::ReviewSheetState(ReviewNavigator navigator, SaveLogbook onSave, QObject* parent)
    : EditingSheetState(QStringLiteral("Penilaian gagal: "), parent), onSave_(std::move(onSave)),
      navigator_(std::move(navigator)), note_(new QTextDocument(this)) {
    // QPlainTextEdit only accepts documents with this layout, so the note document needs it to be
    // shown in one.
    note_->setDocumentLayout(new QPlainTextDocumentLayout(note_));
    // Connected after the first load; load also sets applying_, so filling the note never writes a
    // draft.
    load(navigator_.current());
    connect(note_, &QTextDocument::contentsChanged, this, &ReviewSheetState::keepDraft);
}

ReviewSheetState::~ReviewSheetState() {
    if (drafts_) {
        drafts_->flush();
    }
}

void ReviewSheetState::load(const WindowsLogbook& logbook) {
    // std::exchange keeps the outer value, so a nested load (as from setOutbox) restores true
    // rather than false.
    const bool applying = std::exchange(applying_, true);
    logbook_ = logbook;
    grade_ = initialGrade(logbook.grade);
    rating_ = initialRating(logbook.fieldRating);
    openedGrade_ = grade_;
    openedRating_ = roundedRating();
    openedNote_ = logbook.note.value_or(QString());
    note_->setPlainText(openedNote_);
    outdated_ = false;
    draftNotice_ = DraftNotice::none;
    outboxNotice_ = OutboxNotice::none;
    outboxMessage_.clear();
    // The queue comes before the draft: a queued grade becomes the opened values, and a draft's
    // later edits then show as changes on top of it.
    restoreQueued();
    restoreDraft();
    applying_ = applying;
}

void ReviewSheetState::setDrafts(ReviewDraftStore* store) {
    drafts_ = store;
    // With changes on screen the current input stays; otherwise a stored draft replaces it.
    if (!hasChanges()) {
        const bool applying = std::exchange(applying_, true);
        restoreDraft();
        applying_ = applying;
        emit changed();
    }
}

void ReviewSheetState::restoreDraft() {
    const std::optional<ReviewDraft> draft =
        drafts_ ? drafts_->draftFor(logbook_.id) : std::nullopt;
    if (!draft) {
        return;
    }
    // An unknown grade falls back to the opened one, and the rating is clamped, so a stored 7
    // becomes 5.
    grade_ = gradeCodes().contains(draft->grade) ? draft->grade : openedGrade_;
    rating_ = static_cast<double>(std::clamp<qint64>(draft->rating, 1, 5));
    note_->setPlainText(draft->note);
    // The base status and grade were recorded by keepDraft when the draft began.
    const bool changedOnServer =
        draft->baseStatus != logbook_.status || draft->baseGrade != logbook_.grade;
    // A draft taken from the outbox takes precedence over the server comparison.
    draftNotice_ = draft->fromOutbox ? DraftNotice::changedSinceQueued
                   : changedOnServer ? DraftNotice::outdated
                                     : DraftNotice::restored;
}

void ReviewSheetState::restoreQueued() {
    const std::optional<OutboxGrade> queued =
        outbox_ ? outbox_->itemFor(logbook_.id) : std::nullopt;
    if (!queued) {
        return;
    }
    grade_ = gradeCodes().contains(queued->grade) ? queued->grade : openedGrade_;
    rating_ = static_cast<double>(std::clamp<qint64>(queued->fieldRating, 1, 5));
    note_->setPlainText(queued->note);
    // What waits to be sent is what the sheet started from: saving it again sends it now.
    openedGrade_ = grade_;
    openedRating_ = roundedRating();
    openedNote_ = queued->note;
    outboxNotice_ = queued->failed ? OutboxNotice::failed : OutboxNotice::pending;
    outboxMessage_ = queued->failureMessage;
}

void ReviewSheetState::setOutbox(GradeOutbox* outbox) {
    outbox_ = outbox;
    // Reloads the whole logbook so a queued grade is shown, but only when no input would be
    // overwritten.
    if (!hasChanges()) {
        const bool applying = std::exchange(applying_, true);
        load(logbook_);
        applying_ = applying;
        emit changed();
    }
}

bool ReviewSheetState::canQueue() const {
    // True only after a failed save that could not reach the server (unreachable_ is set in
    // sendAndSettleDraft), with an outbox and no save or queueing under way.
    return outbox_ && *unreachable_ && error().has_value() && !saving() && !queueing_;
}

QCoro::Task<void> ReviewSheetState::queueForLater() {
    if (!canQueue()) {
        co_return;
    }
    // The state may be destroyed during the enqueue, so self is checked before any member is
    // touched afterwards.
    const QPointer<ReviewSheetState> self(this);
    const QPointer<GradeOutbox> outbox = outbox_;
    OutboxGrade grade;
    grade.logbookId = logbook_.id;
    grade.grade = grade_;
    grade.fieldRating = roundedRating();
    grade.note = note_->toPlainText().trimmed();
    grade.baseStatus = logbook_.status;
    grade.baseGrade = logbook_.grade;
    // queueing_ makes canQueue false, so a second call during the enqueue does nothing.
    queueing_ = true;
    emit changed();
    std::optional<QString> failure;
    try {
        co_await outbox->enqueue(std::move(grade));
    } catch (...) {
        failure = failureMessage(std::current_exception(), QStringLiteral("Penilaian gagal: "));
    }
    if (!self) {
        co_return;
    }
    queueing_ = false;
    if (failure) {
        setError(std::move(*failure));
        emit changed();
        co_return;
    }
    *unreachable_ = false;
    gradedHere_.insert(logbook_.id);
    dropDraft();
    clearError();
    // Moves on only when the failed save came from saveAndNext, since send copies advancing_ into
    // queueAdvances_.
    const std::optional<qsizetype> next = queueAdvances_ ? nextUngraded() : std::nullopt;
    if (next && navigator_.moveTo(*next)) {
        load(navigator_.current());
        emit logbookChanged();
        emit changed();
        emit queuedAndAdvanced();
        co_return;
    }
    emit changed();
    emit queued();
}

QCoro::Task<void> ReviewSheetState::discardQueued() {
    const QPointer<ReviewSheetState> self(this);
    const QPointer<GradeOutbox> outbox = outbox_;
    // Returns early without an outbox or while saving; on failure the error is shown only if the
    // state still exists.
    if (!outbox || saving()) {
        co_return;
    }
    try {
        co_await outbox->remove(logbook_.id);
    } catch (...) {
        if (self) {
            setError(failureMessage(std::current_exception(), QStringLiteral("Penilaian gagal: ")));
            emit changed();
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    dropDraft();
    // After removal the reload shows the logbook as loaded, without the queued grade.
    load(logbook_);
    emit changed();
}

void ReviewSheetState::keepDraft() {
    if (applying_ || !drafts_) {
        return;
    }
    // Editing back to the opened values removes the draft rather than storing a copy of them.
    if (!hasChanges()) {
        drafts_->remove(logbook_.id);
        return;
    }
    // The draft keeps what the logbook was when its first change was made.
    ReviewDraft draft = drafts_->draftFor(logbook_.id).value_or(ReviewDraft{});
    // When the stored draft is not this logbook's, the base status, grade and start time are
    // recorded; later edits keep them.
    if (draft.logbookId != logbook_.id) {
        draft.logbookId = logbook_.id;
        draft.baseStatus = logbook_.status;
        draft.baseGrade = logbook_.grade;
        draft.startedAt = QDateTime::currentDateTime();
    }
    draft.grade = grade_;
    draft.rating = roundedRating();
    draft.note = note_->toPlainText();
    drafts_->put(std::move(draft));
}

void ReviewSheetState::discardDraft() {
    if (saving()) {
        return;
    }
    dropDraft();
    // Reloading puts the opened values back, or a queued grade if there is one.
    load(logbook_);
    emit changed();
}

void ReviewSheetState::dropDraft() {
    if (drafts_) {
        drafts_->remove(logbook_.id);
    }
    draftNotice_ = DraftNotice::none;
}

QString ReviewSheetState::initialGrade(const std::optional<QString>& storedGrade) {
    // Case-insensitive: "a" becomes "A", while a missing or unknown grade becomes "B".
    const QString code = storedGrade.value_or(QString()).toUpper();
    return gradeCodes().contains(code) ? code : QStringLiteral("B");
}

double ReviewSheetState::initialRating(std::optional<qint64> storedRating) {
    // A missing rating starts at 4; a stored 9 is clamped to 5.
    return static_cast<double>(std::clamp<qint64>(storedRating.value_or(4), 1, 5));
}

qint64 ReviewSheetState::roundedRating() const {
    // std::lround rounds halves away from zero, so 2.5 is sent as 3.
    return std::clamp<qint64>(std::lround(rating_), 1, 5);
}

void ReviewSheetState::setGrade(const QString& code) {
    const QString chosen = gradeCodes().contains(code) ? code : QStringLiteral("B");
    if (chosen == grade_) {
        return;
    }
    grade_ = chosen;
    keepDraft();
    emit changed();
}

int ReviewSheetState::ratingStop() const {
    // Maps rating 1 to stop 0 and 5 to the last stop, so rating 3 lands on stop (ratingStops - 1)
    // / 2.
    return std::clamp(static_cast<int>(std::lround((rating_ - 1.0) * (ratingStops - 1) / 4.0)), 0,
                      ratingStops - 1);
}

void ReviewSheetState::setRatingStop(int stop) {
    const int clamped = std::clamp(stop, 0, ratingStops - 1);
    const double rating = 1.0 + clamped * 4.0 / (ratingStops - 1);
    // Setting the stop already shown is a no-op and writes no draft.
    if (rating == rating_) {
        return;
    }
    rating_ = rating;
    keepDraft();
    emit changed();
}

void ReviewSheetState::stepRating(int points) {
    // Steps from the rounded value, so 3.4 plus one point becomes exactly 4.
    const double rating = static_cast<double>(std::clamp<qint64>(roundedRating() + points, 1, 5));
    if (rating == rating_) {
        return;
    }
    rating_ = rating;
    keepDraft();
    emit changed();
}

bool ReviewSheetState::hasChanges() const {
    // The rating counts as it is shown: a slider moved between stops that still reads the
    // same whole number has changed nothing that would be sent.
    return grade_ != openedGrade_ || roundedRating() != openedRating_ ||
           note_->toPlainText() != openedNote_;
}

bool ReviewSheetState::move(int step) {
    // False while saving or when the navigator is at an end; edits already went to the draft store
    // through keepDraft, so flushing precedes the load.
    if (saving() || !navigator_.move(step)) {
        return false;
    }
    if (drafts_) {
        drafts_->flush();
    }
    load(navigator_.current());
    clearError();
    emit logbookChanged();
    emit changed();
    return true;
}

void ReviewSheetState::updateList(QList<WindowsLogbook> listed,
                                  const QList<WindowsLogbook>& loaded) {
    // Once set, outdated_ stays true until the next load; a logbook missing from `loaded` also
    // counts as outdated.
    navigator_.rebase(std::move(listed));
    if (!outdated_) {
        const auto fresh = std::find_if(
            loaded.cbegin(), loaded.cend(),
            [id = logbook_.id](const WindowsLogbook& entry) { return entry.id == id; });
        outdated_ = fresh == loaded.cend() || fresh->status != logbook_.status ||
                    fresh->grade != logbook_.grade;
    }
    emit changed();
}

QCoro::Task<void> ReviewSheetState::saveAndNext() {
    // Does nothing unless a logbook still waits after this one.
    if (saving() || !nextUngraded()) {
        co_return;
    }
    const QPointer<ReviewSheetState> self(this);
    // advancing_ tells send that this save should also advance when it ends up queued.
    advancing_ = true;
    const bool stored = co_await submit();
    if (!self) {
        co_return;
    }
    advancing_ = false;
    if (!stored) {
        co_return;
    }
    // Recorded before nextUngraded, since the list may still show this logbook as ungraded.
    gradedHere_.insert(logbook_.id);
    const std::optional<qsizetype> next = nextUngraded();
    if (!next) {
        // The list changed while the grade was on its way and nothing waits any more.
        emit saved();
        if (self) {
            endSaving();
        }
        co_return;
    }
    // The next logbook of the list as it is now, before the reload the opener starts.
    navigator_.moveTo(*next);
    load(navigator_.current());
    emit logbookChanged();
    // A slot connected to logbookChanged may delete the state, so self is checked again after each
    // signal.
    if (!self) {
        co_return;
    }
    endSaving();
    if (self) {
        emit savedAndAdvanced();
    }
}

std::optional<qsizetype> ReviewSheetState::nextUngraded() const {
    // Only queued grades that have not failed count as waiting; a failed one leaves its logbook
    // eligible.
    QSet<qint64> waiting;
    if (outbox_) {
        for (const OutboxGrade& queued : outbox_->items()) {
            if (!queued.failed) {
                waiting.insert(queued.logbookId);
            }
        }
    }
    return navigator_.nextWhere([this, &waiting](const WindowsLogbook& logbook) {
        return !isGradedStatus(logbook.status) && !gradedHere_.contains(logbook.id) &&
               !waiting.contains(logbook.id);
    });
}

std::optional<QString> ReviewSheetState::validationMessage() const {
    // The feedback is the only required field, judged after trimming, so whitespace alone fails.
    if (note_->toPlainText().trimmed().isEmpty()) {
        return QStringLiteral("Feedback mentor wajib diisi.");
    }
    return std::nullopt;
}

namespace {

// Sends a grade and, once the server has stored it, deletes the logbook's draft and a grade of
// it still waiting in the outbox (it would only set an older grade later): a failed save keeps
// both, and tells whether it could not reach the server. The stores are the account's, not the
// sheet's, so a sheet closed meanwhile changes nothing here.
QCoro::Task<void> sendAndSettleDraft(QCoro::Task<void> sending, QPointer<ReviewDraftStore> drafts,
                                     QPointer<GradeOutbox> outbox, qint64 logbookId,
                                     std::shared_ptr<bool> unreachable) {
    // The failure is held so unreachable can be set before it is rethrown; the shared flag
    // outlives a closed sheet.
    std::exception_ptr failure;
    try {
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    *unreachable = failure && isServerUnreachable(failure);
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (drafts) {
        drafts->remove(logbookId);
    }
    // A failure here is only logged, so the save still counts as stored.
    if (outbox && outbox->contains(logbookId)) {
        try {
            co_await outbox->remove(logbookId);
        } catch (const std::exception& kept) {
            // The grade is stored; sending the queued one again later sets the same grade.
            qWarning("A sent grade stays in the outbox: %s", kept.what());
        }
    }
}

} // namespace

QCoro::Task<void> ReviewSheetState::send() {
    // Without a save action the save fails with this error instead of sending.
    if (!onSave_) {
        throw KestrelError(QStringLiteral("tidak ada tujuan penyimpanan."));
    }
    queueAdvances_ = advancing_;
    *unreachable_ = false;
    return sendAndSettleDraft(
        onSave_(logbook_.id, grade_, roundedRating(), note_->toPlainText().trimmed()), drafts_,
        outbox_, logbook_.id, unreachable_);
}

QString ReviewSheetState::failureText(std::exception_ptr failure) const {
    // Only with an outbox and an unreachable server, and only when requestErrorMessage adds
    // nothing to the raw description, is a plain "cannot reach the server" text used.
    if (outbox_ && isServerUnreachable(failure)) {
        try {
            std::rethrow_exception(failure);
        } catch (const HttpFailure& request) {
            if (requestErrorMessage(request) == request.description()) {
                return QStringLiteral("Server tidak dapat dihubungi.");
            }
        } catch (...) {
        }
    }
    return EditingSheetState::failureText(failure);
}
