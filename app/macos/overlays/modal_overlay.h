#pragma once

#include <QFuture>
#include <QMargins>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

// A modal view inside the main window: a dim backdrop over the window's content with one
// centred panel (a sheet, an alert dialog or the photo viewer). The window behind receives no
// clicks while it is open. Its result goes back to the coroutine that opened it; there is no
// nested event loop. Closing the window or deleting the overlay resolves the result as
// dismissed (a null QVariant).
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Sheets and alerts stay open on an outside click; the photo viewer closes.
        bool closeOnOutsideClick = false;
        // The kit's standard dismissal of the topmost modal view.
        bool closeOnEscape = true;
        // Least distance between the panel and the window's edges.
        int horizontalMargin = 24;
        int verticalMargin = 24;
        // Distances from each edge when they differ (the detail sheets keep clear of the
        // sidebar); replaces the two margins above. The panel is centred in what is left.
        std::optional<QMargins> edgeMargins;
        // Opacity of the black backdrop.
        qreal dimOpacity = 0.28;
        // Length of the opening transition; 0 opens at once.
        int transitionMs = 100;
    };

    // Opens `panel` over the window that holds `anchor`; the overlay takes ownership of it.
    static ModalOverlay* open(QWidget* anchor, QWidget* panel, const Options& options);
    // The topmost open overlay of the window that holds `anchor`, or nullptr.
    static ModalOverlay* topmost(const QWidget* anchor);

    ~ModalOverlay() override;

    QWidget* panel() const { return panel_; }
    // Completes once with the value given to finish(), or a null QVariant when dismissed.
    QCoro::Task<QVariant> result();
    // Closes the overlay with `value`; later calls do nothing.
    void finish(const QVariant& value = {});
    // While false (a sheet that is saving), Esc and outside clicks do not close the overlay.
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }
    bool isDismissible() const { return dismissible_; }

signals:
    void finished(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ModalOverlay(QWidget* window, QWidget* panel, const Options& options);
    void layoutPanel();
    void settle(const QVariant& value);

    QPointer<QWidget> window_;
    QWidget* panel_ = nullptr;
    Options options_;
    bool dismissible_ = true;
    bool finished_ = false;
    QPromise<QVariant> promise_;
    QFuture<QVariant> future_;
};
