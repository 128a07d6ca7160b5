#pragma once

// What the benchmarks that paint share: the application's window, shown once, with the page
// under test inside it at the window's size, painted one frame at a time into an image, and
// the program's main function.

#include "macos/style/accessibility_settings.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QWidget>

#include <functional>

// The window every page is built in, as the shell builds its pages: an accessibility scope of
// `size` (the size of the first call), shown on first use and gone before the application
// object.
MacosAccessibilityScope& benchWindow(QSize size);

// What the event loop does between two frames: the posted events run (layout requests) and
// the widgets deleted later are deleted.
void settleEvents();

// One page inside the bench window at the window's size, deleted with the frame.
template <typename Page> class PageFrame {
public:
    // `make` builds the page with the given parent; `prepare` runs before every frame is
    // painted, after the posted events (for example a list view's pending item layout, which
    // waits for a timer rather than an event).
    PageFrame(QSize size, const std::function<Page*(QWidget* parent)>& make,
              std::function<void(Page&)> prepare = {})
        : frame(size, QImage::Format_ARGB32_Premultiplied), prepare_(std::move(prepare)) {
        page = make(&benchWindow(size));
        page->setGeometry(QRect(QPoint(0, 0), size));
        page->show();
    }
    ~PageFrame() {
        delete page;
        settleEvents();
    }
    PageFrame(const PageFrame&) = delete;
    PageFrame& operator=(const PageFrame&) = delete;

    // Paints one frame after what the event loop does between frames.
    void paint() {
        settleEvents();
        if (prepare_) {
            prepare_(*page);
        }
        frame.fill(Qt::transparent);
        page->render(&frame);
    }

    // Whether the frame is opaque at `point` (a card's surface is).
    bool opaqueAt(QPoint point) const { return frame.pixelColor(point).alpha() == 255; }

    Page* page = nullptr;
    QImage frame;

private:
    std::function<void(Page&)> prepare_;
};

// The main function of a benchmark program with widgets: the application object (offscreen
// unless a platform is set), the benchmarks given on the command line, then `beforeExit` and
// the bench window taken down before the application object.
int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {});
