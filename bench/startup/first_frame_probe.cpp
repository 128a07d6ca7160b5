// Loaded into a program with LD_PRELOAD by bench_startup: waits for the first paint of a
// widget that is, or lies inside, a widget of the class named by KESTREL_PROBE_CLASS, and once
// that frame is done prints "first-frame <CLOCK_MONOTONIC nanoseconds>" on standard output and
// ends the program at once. The program itself is unchanged.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QByteArray className, QObject* parent)
        : QObject(parent), className_(std::move(className)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (QObject* widget = watched; widget != nullptr; widget = widget->parent()) {
                if (widget->inherits(className_.constData())) {
                    seen_ = true;
                    // After the painting and the flush of the frame that this paint is part of.
                    QTimer::singleShot(0, [] { report(); });
                    break;
                }
            }
        }
        return false;
    }

private:
    static void report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-frame %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0);
    }

    QByteArray className_;
    bool seen_ = false;
};

void installProbe() {
    const QByteArray className = qgetenv("KESTREL_PROBE_CLASS");
    if (!className.isEmpty()) {
        QCoreApplication::instance()->installEventFilter(
            new FirstFrameProbe(className, QCoreApplication::instance()));
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
