#include "platform/window_manager.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <qcoro/qcorotimer.h>

WindowManager::WindowManager(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

QCoro::Task<void> WindowManager::ensureInitialized() {
    // The native window exists once its platform handle is created; creating it early lets
    // the configuration act on it before the first show.
    if (window_) {
        window_->winId();
    }
    co_return;
}

QCoro::Task<void> WindowManager::applyWindowConfiguration() {
    if (auto* main = qobject_cast<QMainWindow*>(window_.data())) {
        main->setUnifiedTitleAndToolBarOnMac(true);
#ifdef Q_OS_MACOS
        main->setWindowTitle(QString());
#endif
    }
    co_return;
}

void WindowManager::waitUntilReadyToShow(std::function<void()> ready) {
    // Ready means the mounted view has been laid out: one turn of the event loop after the
    // mount, so the first frame is drawn complete.
    QTimer::singleShot(0, this, [this, ready = std::move(ready)] {
        if (window_) {
            window_->ensurePolished();
            ready();
        }
    });
}

void WindowManager::show() {
    if (window_) {
        window_->show();
    }
}

void WindowManager::focus() {
    if (window_) {
        window_->raise();
        window_->activateWindow();
    }
}

void WindowManager::close() {
    if (window_) {
        window_->close();
    }
}
