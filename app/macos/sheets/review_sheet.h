#pragma once

#include "macos/overlays/editing_sheet.h"
#include "windows/windows_models.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class IconButton;
class InlineNotice;
class QComboBox;
class QPushButton;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QTextDocument;

// The label of a grade code: "A" gives "Baik Sekali", "B" "Baik", "C" "Cukup", "D" "Kurang",
// "E" "Tidak mengirim logbook"; any other text is returned unchanged.
QString gradeLabel(const QString& code);

// The one-line description of an evidence file: its MIME type and its size joined by " • "
// (image/png • 3 KB, 1.5 MB); empty when there is nothing to say.
QString evidenceMetadata(const WindowsEvidenceFile& file);

// The evidence files of one logbook inside the review sheet: a heading with their number and
// one card per file, each opening the photo viewer on the file's address.
class EvidenceList : public QWidget {
    Q_OBJECT

public:
    explicit EvidenceList(QList<WindowsEvidenceFile> files, QWidget* parent = nullptr);

    const QList<WindowsEvidenceFile>& files() const { return files_; }
    // The name a card shows: the file's name, or "Bukti pekerjaan N" (N from 1) for a blank one.
    static QString displayName(const WindowsEvidenceFile& file, qsizetype position);

private:
    QList<WindowsEvidenceFile> files_;
};

// The logbooks the grading sheet moves through (the page's list as its chip and the search
// narrow it) and the place of the one on screen. The sheet's state keeps one and hands it the
// list again after every load, search or chip.
class ReviewNavigator {
public:
    // `logbook` alone: "1 dari 1".
    static ReviewNavigator alone(const WindowsLogbook& logbook);
    // `logbook` at its place in `list`, found by its id. When the list does not hold it, it
    // goes first, and leaves the list when the sheet moves away from it.
    static ReviewNavigator within(QList<WindowsLogbook> list, const WindowsLogbook& logbook);

    const QList<WindowsLogbook>& list() const { return list_; }
    qsizetype index() const { return index_; }
    qsizetype size() const { return list_.size(); }
    const WindowsLogbook& current() const { return list_.at(index_); }
    // False when the logbook on screen is kept in a list that no longer holds it.
    bool currentIsListed() const { return listed_; }

    bool hasPrevious() const { return index_ > 0; }
    bool hasNext() const { return index_ + 1 < list_.size(); }
    // Whether there is a logbook `step` places away (-1 the previous one, +1 the next one).
    bool canMove(int step) const;
    // Goes `step` places; false (and nothing changes) at an end.
    bool move(int step);
    // "i dari j": the place of the logbook on screen, counted from 1, and the list's size.
    QString positionText() const;

    // The list after a load, a search or a chip. The logbook on screen keeps its place by its
    // id; one that is no longer listed stays after the nearest of its earlier neighbours that
    // still is (first when none is), so that the previous and the next logbook are still its
    // neighbours, until the sheet moves away from it.
    void rebase(QList<WindowsLogbook> list);

private:
    ReviewNavigator(QList<WindowsLogbook> list, qsizetype index, bool listed);

    QList<WindowsLogbook> list_;
    qsizetype index_ = 0;
    bool listed_ = true;
};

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

    // One logbook, with nowhere to move.
    ReviewSheetState(const WindowsLogbook& logbook, Save onSave, QObject* parent = nullptr);
    // The navigator's current logbook, moving through its list.
    ReviewSheetState(ReviewNavigator navigator, SaveLogbook onSave, QObject* parent = nullptr);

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

    // "Simpan & berikutnya": checks and sends exactly as save() does; once the grade is
    // stored, loads the next logbook of the list as it is at that moment (before any reload)
    // and announces savedAndAdvanced. Without a next logbook by then it ends as save() does.
    QCoro::Task<void> saveAndNext();

signals:
    // Another logbook is on screen.
    void logbookChanged();
    // "Simpan & berikutnya" stored the grade and the next logbook is on screen.
    void savedAndAdvanced();

protected:
    // A feedback that is empty once trimmed: "Feedback mentor wajib diisi.".
    std::optional<QString> validationMessage() const override;
    QCoro::Task<void> send() override;

private:
    void load(const WindowsLogbook& logbook);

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
    QLabel* positionText() const { return positionText_; }
    IconButton* previousButton() const { return previousButton_; }
    IconButton* nextButton() const { return nextButton_; }
    // "Simpan & berikutnya"; hidden while there is no next logbook.
    QPushButton* saveAndNextButton() const { return saveAndNextButton_; }

    // "Sebelumnya" (-1) and "Berikutnya" (+1): asks first when input changed, then loads the
    // neighbour. Does nothing at an end, while saving or while asking.
    QCoro::Task<void> moveBy(int step);

protected:
    void renderInputs() override;
    bool hasUnsavedInput() const override;
    QCoro::Task<bool> confirmDiscard() override;

private:
    explicit ReviewSheet(ReviewSheetState* state, QWidget* parent);
    // The parts that belong to the logbook on screen: who and when, the report, the evidence
    // and the participant's comment.
    void showLogbook();
    // True while the sheet is the window's topmost modal view and asks nothing: the keys of
    // the sheet act only then.
    bool takesKeys() const;
    void startMove(int step);
    void startSaveAndNext();

    QWidget* details_ = nullptr;
    QWidget* comment_ = nullptr;
    QWidget* outdatedBox_ = nullptr;
    InlineNotice* outdatedNotice_ = nullptr;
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
};

// Opens `sheet` in a modal overlay over the window of `context` (an outside click does not
// close it; closing is blocked while it saves) and completes with true when it closed after a
// stored grade, false otherwise.
QCoro::Task<bool> runReviewSheet(QWidget* context, ReviewSheet* sheet);

// The grading sheet on the navigator's current logbook, saving through
// ApiService::gradeLogbook with the access token `currentToken` gives at the moment of saving
// (a token renewed while the sheet was open is the one sent).
ReviewSheet* makeReviewSheet(ReviewNavigator navigator, ApiService& api,
                             std::function<QString()> currentToken);

// The shell's `reviewLogbook` up to its result for one logbook: opens the grading sheet for
// `logbook` alone over `context` (see makeReviewSheet), and completes with true when the grade
// was stored (the shell then shows the toast and reloads) and false when the sheet was closed
// without saving.
QCoro::Task<bool> runReviewSheet(QWidget* context, WindowsLogbook logbook, ApiService& api,
                                 std::function<QString()> currentToken);
