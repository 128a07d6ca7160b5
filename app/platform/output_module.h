#pragma once

// The struct definitions only: what they declare beside them is the module's.
#include "export/export_table.h"
#include "export/export_writers.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// What leaves Kestrel for the desktop's notifications: a notification that brings the window
// back when activated, and a count on the application's icon (DesktopNotifier, in the output
// module).
class Notifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows a notification with the application's name and icon; activating it emits
    // activated().
    virtual void notify(const QString& title, const QString& body) = 0;
    // The number on the application's icon; 0 takes it away.
    virtual void setBadgeCount(qint64 count) = 0;

signals:
    // The user activated one of this notifier's notifications.
    void activated();
};

// How a print ended.
enum class PrintOutcome { printed, cancelled, failed };

// Export to files (xlsx, CSV, PDF), printing and desktop notifications: the parts of Kestrel
// that send something out of it. They live in a library of their own (KestrelOutput, every
// file of export/ and the desktop notifier), opened the first time one of them is used, so
// that a start loads neither libxlsxwriter, Qt Print Support nor Qt D-Bus before the sign-in
// screen is drawn. The screens reach the module only through this interface; each function is
// the module's function of the same name.
class OutputModule {
public:
    virtual ~OutputModule() = default;

    // export/export_table
    virtual ExportTable participantsTable(const QList<WindowsParticipant>& participants) = 0;
    virtual ExportTable logbooksTable(const QList<WindowsLogbook>& logbooks) = 0;
    virtual ExportTable mentorsTable(const QList<InternshipMentor>& mentors) = 0;
    virtual ExportTable summaryTable(const Json& summary) = 0;
    virtual QString exportScopeText(const std::optional<QString>& filter,
                                    const QString& search) = 0;

    // export/export_writers; writeExport may run on any thread.
    virtual std::optional<ExportFormat> exportFormatForPath(const QString& path) = 0;
    virtual QString exportExtension(ExportFormat format) = 0;
    virtual std::optional<QString> writeExport(const ExportTable& table, ExportFormat format,
                                               const QString& path, const PrintStamp& stamp) = 0;

    // The system's print dialog over `window`; when accepted, the table painted as the PDF
    // shows it.
    virtual QCoro::Task<PrintOutcome> printTable(ExportTable table, PrintStamp stamp,
                                                 QWidget* window) = 0;

    // The desktop's notifications (on Linux over the session bus, connected now).
    virtual Notifications* makeNotifications(QObject* parent) = 0;
};

// The module, opened at the first call from the folder of the application library; none when
// it cannot be opened (the reason is printed once as a warning, and outputModuleProblem()
// gives it).
OutputModule* outputModule();
QString outputModuleProblem();
