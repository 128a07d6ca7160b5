// Loaded into the program with LD_PRELOAD by tst_startup: at the first paint of a widget that
// is, or lies inside, a widget of the class named by KESTREL_PROBE_CLASS, it prints what the
// process has loaded and started by then, one item a line ("library <path>", "thread <name>"),
// and ends the program at once. The program itself is unchanged.

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <link.h>

#include <cstdio>
#include <cstdlib>

namespace {

int printLibrary(dl_phdr_info* info, std::size_t, void*) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
        std::printf("library %s\n", info->dlpi_name);
    }
    return 0;
}

void report() {
    dl_iterate_phdr(printLibrary, nullptr);
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)) {
            std::printf("thread %s\n", comm.readAll().trimmed().constData());
        }
    }
    std::fflush(stdout);
    std::_Exit(0);
}

class StartupProbe : public QObject {
public:
    StartupProbe(QByteArray className, QObject* parent)
        : QObject(parent), className_(std::move(className)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (QObject* widget = watched; widget != nullptr; widget = widget->parent()) {
                if (widget->inherits(className_.constData())) {
                    seen_ = true;
                    // Once the frame this paint is part of is done.
                    QTimer::singleShot(0, [] { report(); });
                    break;
                }
            }
        }
        return false;
    }

private:
    QByteArray className_;
    bool seen_ = false;
};

void installProbe() {
    const QByteArray className = qgetenv("KESTREL_PROBE_CLASS");
    if (!className.isEmpty()) {
        QCoreApplication::instance()->installEventFilter(
            new StartupProbe(className, QCoreApplication::instance()));
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
