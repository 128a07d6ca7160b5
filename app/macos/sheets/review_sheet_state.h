#pragma once

#include "macos/overlays/editing_sheet.h"
#include "macos/sheets/review_navigator.h"
#include "windows/windows_models.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class GradeOutbox;
class ReviewDraftStore;

// The grade codes of the grading scale, "A" to "E", in order.
const QStringList& gradeCodes();

// The editing state of the grading sheet: the logbook on screen, its grade, rating and
// feedback, and the list it moves through. Created from the logbook's stored review; owns the
// feedback text. Saving, its message and closing are those of every editing sheet.
class ReviewSheetState : public EditingSheetState {
    Q_OBJECT

public:
    // Sends (grade code, field rating 1 to 5, trimmed feedback); completes when the server has
    // accepted the grade and fails with the request's error otherwise. The request can outlive
    // the sheet (its window closed meanwhile): what it needs belongs in its own coroutine's
    // parameters, not in the captures of the function object, which goes with the sheet.
    using Save = std::function<QCoro::Task<void>(QString grade, qint64 rating, QString note)>;
    // The same for a sheet that moves between logbooks: the grade is that of `logbookId`.
    using SaveLogbook = std::function<QCoro::Task<void>(qint64 logbookId, QString grade,
                                                        qint64 rating, QString note)>;

    // The 15 evenly spaced stops of the rating slider, from 1 to 5.
    static constexpr int ratingStops = 15;

    // What the sheet says about a draft it restored.
    enum class DraftNotice {
        none,
        // "Draf penilaian dipulihkan."
        restored,
        // "Logbook ini telah diperbarui sejak draf dibuat.": its status or grade differ from
        // what the draft was started on.
        outdated,
        // "Logbook ini telah diperbarui sejak penilaian dibuat.": a grade saved for sending
        // later came back as a draft because the logbook changed on the server meanwhile.
        changedSinceQueued,
    };

    // What the sheet says about a grade of the logbook on screen that waits in the outbox.
    enum class OutboxNotice {
        none,
        // "Penilaian ini menunggu kirim."
        pending,
        // "Gagal dikirim: <the server's message>", with "Buang".
        failed,
    };

    // One logbook, with nowhere to move.
    ReviewSheetState(const WindowsLogbook& logbook, Save onSave, QObject* parent = nullptr);
    // The navigator's current logbook, moving through its list.
    ReviewSheetState(ReviewNavigator navigator, SaveLogbook onSave, QObject* parent = nullptr);

    // Writes what is pending of the draft.
    ~ReviewSheetState() override;

    // Keeps the input of every logbook as a draft in `store` while it differs from what the
    // logbook opened with, and opens a logbook that has one with the draft's input. The
    // logbook on screen takes its draft now, unless something was changed already.
    void setDrafts(ReviewDraftStore* store);
    DraftNotice draftNotice() const { return draftNotice_; }
    // "Buang draf": the logbook's stored values again, and its draft deleted.
    void discardDraft();
    // The input was given up ("Buang perubahan"): the logbook's draft is deleted.
    void dropDraft();

    // The stored grade upper-cased when it is one of "A" to "E", otherwise "B".
    static QString initialGrade(const std::optional<QString>& storedGrade);
    // The stored field rating clamped to 1 to 5, or 4 when there is none.
    static double initialRating(std::optional<qint64> storedRating);

    // The logbook on screen, as it was when it was loaded into the sheet.
    const WindowsLogbook& logbook() const { return logbook_; }
    const ReviewNavigator& navigator() const { return navigator_; }

    const QString& grade() const { return grade_; }
    double rating() const { return rating_; }
    // The rating as it is shown and sent: the nearest whole number, halves away from zero.
    qint64 roundedRating() const;
    QTextDocument* note() const { return note_; }

    // A choice of the grade pop-up; a choice without a code selects "B".
    void setGrade(const QString& code);
    // A position of the slider: the nearest of the 15 stops.
    void setRatingStop(int stop);
    // The slider position nearest to the rating.
    int ratingStop() const;
    // The keys on the slider: the rating as shown, `points` whole points up or down, within 1
    // to 5.
    void stepRating(int points);

    // Whether the grade, the rating as shown or the feedback differ from what the logbook on
    // screen was opened with.
    bool hasChanges() const;

