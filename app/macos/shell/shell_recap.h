#pragma once

#include "export/recap.h"
#include "macos/shell/shell_export.h"
#include "windows/windows_models.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class MacosShellState;
class OutputModule;
class QWidget;

// The photos of `participants` that the application's image loader holds now, by address: a
// recap never fetches one.
QHash<QString, QImage> heldPhotos(const QList<WindowsParticipant>& participants);

// What a recap does off the UI thread, told how far it got and whether to stop.
using RecapWork = std::function<std::optional<QString>(RecapProgress& progress)>;

// Runs `work` on the thread pool with `progress`; after `progressDelayMs` (at once when 0 or
// less) a panel over the window of `view` shows how many of `total` interns are done, with
// "Batal", which cancels `progress`; so does the panel going away with the window. Completes
// with the work's failure (recapCancelledText() when cancelled), none on success, once the
// work has stopped; the panel is closed by then.
QCoro::Task<std::optional<QString>> runRecapWork(QPointer<QWidget> view, int total,
                                                 std::shared_ptr<RecapProgress> progress,
                                                 RecapWork work, int progressDelayMs);

// The recaps for the school: File ▸ "Rekap semua peserta…" and "Cetak rekap semua peserta…"
// (the participants as the page "Peserta" lists them, with its chip and search), and the
// participant sheet's "Ekspor rekap…" and "Cetak rekap…" (one intern). Export asks for a PDF
// or Excel file in the save dialog of exports (the folder used last), makes the recap off the
// UI thread from copies of the loaded records and ends with the toast "Ekspor selesai", or
// an alert with the reason. Printing goes through the system's print dialog and paints the
// same pages off the UI thread. Both run in the output module, opened at the first recap. A recap
// that takes longer than half a second shows its progress with "Batal", which stops it and leaves
// no file (and sends no print job).
class ShellRecap : public QObject {
    Q_OBJECT
public:
    using ChoosePath = ShellExport::ChoosePath;

    ShellRecap(MacosShellState& state, QWidget* view, QObject* parent = nullptr);
    // A recap still running stops: its file is not written, its print job not sent.
    ~ShellRecap() override;

    // Whether the commands for every listed participant can run now: on "Peserta" with data
    // loaded, no sheet or alert open over the shell, no recap running.
    bool allAvailable() const;
    // A recap is being made, or its save or print dialog is open.
    bool busy() const { return running_ != nullptr || asking_; }

    // The participants "Rekap semua peserta…" takes: the page's list, filtered and ordered.
    QList<WindowsParticipant> listedParticipants() const;
    // What the recap of `participants` is made from: the loaded records, the signed-in user,
    // today, the photos the application holds, and with `scope` what narrowed the list.
    RecapRequest request(const QList<WindowsParticipant>& participants, QString scope = {}) const;
    // "Rekap <name> <yyyy-MM-dd>.pdf" for one intern, "Rekap Peserta <yyyy-MM-dd>.pdf" for
    // more, in the folder used last.
    QString proposedPath(const QList<WindowsParticipant>& participants) const;

    QCoro::Task<void> exportAll();
    QCoro::Task<void> printAll();
    QCoro::Task<void> exportParticipant(WindowsParticipant participant);
    QCoro::Task<void> printParticipant(WindowsParticipant participant);
    // The export after the dialog: writes the recap of `participants` to `path`, whose
    // extension chooses the format (".pdf" is added to a name without ".pdf" or ".xlsx").
    QCoro::Task<void> exportTo(QList<WindowsParticipant> participants, QString path,
                               QString scope = {});

    void setChoosePath(ChoosePath choose) { choosePath_ = std::move(choose); }
    // How long a recap runs before its progress shows (ShellExport::progressDelayMs).
    void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

signals:
    void availabilityChanged();
    // A file was written.
    void exported(const QString& path);

private:
    // Runs `work` (runRecapWork) as the recap running now.
    QCoro::Task<std::optional<QString>> run(int total, RecapWork work);
    QCoro::Task<void> exportRecap(QList<WindowsParticipant> participants, QString scope);
    QCoro::Task<void> printRecap(QList<WindowsParticipant> participants, QString scope);
    // The output module, opened at the first recap; none, after an alert titled
    // `failureTitle` with the reason, when it cannot be opened.
    QCoro::Task<OutputModule*> openOutput(QString failureTitle);
    QString listScope(OutputModule& output) const;

    MacosShellState& state_;
    QPointer<QWidget> view_;
    ChoosePath choosePath_;
    int progressDelayMs_ = ShellExport::progressDelayMs;
    // The recap running now, which the panel's "Batal" stops.
    std::shared_ptr<RecapProgress> running_;
    // A save or print dialog is open.
    bool asking_ = false;
};
