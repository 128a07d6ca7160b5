#pragma once

#include "platform/output_module.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class MacosShellState;
class QWidget;

// The list on screen as a table to export, made by `output`: the participants, the logbooks
// (chip and search), the mentors, each as the page lists them now, or the summary; none on the
// pages that have nothing to export (dashboard, profile).
std::optional<ExportTable> exportTableFor(const MacosShellState& state, OutputModule& output);

// The folder the save dialog of an export opens in: the one used last (the setting
// "export/folder"), at first the user's Documents folder.
QString lastExportFolder();
// The format the chosen `path` asks for by its extension (as `output` reads it); a name
// without a known one gets `fallback`'s extension added. The folder is remembered for the next
// save dialog.
ExportFormat settleExportPath(QString& path, ExportFormat fallback, OutputModule& output);
// The save dialog of an export, titled `title`: the proposed name in its folder, one filter
// per format of `formats`, the first at first; choosing a filter changes the extension of the
// name (the dialog itself does that while saving) and the one added to a name typed without
// it. The chosen path, or empty when the user cancelled.
QCoro::Task<QString> chooseExportPath(QWidget* context, QString title, QString proposed,
                                      QList<ExportFormat> formats);
// The save dialog's filter of CSV files, naming the files' separator: "CSV, pemisah titik koma
// (*.csv)" or "CSV, pemisah koma (*.csv)".
QString csvFilterFor(QChar separator);

// File ▸ "Ekspor…" and "Cetak…": the list on screen out of Kestrel. Export asks for a file in
// a save dialog (in the folder used last, at first the user's Documents folder), writes it off
// the UI thread from a copy of the list, shows a progress panel when that takes longer than
// half a second, and ends with the toast "Ekspor selesai" (which shows the file in its
// folder) or an alert with the system's reason. Print paints the same table as the PDF
// through the system's print dialog. Both run in the output module, opened at the first
// export or print.
class ShellExport : public QObject {
    Q_OBJECT
public:
    // Asks where to save: the chosen path, or empty when the user cancelled.
    using ChoosePath = std::function<QCoro::Task<QString>(QWidget* context, QString proposed)>;
    // Shows a written file in its folder.
    using Reveal = std::function<void(const QString& path)>;

    static constexpr int progressDelayMs = 500;

    // `view` anchors the save dialog and the progress; it is the shell's.
    ShellExport(MacosShellState& state, QWidget* view, QObject* parent = nullptr);

    // Whether the commands can run now: a page with something to export, no sheet or alert
    // open over the shell, no export running.
    bool available() const;
    bool busy() const { return busy_; }

    // The name proposed for the current page: "<page title> <yyyy-MM-dd>.xlsx" in the folder
    // used last.
    QString proposedPath() const;

    QCoro::Task<void> exportList();
    // The export after the dialog: writes the list on screen to `path`, whose extension
    // chooses the format (".xlsx" is added to a name without a known one).
    QCoro::Task<void> exportListTo(QString path);
    QCoro::Task<void> printList();

    // Shows `path` in its folder (the toast's action).
    void reveal(const QString& path) const;

    void setChoosePath(ChoosePath choose) { choosePath_ = std::move(choose); }
    void setReveal(Reveal reveal) { reveal_ = std::move(reveal); }

signals:
    // The commands' availability may have changed.
    void availabilityChanged();
    // A file was written (after its toast was shown).
    void exported(const QString& path);

private:
    PrintStamp stamp() const;
    void setBusy(bool busy);

    MacosShellState& state_;
    QPointer<QWidget> view_;
    ChoosePath choosePath_;
    Reveal reveal_;
    bool busy_ = false;
};
