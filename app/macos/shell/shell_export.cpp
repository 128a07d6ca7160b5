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
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

const QString folderKey = QStringLiteral("export/folder");

QString nameFilter(ExportFormat format) {
    switch (format) {
    case ExportFormat::xlsx:
        return QStringLiteral("Excel (*.xlsx)");
    case ExportFormat::csv:
        return QStringLiteral("CSV (*.csv)");
    case ExportFormat::pdf:
        return QStringLiteral("PDF (*.pdf)");
    }
    return {};
}

QCoro::Task<QString> chooseWithDialog(QWidget* context, QString proposed) {
    return chooseExportPath(context, QStringLiteral("Ekspor"), std::move(proposed),
                            {ExportFormat::xlsx, ExportFormat::csv, ExportFormat::pdf});
}

void revealInFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Whether the page lists something to export: all but the dashboard and the profile.
bool hasExportTable(std::optional<PageId> page) {
    return page && *page != PageId::dashboard && *page != PageId::profile;
}

} // namespace

QString lastExportFolder() {
    const QString stored = QSettings().value(folderKey).toString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

ExportFormat settleExportPath(QString& path, ExportFormat fallback) {
    std::optional<ExportFormat> format = exportFormatForPath(path);
    if (!format) {
        format = fallback;
        path += exportExtension(fallback);
    }
    QSettings().setValue(folderKey, QFileInfo(path).absolutePath());
    return *format;
}

QCoro::Task<QString> chooseExportPath(QWidget* context, QString title, QString proposed,
                                      QList<ExportFormat> formats) {
    QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const ExportFormat format : formats) {
        filters.append(nameFilter(format));
    }
    dialog->setNameFilters(filters);
    dialog->setDirectory(QFileInfo(proposed).absolutePath());
    dialog->selectFile(QFileInfo(proposed).fileName());
    if (!formats.isEmpty()) {
        dialog->setDefaultSuffix(exportExtension(formats.first()).mid(1));
    }
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog = dialog.data(), formats](const QString& chosen) {
                         for (const ExportFormat format : formats) {
                             if (nameFilter(format) == chosen) {
                                 dialog->setDefaultSuffix(exportExtension(format).mid(1));
                             }
                         }
                     });
    const QString path = co_await chosenFile(dialog);
    co_return path;
}

QCoro::Task<std::shared_ptr<QPrinter>> choosePrinter(QWidget* view, QString documentName) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    QPointer<QPrintDialog> dialog =
        new QPrintDialog(printer.get(), view ? view->window() : nullptr);
    QFuture<int> result = dialogResult(dialog);
    dialog->open();
    const int answer = co_await result;
    if (dialog) {
        dialog->deleteLater();
    }
    co_return answer == QDialog::Accepted ? printer : nullptr;
}

std::optional<ExportTable> exportTableFor(const MacosShellState& state) {
    const std::optional<PageId> page = state.currentPage();
    if (!hasExportTable(page)) {
        return std::nullopt;
    }
    ExportTable table;
    std::optional<QString> filter;
    switch (*page) {
    case PageId::participants:
        table = participantsTable(state.listedParticipants());
        filter = participantFilterLabel(state.participantFilter());
        break;
    case PageId::logbooks:
        table = logbooksTable(state.listedLogbooks());
        filter = logbookFilterLabel(state.logbookFilter());
        break;
    case PageId::mentors:
        table = mentorsTable(state.filteredMentors());
        break;
    case PageId::summary:
        table = summaryTable(state.summary());
        break;
    case PageId::dashboard:
    case PageId::profile:
        return std::nullopt;
    }
    table.title = state.currentTitle();
    table.scope =
        exportScopeText(filter, state.pageIsSearchable() ? state.searchText() : QString());
    table.updatedAt = state.lastUpdated();
    return table;
}

ShellExport::ShellExport(MacosShellState& state, QWidget* view, QObject* parent)
    : QObject(parent), state_(state), view_(view), choosePath_(chooseWithDialog),
      reveal_(revealInFolder) {
    connect(&state_, &MacosShellState::pageChanged, this, &ShellExport::availabilityChanged);
    connect(&state_, &MacosShellState::loadStateChanged, this, &ShellExport::availabilityChanged);
}

bool ShellExport::available() const {
    // Asked after every load: whether the page has a table, without making it.
    if (busy_ || state_.loading() || state_.errorMessage() ||
        !hasExportTable(state_.currentPage())) {
        return false;
    }
    return ModalOverlay::topmost(view_.data()) == nullptr;
}

QString ShellExport::proposedPath() const {
    return QDir(lastExportFolder())
        .filePath(state_.currentTitle() + QLatin1Char(' ') +
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(".xlsx"));
}

PrintStamp ShellExport::stamp() const {
    return {state_.user().name, QDateTime::currentDateTime()};
}

void ShellExport::setBusy(bool busy) {
    if (busy_ != busy) {
        busy_ = busy;
        emit availabilityChanged();
    }
}

QCoro::Task<void> ShellExport::exportList() {
    if (!available()) {
        co_return;
    }
    QPointer<ShellExport> self(this);
    setBusy(true);
    const QString path = co_await choosePath_(view_.data(), proposedPath());
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!path.isEmpty()) {
        co_await exportListTo(path);
    }
}

QCoro::Task<void> ShellExport::exportListTo(QString path) {
    std::optional<ExportTable> table = exportTableFor(state_);
    if (!table || busy_) {
        co_return;
    }
    const ExportFormat format = settleExportPath(path, ExportFormat::xlsx);

    QPointer<ShellExport> self(this);
    QPointer<QWidget> view = view_.data();
    setBusy(true);
    // The writer gets its own copy of the table: the shell may load new data meanwhile.
    QFuture<std::optional<QString>> writing =
        QtConcurrent::run([table = std::move(*table), format, path, stamp = stamp()] {
            return writeExport(table, format, path, stamp);
        });
    // A long export shows that it is working; a quick one shows nothing.
    QPointer<ModalOverlay> progress;
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, this, [&progress, view] {
        if (view) {
            progress = showProgressPanel(view, QStringLiteral("Mengekspor…"));
        }
    });
    delay.start(progressDelayMs);
    const std::optional<QString> failure = co_await writing;
    if (!self) {
        co_return;
    }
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
    emit exported(path);
}

QCoro::Task<void> ShellExport::printList() {
    const std::optional<ExportTable> table = exportTableFor(state_);
    QPointer<QWidget> view = view_.data();
    if (!table || !available() || !view) {
        co_return;
    }
    QPointer<ShellExport> self(this);
    setBusy(true);
    const std::shared_ptr<QPrinter> printer = co_await choosePrinter(view, table->title);
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!printer) {
        co_return;
    }
    if (!paintExport(*table, stamp(), *printer) && view) {
        co_await showFailureAlert(view, QStringLiteral("Cetak gagal"),
                                  QStringLiteral("Printer tidak dapat digunakan."));
    }
}

void ShellExport::reveal(const QString& path) const {
    if (reveal_) {
        reveal_(path);
    }
}
