#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

// The small window layer the application drives: wait until the native window can be shown,
// apply the window configuration, show, focus and close. The configuration of a unified
// toolbar and a transparent, hidden title bar exists only on macOS; elsewhere the window keeps
// the platform's own frame.
class WindowManager : public QObject {
    Q_OBJECT
public:
    explicit WindowManager(QWidget* window, QObject* parent = nullptr);

    QWidget* window() const { return window_; }

    // Completes once the window manager can act on the window.
    QCoro::Task<void> ensureInitialized();
    // Unified toolbar, full-size content, transparent hidden title; completes when applied.
    QCoro::Task<void> applyWindowConfiguration();
    // Calls `ready` once the window can be shown (after the view is mounted and polished).
    void waitUntilReadyToShow(std::function<void()> ready);
    void show();
    void focus();
    void close();

private:
    QPointer<QWidget> window_;
};
