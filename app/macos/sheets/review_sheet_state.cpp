#include "macos/sheets/review_sheet_state.h"

#include "services/errors.h"
#include "services/review_drafts.h"

#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <utility>

const QStringList& gradeCodes() {
    static const QStringList codes{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D"), QStringLiteral("E")};
    return codes;
}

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
    note_->setDocumentLayout(new QPlainTextDocumentLayout(note_));
    load(navigator_.current());
    connect(note_, &QTextDocument::contentsChanged, this, &ReviewSheetState::keepDraft);
}

ReviewSheetState::~ReviewSheetState() {
    if (drafts_) {
        drafts_->flush();
    }
}

void ReviewSheetState::load(const WindowsLogbook& logbook) {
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
    restoreDraft();
    applying_ = applying;
}

void ReviewSheetState::setDrafts(ReviewDraftStore* store) {
    drafts_ = store;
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
    grade_ = gradeCodes().contains(draft->grade) ? draft->grade : openedGrade_;
    rating_ = static_cast<double>(std::clamp<qint64>(draft->rating, 1, 5));
    note_->setPlainText(draft->note);
    const bool changedOnServer =
        draft->baseStatus != logbook_.status || draft->baseGrade != logbook_.grade;
    draftNotice_ = changedOnServer ? DraftNotice::outdated : DraftNotice::restored;
}

void ReviewSheetState::keepDraft() {
    if (applying_ || !drafts_) {
        return;
    }
    if (!hasChanges()) {
        drafts_->remove(logbook_.id);
        return;
    }
    // The draft keeps what the logbook was when its first change was made.
    ReviewDraft draft = drafts_->draftFor(logbook_.id).value_or(ReviewDraft{});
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
    const QString code = storedGrade.value_or(QString()).toUpper();
    return gradeCodes().contains(code) ? code : QStringLiteral("B");
}

double ReviewSheetState::initialRating(std::optional<qint64> storedRating) {
    return static_cast<double>(std::clamp<qint64>(storedRating.value_or(4), 1, 5));
}

qint64 ReviewSheetState::roundedRating() const {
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
    return std::clamp(static_cast<int>(std::lround((rating_ - 1.0) * (ratingStops - 1) / 4.0)), 0,
                      ratingStops - 1);
}

void ReviewSheetState::setRatingStop(int stop) {
    const int clamped = std::clamp(stop, 0, ratingStops - 1);
    const double rating = 1.0 + clamped * 4.0 / (ratingStops - 1);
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
    if (saving() || !navigator_.hasNext()) {
        co_return;
    }
    const QPointer<ReviewSheetState> self(this);
    const bool stored = co_await submit();
    if (!stored || !self) {
        co_return;
    }
    if (!navigator_.hasNext()) {
        // The list changed while the grade was on its way and nothing follows any more.
        emit saved();
        if (self) {
            endSaving();
        }
        co_return;
    }
    // The next logbook of the list as it is now, before the reload the opener starts.
    navigator_.move(1);
    load(navigator_.current());
    emit logbookChanged();
    if (!self) {
        co_return;
    }
    endSaving();
    if (self) {
        emit savedAndAdvanced();
    }
}

std::optional<QString> ReviewSheetState::validationMessage() const {
    if (note_->toPlainText().trimmed().isEmpty()) {
        return QStringLiteral("Feedback mentor wajib diisi.");
    }
    return std::nullopt;
}

namespace {

// Sends a grade and, once the server has stored it, deletes the logbook's draft: a failed
// save keeps it. The store is the account's, not the sheet's, so a sheet closed meanwhile
// changes nothing here.
QCoro::Task<void> sendAndSettleDraft(QCoro::Task<void> sending, QPointer<ReviewDraftStore> drafts,
                                     qint64 logbookId) {
    co_await std::move(sending);
    if (drafts) {
        drafts->remove(logbookId);
    }
}

} // namespace

QCoro::Task<void> ReviewSheetState::send() {
    if (!onSave_) {
        throw KestrelError(QStringLiteral("tidak ada tujuan penyimpanan."));
    }
    return sendAndSettleDraft(
        onSave_(logbook_.id, grade_, roundedRating(), note_->toPlainText().trimmed()), drafts_,
        logbook_.id);
}
