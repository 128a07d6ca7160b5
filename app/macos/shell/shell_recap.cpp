/*
 * Carries out the school's recaps of participants, for export to a file or for printing. Every
 * entry point runs through `exportRecap` or `exportTo` for files and `printRecap` for printing,
 * and all of them end in `run`. `run` hands a self-contained job to `runRecapWork`, which does the
 * work on the thread pool while a delayed progress panel sits over the view. Two flags, `asking_`
 * while a dialog is open and `running_` while work runs, make up `busy()`, which refuses a second
 * recap; each change emits `availabilityChanged` so the menus can check `allAvailable()` again.
 * After every `co_await` a `QPointer` to `this` is checked, because the shell can be destroyed
 * while a dialog or the worker is still pending.
 */
#include "macos/shell/shell_recap.h"

#include "macos/components/image_loader.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/pages/participant_filter.h"
#include "macos/shell/recap_progress.h"
#include "macos/shell/shell_state.h"
#include "platform/output_module.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// How often the progress panel reads how far the recap has got.
constexpr int progressTickMs = 100;

// The default `ChoosePath`: the export save dialog offers PDF and Excel, and `setChoosePath` can
// replace it.
QCoro::Task<QString> chooseRecapPath(QWidget* context, QString proposed) {
    return chooseExportPath(context, QStringLiteral("Ekspor rekap"), std::move(proposed),
                            {ExportFormat::pdf, ExportFormat::xlsx});
}

// A person's name as part of a file name: without the characters file systems refuse.
QString fileNamePart(const QString& name) {
    // Traced example: "../Ani: B" first becomes ".. Ani  B", then loses its leading dots and
    // spaces to give "Ani  B", and `simplified()` turns that into "Ani B".
    QString part = name;
    for (QChar& c : part) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|' || c.category() == QChar::Other_Control) {
            c = u' ';
        }
    }
    // No hidden file, and no ".." of its own.
    while (part.startsWith(u'.') || part.startsWith(u' ')) {
        part.remove(0, 1);
    }
    part = part.simplified();
    // A name made only of refused characters, dots or spaces, such as "...", falls back to
    // "Peserta".
    return part.isEmpty() ? QStringLiteral("Peserta") : part;
}

// Also names the print job, so the job and the proposed file carry the same title.
QString recapDocumentName(const QList<WindowsParticipant>& participants) {
    return participants.size() == 1
               ? QStringLiteral("Rekap ") + fileNamePart(participants.first().name)
               : QStringLiteral("Rekap Peserta");
}

} // namespace

ShellRecap::ShellRecap(MacosShellState& state, QWidget* view, QObject* parent)
    : QObject(parent), state_(state), view_(view), choosePath_(chooseRecapPath) {
    // A change of page or of load state can switch `allAvailable()`, so it is announced through
    // the same signal.
    connect(&state_, &MacosShellState::pageChanged, this, &ShellRecap::availabilityChanged);
    connect(&state_, &MacosShellState::loadStateChanged, this, &ShellRecap::availabilityChanged);
}

ShellRecap::~ShellRecap() {
    // The worker holds its own reference to the progress object, so cancelling here only raises
    // the flag that it reads; the worker stops at its next check.
    if (running_) {
        running_->cancel();
    }
}

bool ShellRecap::allAvailable() const {
    // The cheap state checks come first; the overlay lookup runs last and blocks the recap while
    // any sheet or alert is open over the view.
    if (busy() || state_.loading() || state_.errorMessage() ||
        state_.currentPage() != PageId::participants || state_.participants().isEmpty()) {
        return false;
    }
    return ModalOverlay::topmost(view_.data()) == nullptr;
}

QList<WindowsParticipant> ShellRecap::listedParticipants() const {
    return state_.listedParticipants();
}

QString ShellRecap::listScope(OutputModule& output) const {
    return output.exportScopeText(participantFilterLabel(state_.participantFilter()),
                                  state_.searchText());
}

RecapRequest ShellRecap::request(const QList<WindowsParticipant>& participants,
                                 QString scope) const {
    RecapRequest request;
    request.participants = participants;
    // `everyone` is the full list whatever the chip or search, while `participants` is only what
    // gets printed.
    request.everyone = state_.participants();
    request.withLogbooks = state_.user().role == UserRole::mentor;
    // Logbooks are copied only for a mentor. Every field is a copy taken on the UI thread, so the
    // worker never reads the live shell state.
    if (request.withLogbooks) {
        request.logbooks = state_.logbooks();
    }
    request.signer = state_.user();
    request.date = QDate::currentDate();
    request.scope = std::move(scope);
    request.photos = heldPhotos(participants);
    return request;
}

