/*
 * Turns the list on the current page into an ExportTable and writes or prints it through the
 * output module. exportList asks for a path through choosePath_ (by default the save dialog of
 * chooseExportPath), then exportListTo settles the format from the extension, hands a copy of the
 * table to a QtConcurrent task and awaits it, showing a progress panel only if the write outlasts
 * progressDelayMs. busy_ is set across the dialog, the write and the print, and every change of
 * it, of the page or of the load state emits availabilityChanged so the menus can ask available()
 * again. Each coroutine holds a QPointer to its ShellExport and stops at once if that object was
 * destroyed while it was suspended.
 */
#include "macos/shell/shell_export.h"

#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/pages/logbook_filter.h"
#include "macos/pages/participant_filter.h"
#include "macos/shell/shell_state.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// QSettings key where settleExportPath stores the folder of the last chosen path and
// lastExportFolder reads it back.
const QString folderKey = QStringLiteral("export/folder");

// The save dialog's filter of each format, with the suffix a name typed without one gets. The
// CSV filter names the separator the file will have, as this computer's settings choose it (see
// csvSeparator).
struct FormatFilter {
    ExportFormat format;
    QString suffix;
    QString filter;
};

// Built once, on the first call, so the CSV filter text reflects csvSeparator() as it was at that
// moment.
const QList<FormatFilter>& formatFilters() {
    static const QList<FormatFilter> filters = {
        {ExportFormat::xlsx, QStringLiteral("xlsx"), QStringLiteral("Excel (*.xlsx)")},
        {ExportFormat::csv, QStringLiteral("csv"), csvFilterFor(csvSeparator())},
        {ExportFormat::pdf, QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)")},
    };
    return filters;
}

// Linear search over the rows; a format with no row falls back to the first row (xlsx), so callers
// always get some filter and suffix.
const FormatFilter& filterOf(ExportFormat format) {
    for (const FormatFilter& filter : formatFilters()) {
        if (filter.format == format) {
            return filter;
        }
    }
    return formatFilters().first();
}

// The default ChoosePath of ShellExport: the dialog titled "Ekspor" with all three formats, xlsx
// first, so a name typed without an extension gets "xlsx" as its default suffix.
QCoro::Task<QString> chooseWithDialog(QWidget* context, QString proposed) {
    return chooseExportPath(context, QStringLiteral("Ekspor"), std::move(proposed),
                            {ExportFormat::xlsx, ExportFormat::csv, ExportFormat::pdf});
}

// Opens the folder that contains the file, not the file itself, through the desktop's URL handler.
void revealInFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Whether the page lists something to export: all but the dashboard and the profile.
bool hasExportTable(std::optional<PageId> page) {
    // An empty optional (no current page) counts as nothing to export.
    return page && *page != PageId::dashboard && *page != PageId::profile;
}

} // namespace

// Order of preference: the stored folder if it still is a directory, else Documents if it exists,
// else the home directory; a folder deleted since the last export is passed over without notice.
QString lastExportFolder() {
    const QString stored = QSettings().value(folderKey).toString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Changes `path` in place: "/Users/a/Laporan" with fallback xlsx gets the output's xlsx extension
// appended and returns xlsx, while a name whose extension the output recognises keeps its name and
// returns that format. The folder is stored before any write is attempted.
ExportFormat settleExportPath(QString& path, ExportFormat fallback, OutputModule& output) {
    std::optional<ExportFormat> format = output.exportFormatForPath(path);
    if (!format) {
        format = fallback;
        path += output.exportExtension(fallback);
    }
    QSettings().setValue(folderKey, QFileInfo(path).absolutePath());
    return *format;
}

QCoro::Task<QString> chooseExportPath(QWidget* context, QString title, QString proposed,
                                      QList<ExportFormat> formats) {
    // Parented to the top-level window of `context`, or to nothing when `context` is null.
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const ExportFormat format : formats) {
        filters.append(filterOf(format).filter);
    }
    dialog->setNameFilters(filters);
    // The proposed path is split: its folder becomes the dialog's directory and its file name the
    // preselected name.
    dialog->setDirectory(QFileInfo(proposed).absolutePath());
    dialog->selectFile(QFileInfo(proposed).fileName());
    // With an empty `formats` the default suffix is left unset, so a name typed without an
    // extension comes back as typed.
    if (!formats.isEmpty()) {
        dialog->setDefaultSuffix(filterOf(formats.first()).suffix);
    }
    // Keeps the default suffix in step with the chosen filter by matching the filter's exact text
    // against the table. The connection's context is the dialog itself, so the lambda, which holds
    // the raw dialog pointer, does not outlive the dialog.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog = dialog.data()](const QString& chosen) {
                         for (const FormatFilter& filter : formatFilters()) {
                             if (filter.filter == chosen) {
                                 dialog->setDefaultSuffix(filter.suffix);
                             }
                         }
                     });
    // Suspends until the user accepts or cancels the dialog.
    const QString path = co_await chosenFile(dialog);
    co_return path;
}

