#pragma once

#include "macos/common/key_names.h"
#include "macos/common/text_format.h"
#include "macos/overlays/editing_sheet.h"
#include "macos/sheets/evidence_list.h"
#include "macos/sheets/review_navigator.h"
#include "macos/sheets/review_sheet_state.h"
#include "windows/windows_models.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class FeedbackBank;
class GradeOutbox;
class ReviewDraftStore;
class IconButton;
class InlineNotice;
class QComboBox;
class QPushButton;
class QLabel;
class QPlainTextEdit;
class QSlider;

// What the grading sheet keeps for the signed-in account beyond one sheet: the drafts of its
// input, its bank of feedback comments, and the window's toast. Each may be absent.
struct ReviewWorkbench {
    QPointer<ReviewDraftStore> drafts;
    QPointer<FeedbackBank> bank;
    // Where a grade that could not reach the server can wait ("Simpan untuk dikirim nanti").
    QPointer<GradeOutbox> outbox;
    std::function<void(const QString& message)> showToast;
};

// The grading sheet of one logbook: the report, the evidence, the grade, the field rating,
// the feedback and the participant's comment, with "Batal" and "Simpan penilaian". Its
// header shows "i dari j" with "Sebelumnya" and "Berikutnya" (also ⌘[ and ⌘]), which load
// the neighbouring logbook into the same sheet, and while there is a next logbook
// "Simpan & berikutnya" (⌘Return) stands beside the primary button. Leaving changed input
// (moving, "Batal", the close button, Esc) asks first. It closes with true after a grade
// stored with "Simpan penilaian" and with a null value when cancelled.
class ReviewSheet : public EditingSheet {
    Q_OBJECT

public:
    ReviewSheet(const WindowsLogbook& logbook, ReviewSheetState::Save onSave,
                QWidget* parent = nullptr);
    ReviewSheet(ReviewNavigator navigator, ReviewSheetState::SaveLogbook onSave,
                QWidget* parent = nullptr);

    ReviewSheetState* state() const { return static_cast<ReviewSheetState*>(editingState()); }
    // The logbook on screen.
    const WindowsLogbook& logbook() const { return state()->logbook(); }

    QComboBox* gradeBox() const { return gradeBox_; }
    QSlider* ratingSlider() const { return slider_; }
    QLabel* ratingText() const { return ratingText_; }
    QPlainTextEdit* noteEdit() const { return noteEdit_; }
    // The evidence files, or nullptr when the logbook has none.
    EvidenceList* evidenceList() const { return evidenceList_; }
    // "Bukti pekerjaan tidak tersedia.", or nullptr when the logbook has evidence.
    InlineNotice* missingEvidenceNotice() const { return missingEvidence_; }
    // "Logbook ini telah diperbarui."; hidden while the logbook on screen is as loaded.
    InlineNotice* outdatedNotice() const { return outdatedNotice_; }
    // "Draf penilaian dipulihkan." (or that the logbook changed since the draft was made)
    // with "Buang draf"; hidden while the logbook on screen shows no restored draft.
    InlineNotice* draftNotice() const { return draftNotice_; }
    // "Penilaian ini menunggu kirim." and "Gagal dikirim: <message>" with "Buang"; hidden
    // while the logbook on screen has no grade in the outbox.
    InlineNotice* pendingNotice() const { return pendingNotice_; }
    InlineNotice* failedNotice() const { return failedNotice_; }

    // "Bank komentar" (⌘K) beside the feedback's label; hidden without a bank.
    QPushButton* bankButton() const { return bankButton_; }
    // Opens the bank's popup at the feedback field; a chosen comment goes in at the cursor.
    // Completes when the popup (and a manager sheet opened from it) has closed.
    QCoro::Task<void> openFeedbackBank();
    // "Simpan ke bank komentar" (⌘⇧K): the feedback's selected text, or the whole feedback
    // when nothing is selected, goes into the bank, confirmed with "Komentar disimpan ke
    // bank"; true when it was added. A comment the bank holds already is not added again:
    // "Komentar sudah ada di bank".
    bool saveFeedbackToBank();

