// The entry of the output module (libKestrelOutput): the screens' one way in, through the
// interface OutputModule (platform/output_module.h). A new writer or table joins the module by
// lying in this folder; what the screens call of it gets a function in OutputModule and its
// forwarding here.

#include "export/export_table.h"
#include "export/export_writers.h"
#include "macos/overlays/dialogs.h"
#include "platform/desktop_notifier.h"
#include "platform/output_module.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <qcoro/qcorofuture.h>

#include <memory>

namespace {

// Implements the module interface. The table and writer members forward to the namespace-scope
// functions of the same names; the `::` prefix picks those instead of the members themselves.
class Output final : public OutputModule {
public:
    ExportTable participantsTable(const QList<WindowsParticipant>& participants) override {
        return ::participantsTable(participants);
    }
    ExportTable logbooksTable(const QList<WindowsLogbook>& logbooks) override {
        return ::logbooksTable(logbooks);
    }
    ExportTable mentorsTable(const QList<InternshipMentor>& mentors) override {
        return ::mentorsTable(mentors);
    }
    ExportTable summaryTable(const Json& summary) override { return ::summaryTable(summary); }
    QString exportScopeText(const std::optional<QString>& filter, const QString& search) override {
        return ::exportScopeText(filter, search);
    }

    std::optional<ExportFormat> exportFormatForPath(const QString& path) override {
        return ::exportFormatForPath(path);
    }
    QString exportExtension(ExportFormat format) override { return ::exportExtension(format); }
    std::optional<QString> writeExport(const ExportTable& table, ExportFormat format,
                                       const QString& path, const PrintStamp& stamp) override {
        return ::writeExport(table, format, path, stamp);
    }

    // Takes the table and stamp by value because the coroutine suspends while the dialog is open,
    // and the copies live in its frame until it resumes.
    QCoro::Task<PrintOutcome> printTable(ExportTable table, PrintStamp stamp,
                                         QWidget* window) override {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(table.title);
        // The QPointer becomes null if the dialog is destroyed while awaiting (for example with
        // its parent window), so it is only scheduled for deletion when it still exists.
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), window);
        QFuture<int> result = dialogResult(dialog);
        dialog->open();
        const int answer = co_await result;
        if (dialog) {
            dialog->deleteLater();
        }
        // Any answer other than Accepted counts as cancelled, and nothing is painted.
        if (answer != QDialog::Accepted) {
            co_return PrintOutcome::cancelled;
        }
        co_return paintExport(table, stamp, *printer) ? PrintOutcome::printed
                                                      : PrintOutcome::failed;
    }

    // The notifier is owned by `parent` through Qt's parent-child ownership.
    Notifications* makeNotifications(QObject* parent) override {
        return new DesktopNotifier(parent);
    }
};

} // namespace

// C linkage keeps the exported symbol's name unmangled so it can be looked up by name. The
// function-local static is built on the first call and every call returns that same object.
extern "C" Q_DECL_EXPORT OutputModule* kestrelOutputModule() {
    static Output output;
    return &output;
}
