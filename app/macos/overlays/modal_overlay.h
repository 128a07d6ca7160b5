#pragma once

#include <QFuture>
#include <QMargins>
#include <QPointer>
#include <QPromise>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <QList>

#include <optional>

// A modal view inside the main window: a dim backdrop over the window's content with one
// centred panel (a sheet, an alert dialog or the photo viewer). The window behind receives no
// clicks while it is open, and no keyboard focus: Tab and Shift+Tab go round the controls of
// the topmost overlay's panel, and focus moved behind it is taken back. Assistive technology
// sees it as a modal dialog named by its panel (the sheet's or the alert's title). When it
// closes, the keyboard goes back to where it was before it opened. While it is open only the
// key bindings of its own panel act: the window's menu keys, and those of a sheet below, do
// nothing (the platform's Quit excepted). Its result goes back to
// the coroutine that opened it; there is no nested event loop. Closing the window or deleting
// the overlay resolves the result as dismissed (a null QVariant).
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
    // Closes as dismissed, at once, every open overlay that `view` opened: those opened from a
    // widget inside it (then or since gone), and those opened from inside such an overlay. For
    // a view that goes away, so that nothing it opened outlives it.
    static void closeAllOf(const QWidget* view);
    // Whether the keys of `widget` act now: no modal view lies over it in its window (it is
    // inside the topmost one, or none is open).
    static bool holdsKeys(const QWidget* widget);

    ~ModalOverlay() override;

    QWidget* panel() const { return panel_; }
    // The panel's accessible name: the title of the sheet or alert.
    QString title() const;
    // Completes once with the value given to finish(), or a null QVariant when dismissed.
    QCoro::Task<QVariant> result();
    // Closes the overlay with `value`; later calls do nothing.
    void finish(const QVariant& value = {});
    // Sizes and places the panel again, for a panel whose content changed its height.
    void refitPanel() { layoutPanel(); }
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
    bool focusNextPrevChild(bool next) override;

private:
    ModalOverlay(QWidget* window, QWidget* anchor, QWidget* panel, const Options& options);
    void layoutPanel();
    void settle(const QVariant& value);
    // Whether this overlay was opened by `view` or from inside one of `overlays`.
    bool openedBy(const QWidget* view, const QList<ModalOverlay*>& overlays) const;
    // The panel's controls that Tab reaches, in the window's focus order.
    QList<QWidget*> tabChain() const;
    // Takes back focus that went behind the topmost overlay.
    void holdFocus(QWidget* now);
    // Puts the keyboard into the panel: where it last was inside it, else its first control.
    void takeFocus();

    QPointer<QWidget> window_;
    // The widget the overlay was opened from and its ancestors up to the window, kept from
    // the opening: the widget itself may go away while the overlay is open.
    QList<QPointer<QWidget>> openers_;
    QPointer<QWidget> previousFocus_;
    QPointer<QWidget> lastFocus_;
    QWidget* panel_ = nullptr;
    Options options_;
    bool dismissible_ = true;
    bool finished_ = false;
    bool givesFocusBack_ = true;
    QPromise<QVariant> promise_;
    QFuture<QVariant> future_;
};