QString ShellRecap::proposedPath(const QList<WindowsParticipant>& participants) const {
    // For example "Rekap Peserta yyyy-MM-dd.pdf" with today's date. PDF is proposed even though
    // the dialog also offers Excel.
    return QDir(lastExportFolder())
        .filePath(recapDocumentName(participants) + QLatin1Char(' ') +
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                  QStringLiteral(".pdf"));
}

QCoro::Task<void> ShellRecap::exportAll() {
    // Checked again here because a command can be triggered after its menu item was last enabled.
    if (!allAvailable()) {
        co_return;
    }
    OutputModule* output = co_await openOutput(QStringLiteral("Ekspor gagal"));
    // The list is read after the output module opens, because the data can change while that await
    // is pending.
    const QList<WindowsParticipant> participants = listedParticipants();
    if (output && !participants.isEmpty()) {
        co_await exportRecap(participants, listScope(*output));
    }
}

QCoro::Task<void> ShellRecap::printAll() {
    if (!allAvailable()) {
        co_return;
    }
    OutputModule* output = co_await openOutput(QStringLiteral("Cetak gagal"));
    const QList<WindowsParticipant> participants = listedParticipants();
    if (output && !participants.isEmpty()) {
        co_await printRecap(participants, listScope(*output));
    }
}

QCoro::Task<OutputModule*> ShellRecap::openOutput(QString failureTitle) {
    OutputModule* output = outputModule();
    // The alert needs a live view; without one the failure is silent, and callers only see the
    // null result.
    if (!output && view_) {
        co_await showFailureAlert(view_, failureTitle, outputModuleProblem());
    }
    co_return output;
}

QCoro::Task<void> ShellRecap::exportParticipant(WindowsParticipant participant) {
    QList<WindowsParticipant> participants{std::move(participant)};
    // A single intern's recap has no list scope, so the scope stays empty.
    co_await exportRecap(std::move(participants), QString());
}

QCoro::Task<void> ShellRecap::printParticipant(WindowsParticipant participant) {
    QList<WindowsParticipant> participants{std::move(participant)};
    co_await printRecap(std::move(participants), QString());
}

QCoro::Task<void> ShellRecap::exportRecap(QList<WindowsParticipant> participants, QString scope) {
    if (busy() || participants.isEmpty()) {
        co_return;
    }
    QPointer<ShellRecap> self(this);
    // Set before the dialog opens, so `busy()` refuses another recap while it is up.
    asking_ = true;
    emit availabilityChanged();
    const QString path = co_await choosePath_(view_.data(), proposedPath(participants));
    // If `this` was destroyed while the dialog was open, no member may be touched, and that
    // includes `asking_`.
    if (!self) {
        co_return;
    }
    asking_ = false;
    emit availabilityChanged();
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) {
        co_await exportTo(std::move(participants), path, std::move(scope));
    }
}

QCoro::Task<void> ShellRecap::exportTo(QList<WindowsParticipant> participants, QString path,
                                       QString scope) {
    // Checked again because `exportTo` is also public and can be called without the dialog.
    if (busy() || participants.isEmpty()) {
        co_return;
    }
    QPointer<ShellRecap> self(this);
    OutputModule* output = co_await openOutput(QStringLiteral("Ekspor gagal"));
    if (!self || !output) {
        co_return;
    }
    // The format follows the path's extension, with PDF as the fallback.
    const ExportFormat format = settleExportPath(path, ExportFormat::pdf, *output);
    QPointer<QWidget> view = view_.data();
    const auto total = static_cast<int>(participants.size());
    // The job captures by value the request built now, the format and the path, so it depends on
    // nothing the UI thread later changes.
    RecapWork write = [output, made = request(participants, std::move(scope)), format,
                       path](RecapProgress& progress) {
        return output->writeRecap(made, format, path, &progress);
    };
    const std::optional<QString> failure = co_await run(total, std::move(write));
    if (!self) {
        co_return;
    }
    if (failure) {
        // A cancelled recap ends quietly; only a real failure raises an alert.
        if (*failure != recapCancelledText() && view) {
            co_await showFailureAlert(view, QStringLiteral("Ekspor gagal"), *failure);
        }
        co_return;
    }
    // Emitted only when the write succeeded.
    emit exported(path);
}