// Every separator other than ';' is described as a comma.
QString csvFilterFor(QChar separator) {
    return separator == QLatin1Char(';') ? QStringLiteral("CSV, pemisah titik koma (*.csv)")
                                         : QStringLiteral("CSV, pemisah koma (*.csv)");
}

// The switch picks the table and, on the two pages with chips, the chip's label; mentors and
// summary give no filter label, so their scope text rests on the search alone.
std::optional<ExportTable> exportTableFor(const MacosShellState& state, OutputModule& output) {
    const std::optional<PageId> page = state.currentPage();
    if (!hasExportTable(page)) {
        return std::nullopt;
    }
    ExportTable table;
    std::optional<QString> filter;
    switch (*page) {
    case PageId::participants:
        table = output.participantsTable(state.listedParticipants());
        filter = participantFilterLabel(state.participantFilter());
        break;
    case PageId::logbooks:
        table = output.logbooksTable(state.listedLogbooks());
        filter = logbookFilterLabel(state.logbookFilter());
        break;
    case PageId::mentors:
        table = output.mentorsTable(state.filteredMentors());
        break;
    case PageId::summary:
        table = output.summaryTable(state.summary());
        break;
    // Already excluded by hasExportTable; listed so that the switch names each of these page ids.
    case PageId::dashboard:
    case PageId::profile:
        return std::nullopt;
    }
    table.title = state.currentTitle();
    // The search text enters the scope only on a searchable page, so a query typed on another page
    // never shows up in the scope.
    table.scope =
        output.exportScopeText(filter, state.pageIsSearchable() ? state.searchText() : QString());
    table.updatedAt = state.lastUpdated();
    return table;
}

ShellExport::ShellExport(MacosShellState& state, QWidget* view, QObject* parent)
    : QObject(parent), state_(state), view_(view), choosePath_(chooseWithDialog),
      reveal_(revealInFolder) {
    connect(&state_, &MacosShellState::pageChanged, this, &ShellExport::availabilityChanged);
    connect(&state_, &MacosShellState::loadStateChanged, this, &ShellExport::availabilityChanged);
}

// Busy, loading or a load error each disable both commands before anything else is checked. The
// overlay check comes last, and since overlays open and close without emitting
// availabilityChanged, this result can go stale; the menus ask again each time File opens.
bool ShellExport::available() const {
    // Asked after every load: whether the page has a table, without making it.
    if (busy_ || state_.loading() || state_.errorMessage() ||
        !hasExportTable(state_.currentPage())) {
        return false;
    }
    return ModalOverlay::topmost(view_.data()) == nullptr;
}

QString ShellExport::proposedPath() const {
    // For "Peserta" with Documents as the last folder this gives "<Documents>/Peserta <today as
    // yyyy-MM-dd>.xlsx".
    return QDir(lastExportFolder())
        .filePath(state_.currentTitle() + QLatin1Char(' ') +
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(".xlsx"));
}

// The signed-in user's name and the time of the call; exportListTo takes it on the UI thread,
// before the worker starts, so it records when the export began.
PrintStamp ShellExport::stamp() const {
    return {state_.user().name, QDateTime::currentDateTime()};
}

// Emits only on an actual change, so repeated setBusy(false) calls stay silent.
void ShellExport::setBusy(bool busy) {
    if (busy_ != busy) {
        busy_ = busy;
        emit availabilityChanged();
    }
}

