/*
 * Keeps one shown window for the whole program, built and sized on the first benchWindow call, so
 * later sizes are ignored. runWidgetBenchmarks picks offscreen when no platform is set, runs the
 * benchmarks with the application alive, calls beforeExit, then resets the window so it is
 * destroyed before the application object.
 */
#include "support/page_frame.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

struct BenchWindow {
    MacosAccessibilitySettings settings;
    // Declared after settings so it is built after them and destroyed first, since it holds their
    // address.
    MacosAccessibilityScope scope{&settings};
};

std::unique_ptr<BenchWindow> sharedWindow;

} // namespace

MacosAccessibilityScope& benchWindow(QSize size) {
    if (!sharedWindow) {
        sharedWindow = std::make_unique<BenchWindow>();
        sharedWindow->scope.resize(size);
        sharedWindow->scope.show();
    }
    return sharedWindow->scope;
}

void settleEvents() {
    QCoreApplication::sendPostedEvents();
    // A separate call runs the deferred deletions, which the call without an event type leaves
    // queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) {
        beforeExit();
    }
    sharedWindow.reset();
    return 0;
}
