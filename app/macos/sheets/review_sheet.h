#pragma once

#include "macos/overlays/editing_sheet.h"
#include "windows/windows_models.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class InlineNotice;
class QComboBox;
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

// The editing state of the grading sheet. Created from the logbook's stored review; owns the
// feedback text. Saving, its message and closing are those of every editing sheet.
class ReviewSheetState : public EditingSheetState {
    Q_OBJECT

public:
    // Sends (grade code, field rating 1 to 5, trimmed feedback); completes when the server has
    // accepted the grade and fails with the request's error otherwise. The request can outlive
    // the sheet (its window closed meanwhile): what it needs belongs in its own coroutine's
    // parameters, not in the captures of the function object, which goes with the sheet.
    using Save = std::function<QCoro::Task<void>(QString grade, qint64 rating, QString note)>;

    // The 15 evenly spaced stops of the rating slider, from 1 to 5.
    static constexpr int ratingStops = 15;

    ReviewSheetState(const WindowsLogbook& logbook, Save onSave, QObject* parent = nullptr);

    // The stored grade upper-cased when it is one of "A" to "E", otherwise "B".
    static QString initialGrade(const std::optional<QString>& storedGrade);
    // The stored field rating clamped to 1 to 5, or 4 when there is none.
    static double initialRating(std::optional<qint64> storedRating);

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

protected:
    // A feedback that is empty once trimmed: "Feedback mentor wajib diisi.".
    std::optional<QString> validationMessage() const override;
    QCoro::Task<void> send() override;

private:
    Save onSave_;
    QString grade_;
    double rating_;
    QTextDocument* note_;
};

// The grading sheet of one logbook: the report, the evidence, the grade, the field rating,
// the feedback and the participant's comment, with "Batal" and "Simpan penilaian". It closes
// with true after a stored grade and with a null value when cancelled.
class ReviewSheet : public EditingSheet {
    Q_OBJECT

public:
    ReviewSheet(const WindowsLogbook& logbook, ReviewSheetState::Save onSave,
                QWidget* parent = nullptr);

    ReviewSheetState* state() const { return static_cast<ReviewSheetState*>(editingState()); }
    const WindowsLogbook& logbook() const { return logbook_; }

    QComboBox* gradeBox() const { return gradeBox_; }
    QSlider* ratingSlider() const { return slider_; }
    QLabel* ratingText() const { return ratingText_; }
    QPlainTextEdit* noteEdit() const { return noteEdit_; }
    // The evidence files, or nullptr when the logbook has none.
    EvidenceList* evidenceList() const { return evidenceList_; }
    // "Bukti pekerjaan tidak tersedia.", or nullptr when the logbook has evidence.
    InlineNotice* missingEvidenceNotice() const { return missingEvidence_; }

protected:
    void renderInputs() override;

private:
    WindowsLogbook logbook_;
    QComboBox* gradeBox_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* ratingText_ = nullptr;
    QPlainTextEdit* noteEdit_ = nullptr;
    EvidenceList* evidenceList_ = nullptr;
    InlineNotice* missingEvidence_ = nullptr;
};

// Opens `sheet` in a modal overlay over the window of `context` (an outside click does not
// close it; closing is blocked while it saves) and completes with true when it closed after a
// stored grade, false otherwise.
QCoro::Task<bool> runReviewSheet(QWidget* context, ReviewSheet* sheet);

// The shell's `reviewLogbook` up to its result: opens the grading sheet for `logbook` over
// `context`, saves through ApiService::gradeLogbook with the access token `currentToken` gives
// at the moment of saving (a token renewed while the sheet was open is the one sent), and
// completes with true when the grade was stored (the shell then shows the toast and reloads)
// and false when the sheet was closed without saving.
QCoro::Task<bool> runReviewSheet(QWidget* context, WindowsLogbook logbook, ApiService& api,
                                 std::function<QString()> currentToken);