// busy_ is held across the dialog so a second trigger cannot open another dialog. It is cleared
// before exportListTo, because that method returns at once while busy_ is true.
QCoro::Task<void> ShellExport::exportList() {
    if (!available()) {
        co_return;
    }
    QPointer<ShellExport> self(this);
    setBusy(true);
    const QString path = co_await choosePath_(view_.data(), proposedPath());
    // The shell may be torn down while the dialog is open; if this object died, none of its
    // members may be touched, not even busy_.
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!path.isEmpty()) {
        co_await exportListTo(path);
    }
}

QCoro::Task<void> ShellExport::exportListTo(QString path) {
    // Checks only busy_ and the page kind, not overlays or the load state, so it also runs when
    // called directly with a path.
    if (busy_ || !hasExportTable(state_.currentPage())) {
        co_return;
    }
    OutputModule* output = outputModule();
    // The output module is asked for here; when it cannot be had, outputModuleProblem() supplies
    // the alert's text, and the alert is skipped if the view is gone.
    if (!output) {
        if (view_) {
            co_await showFailureAlert(view_, QStringLiteral("Ekspor gagal"), outputModuleProblem());
        }
        co_return;
    }
    std::optional<ExportTable> table = exportTableFor(state_, *output);
    if (!table) {
        co_return;
    }
    // From here on, `path` carries a known extension and the folder is remembered, even if the
    // write below fails.
    const ExportFormat format = settleExportPath(path, ExportFormat::xlsx, *output);

    // Guards taken before suspending: `self` for this object and `view` for the shell widget, each
    // checked on its own after resuming.
    QPointer<ShellExport> self(this);
    QPointer<QWidget> view = view_.data();
    setBusy(true);
    // The writer gets its own copy of the table: the shell may load new data meanwhile.
    QFuture<std::optional<QString>> writing =
        QtConcurrent::run([output, table = std::move(*table), format, path, stamp = stamp()] {
            return output->writeExport(table, format, path, stamp);
        });
    // A long export shows that it is working; a quick one shows nothing.
    QPointer<ModalOverlay> progress;
    // The timer lives in the coroutine frame, so the lambda's reference to `progress` stays valid
    // while the frame is suspended. If the write ends within progressDelayMs, the timer is stopped
    // before it fires and no panel appears.
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, this, [&progress, view] {
        if (view) {
            progress = showProgressPanel(view, QStringLiteral("Mengekspor…"));
        }
    });
    delay.start(progressDelayMs);
    // An empty optional means the write succeeded; otherwise it holds the reason shown in the
    // alert.
    const std::optional<QString> failure = co_await writing;
    if (!self) {
        co_return;
    }
    // Stopped before `progress` is read, so no panel can appear after the write has ended;
    // finish() closes one that did.
    delay.stop();
    if (progress) {
        progress->finish();
    }
    setBusy(false);
    if (failure) {
        if (view) {
            co_await showFailureAlert(view, QStringLiteral("Ekspor gagal"), *failure);
        }
        co_return;
    }
    // Only a successful write emits exported; a failed one shows the alert and ends without it.
    emit exported(path);
}

// Unlike exportListTo, this requires the full available() check and a live view, because the print
// dialog is parented to the view's window. No file is chosen and no progress panel is shown; busy_
// spans the whole print call.
QCoro::Task<void> ShellExport::printList() {
    QPointer<QWidget> view = view_.data();
    if (!available() || !view) {
        co_return;
    }
    OutputModule* output = outputModule();
    if (!output) {
        co_await showFailureAlert(view, QStringLiteral("Cetak gagal"), outputModuleProblem());
        co_return;
    }
    std::optional<ExportTable> table = exportTableFor(state_, *output);
    if (!table) {
        co_return;
    }
    QPointer<ShellExport> self(this);
    setBusy(true);
    // The table is moved into the print call. Only PrintOutcome::failed raises an alert; every
    // other outcome ends quietly.
    const PrintOutcome outcome =
        co_await output->printTable(std::move(*table), stamp(), view->window());
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (outcome == PrintOutcome::failed && view) {
        co_await showFailureAlert(view, QStringLiteral("Cetak gagal"),
                                  QStringLiteral("Printer tidak dapat digunakan."));
    }
}

// Does nothing when the reveal hook was set to an empty function.
void ShellExport::reveal(const QString& path) const {
    if (reveal_) {
        reveal_(path);
    }
}