    // Loads the logbook `step` places away (-1 the previous one, +1 the next one) with its
    // stored review, dropping what was typed (the sheet asks before). Does nothing at an end
    // or while saving; true when it moved.
    bool move(int step);

    // The list as it is now listed, and every loaded logbook. The logbook on screen keeps its
    // place; when it was removed, or its status or grade differ from what the sheet shows,
    // the sheet says so (`isOutdated`) until another logbook is loaded.
    void updateList(QList<WindowsLogbook> listed, const QList<WindowsLogbook>& loaded);
    bool isOutdated() const { return outdated_; }

    // The account's outbox: a save that failed because the server could not be reached may be
    // kept there ("Simpan untuk dikirim nanti"), and a logbook whose grade waits there opens
    // with that grade and says so.
    void setOutbox(GradeOutbox* outbox);
    OutboxNotice outboxNotice() const { return outboxNotice_; }
    // The server's message of a refused queued grade.
    const QString& outboxMessage() const { return outboxMessage_; }
    // Whether the message under the form is a save that could not reach the server, and the
    // grade can be kept for later.
    bool canQueue() const;
    // "Simpan untuk dikirim nanti": the grade goes into the outbox (on disk before this
    // completes) and the sheet closes (queued), or after "Simpan & berikutnya" moves on to
    // the next logbook (queuedAndAdvanced). A disk failure stays on the sheet as its message.
    QCoro::Task<void> queueForLater();
    // "Buang" on a refused queued grade: it leaves the outbox and the logbook's own values
    // come back.
    QCoro::Task<void> discardQueued();

    // "Simpan & berikutnya": checks and sends exactly as save() does; once the grade is
    // stored, loads the next logbook of the list still waiting for a grade, as the list is at
    // that moment (before any reload), and announces savedAndAdvanced. Without one by then it
    // ends as save() does.
    QCoro::Task<void> saveAndNext();
    // The place of the next logbook after the one on screen, in the list's order, that still
    // waits for a grade: not graded on the server, no grade of it waiting in the outbox, and
    // none given in this sheet.
    std::optional<qsizetype> nextUngraded() const;

signals:
    // Another logbook is on screen.
    void logbookChanged();
    // "Simpan & berikutnya" stored the grade and the next logbook is on screen.
    void savedAndAdvanced();
    // The grade went into the outbox: the sheet closes.
    void queued();
    // The same after "Simpan & berikutnya": the next logbook is on screen.
    void queuedAndAdvanced();

protected:
    // A feedback that is empty once trimmed: "Feedback mentor wajib diisi.".
    std::optional<QString> validationMessage() const override;
    QCoro::Task<void> send() override;
    // Beside "Simpan untuk dikirim nanti" a failure that reached no server reads "Server tidak
    // dapat dihubungi." instead of the network library's English description; a server's
    // own message and the time-out's text stay.
    QString failureText(std::exception_ptr failure) const override;

private:
    void load(const WindowsLogbook& logbook);
    // The draft of the logbook on screen, when there is one, in place of its stored values.
    void restoreDraft();
    // After a change of the input: the draft follows it.
    void keepDraft();
    // The grade of the logbook on screen that waits in the outbox, in place of its stored
    // values.
    void restoreQueued();

    SaveLogbook onSave_;
    ReviewNavigator navigator_;
    WindowsLogbook logbook_;
    QString grade_;
    double rating_ = 4.0;
    QTextDocument* note_;
    // What the logbook on screen was opened with.
    QString openedGrade_;
    qint64 openedRating_ = 4;
    QString openedNote_;
    bool outdated_ = false;
    QPointer<ReviewDraftStore> drafts_;
    DraftNotice draftNotice_ = DraftNotice::none;
    QPointer<GradeOutbox> outbox_;
    OutboxNotice outboxNotice_ = OutboxNotice::none;
    QString outboxMessage_;
    // Whether the last failed save could not reach the server; shared with its request, which
    // may end after the sheet.
    std::shared_ptr<bool> unreachable_ = std::make_shared<bool>(false);
    // The logbooks graded (or kept for later) in this sheet, which the reload has not yet
    // shown as graded.
    QSet<qint64> gradedHere_;
    // Set while "Simpan & berikutnya" submits; a grade queued after its failure moves on.
    bool advancing_ = false;
    bool queueAdvances_ = false;
    bool queueing_ = false;
    // True while the sheet itself puts values into the inputs.
    bool applying_ = false;
};