    // The account's drafts and feedback bank; the logbook on screen takes its draft now.
    void setWorkbench(ReviewWorkbench workbench);
    const ReviewWorkbench& workbench() const { return workbench_; }
    QLabel* positionText() const { return positionText_; }
    IconButton* previousButton() const { return previousButton_; }
    IconButton* nextButton() const { return nextButton_; }
    // "Simpan & berikutnya"; hidden while there is no next logbook.
    QPushButton* saveAndNextButton() const { return saveAndNextButton_; }

    // "Sebelumnya" (-1) and "Berikutnya" (+1), also ⌘[ and ⌘]: loads the neighbour. Changed
    // input stays behind as the draft of the logbook left; without drafts the sheet asks
    // first whether it may be lost. Does nothing at an end, while saving or while asking.
    QCoro::Task<void> moveBy(int step);

protected:
    void renderInputs() override;
    bool hasUnsavedInput() const override;
    QCoro::Task<UnsavedInputAnswer> confirmLeave() override;
    void inputDiscarded() override;

private:
    explicit ReviewSheet(ReviewSheetState* state, QWidget* parent);
    // The parts that belong to the logbook on screen: who and when, the report, the evidence
    // and the participant's comment.
    void showLogbook();
    void startMove(int step);
    void startFeedbackBank();
    void startSaveAndNext();

    QWidget* details_ = nullptr;
    QWidget* comment_ = nullptr;
    QWidget* outdatedBox_ = nullptr;
    InlineNotice* outdatedNotice_ = nullptr;
    QWidget* draftBox_ = nullptr;
    InlineNotice* draftNotice_ = nullptr;
    QWidget* outboxBox_ = nullptr;
    InlineNotice* pendingNotice_ = nullptr;
    InlineNotice* failedNotice_ = nullptr;
    ReviewWorkbench workbench_;
    QComboBox* gradeBox_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* ratingText_ = nullptr;
    QPlainTextEdit* noteEdit_ = nullptr;
    EvidenceList* evidenceList_ = nullptr;
    InlineNotice* missingEvidence_ = nullptr;
    QLabel* positionText_ = nullptr;
    IconButton* previousButton_ = nullptr;
    IconButton* nextButton_ = nullptr;
    QPushButton* saveAndNextButton_ = nullptr;
    QPushButton* bankButton_ = nullptr;
    bool bankOpen_ = false;
};

// The keys of the grading sheet, as it binds them: ⌘[ and ⌘] ("Sebelumnya", "Berikutnya"),
// ⌘Return ("Simpan & berikutnya"), ⌘K ("Bank komentar") and ⌘⇧K ("Simpan ke bank komentar").
// In the order of ReviewSheetKey.
QList<ViewShortcut> reviewSheetShortcuts();
enum ReviewSheetKey { previousKey, nextKey, saveAndNextKey, bankKey, saveToBankKey };

// Opens `sheet` in a modal overlay over the window of `context` (an outside click does not
// close it; closing is blocked while it saves) and completes with true when it closed after a
// stored grade, false otherwise.
QCoro::Task<bool> runReviewSheet(QWidget* context, ReviewSheet* sheet);

// The grading sheet on the navigator's current logbook, saving through `onSave` (the shell's
// action, see gradeSaveAction), with the account's workbench.
ReviewSheet* makeReviewSheet(ReviewNavigator navigator, ReviewSheetState::SaveLogbook onSave,
                             ReviewWorkbench workbench = {});

// The shell's `reviewLogbook` up to its result for one logbook: opens the grading sheet for
// `logbook` alone over `context` (see makeReviewSheet), and completes with true when the grade
// was stored (the shell then shows the toast and reloads) and false when the sheet was closed
// without saving.
QCoro::Task<bool> runReviewSheet(QWidget* context, WindowsLogbook logbook,
                                 ReviewSheetState::SaveLogbook onSave);