QCoro::Task<void> ShellRecap::printRecap(QList<WindowsParticipant> participants, QString scope) {
    QPointer<QWidget> view = view_.data();
    // Printing needs a view, because the print dialog is parented to its window.
    if (busy() || participants.isEmpty() || !view) {
        co_return;
    }
    QPointer<ShellRecap> self(this);
    OutputModule* output = co_await openOutput(QStringLiteral("Cetak gagal"));
    if (!self || !output || !view) {
        co_return;
    }
    asking_ = true;
    emit availabilityChanged();
    // A null printer means the user cancelled the print dialog.
    const std::shared_ptr<QPagedPaintDevice> printer =
        co_await output->choosePrinter(recapDocumentName(participants), view->window());
    if (!self) {
        co_return;
    }
    asking_ = false;
    emit availabilityChanged();
    if (!printer) {
        co_return;
    }
    const auto total = static_cast<int>(participants.size());
    RecapWork print = [output, made = request(participants, std::move(scope)),
                       printer](RecapProgress& progress) -> std::optional<QString> {
        if (!output->printRecap(made, *printer, &progress)) {
            // A false result is reported as a cancel when the progress was cancelled; otherwise it
            // counts as an unusable printer.
            return progress.cancelled() ? recapCancelledText()
                                        : QStringLiteral("Printer tidak dapat digunakan.");
        }
        return std::nullopt;
    };
    const std::optional<QString> failure = co_await run(total, std::move(print));
    if (self && failure && *failure != recapCancelledText() && view) {
        co_await showFailureAlert(view, QStringLiteral("Cetak gagal"), *failure);
    }
}

QCoro::Task<std::optional<QString>> ShellRecap::run(int total, RecapWork work) {
    auto progress = std::make_shared<RecapProgress>();
    // Stored before the work starts, so `busy()` is already true and the destructor can cancel the
    // job.
    running_ = progress;
    emit availabilityChanged();
    QPointer<ShellRecap> self(this);
    const std::optional<QString> failure =
        co_await runRecapWork(view_, total, progress, std::move(work), progressDelayMs_);
    // Reset only while `this` is alive; otherwise the members are gone.
    if (self) {
        running_.reset();
        emit availabilityChanged();
    }
    co_return failure;
}

QHash<QString, QImage> heldPhotos(const QList<WindowsParticipant>& participants) {
    QHash<QString, QImage> photos;
    const ImageLoader& images = ImageLoader::instance();
    for (const WindowsParticipant& participant : participants) {
        // Each photo address is looked up once, and participants without a photo are skipped. Only
        // images already cached are taken, and nothing is fetched.
        if (participant.profilePhoto && !photos.contains(*participant.profilePhoto)) {
            if (const std::optional<QImage> photo =
                    images.cached(QUrl(*participant.profilePhoto))) {
                photos.insert(*participant.profilePhoto, *photo);
            }
        }
    }
    return photos;
}

QCoro::Task<std::optional<QString>> runRecapWork(QPointer<QWidget> view, int total,
                                                 std::shared_ptr<RecapProgress> progress,
                                                 RecapWork work, int progressDelayMs) {
    // The worker has its own copies of everything it reads: the shell may load new data and
    // the user go on working meanwhile.
    QFuture<std::optional<QString>> working =
        QtConcurrent::run([work = std::move(work), progress] { return work(*progress); });

    // These locals live in the coroutine frame until it returns; the lambdas capture them by
    // reference, which is why both timers are stopped before it ends.
    QPointer<ModalOverlay> overlay;
    QPointer<RecapProgressPanel> panel;
    QTimer tick;
    tick.setInterval(progressTickMs);
    // Every 100 ms the panel, once shown and while still open, reads how many interns are done.
    QObject::connect(&tick, &QTimer::timeout, &tick, [&panel, progress] {
        if (panel) {
            panel->setDone(progress->done());
        }
    });
    const auto showProgress = [&overlay, &panel, &tick, view, progress, total] {
        // If the view is gone by the time the delay fires, the work carries on without a panel.
        if (!view) {
            return;
        }
        panel = new RecapProgressPanel(total);
        panel->setDone(progress->done());
        QObject::connect(panel, &RecapProgressPanel::cancelRequested, panel,
                         [progress] { progress->cancel(); });
        ModalOverlay::Options options;
        // Neither a click outside nor Escape closes the panel, so only "Batal" or the overlay
        // closing can cancel.
        options.closeOnOutsideClick = false;
        options.closeOnEscape = false;
        overlay = ModalOverlay::open(view, panel, options);
        // An overlay closed from outside (the window went away) stops the recap too.
        QObject::connect(overlay, &ModalOverlay::finished, overlay,
                         [progress] { progress->cancel(); });
        panel->cancelButton()->setFocus();
        tick.start();
    };
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &delay, showProgress);
    // A delay of zero or less shows the panel at once; with the default delay, a recap that
    // finishes sooner never shows it.
    if (progressDelayMs <= 0) {
        showProgress();
    } else {
        delay.start(progressDelayMs);
    }

    // Cancelling only raises a flag, so the coroutine still waits for the worker to return before
    // it closes the panel.
    std::optional<QString> failure = co_await working;
    // Stopping `delay` keeps a panel from opening after the work has already finished.
    delay.stop();
    tick.stop();
    if (overlay) {
        // Closing the overlay emits `finished`, which cancels progress that has already ended, and
        // that is harmless.
        overlay->finish();
    }
    co_return failure;
}
