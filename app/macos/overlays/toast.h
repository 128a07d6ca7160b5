#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

// The life of one toast, counted from its creation: shown once its first frame has been
// drawn, hidden again at 2400 ms, and dismissed 180 ms later (2580 ms), also when animations
// are off. Every step first checks that the toast still exists, so a toast removed early
// (the shell was replaced by the login screen) does nothing further.
class ToastState : public QObject {
    Q_OBJECT
public:
    // Runs `step` after `delay` unless `context` has been deleted by then. The default is a
    // single-shot QTimer; tests hand in a clock they can advance.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, QObject* context,
                                         std::function<void()> step)>;

    static constexpr std::chrono::milliseconds shownFor{2400};
    // A toast that offers an action stays long enough to reach it.
    static constexpr std::chrono::milliseconds shownWithActionFor{6000};
    static constexpr std::chrono::milliseconds transition{180};

    explicit ToastState(std::function<void()> onDismissed, Scheduler scheduler = {},
                        QObject* parent = nullptr, std::chrono::milliseconds shown = shownFor);

    bool visible() const { return visible_; }
    // True once the hiding step has run: the toast is on its way out.
    bool leaving() const { return leaving_; }

    // The toast's first frame is on screen: it may appear now.
    void firstFrameDrawn();

signals:
    void visibleChanged(bool visible);

private:
    void setVisible(bool visible);

    std::function<void()> onDismissed_;
    bool visible_ = false;
    bool leaving_ = false;
    bool appeared_ = false;
};

// A short confirmation in the bottom-right corner of the window ("Penilaian tersimpan"): a
// green check-mark circle, a gap of 8 and the message (12) in a box at most 360 wide with
// corners 12, a hairline border, a shadow (black at 0.18, 8 down, blur 24) and the surface
// colour at 0.94 opacity, or opaque under reduce transparency. It lies over the window's
// content, 22 from the right and bottom edges, and never takes clicks or focus. Appearing
// and leaving slide it by a quarter of its height and fade it over 180 ms, at once when
// motion is reduced.
class Toast : public QWidget {
    Q_OBJECT
public:
    // What a click on the toast does besides confirming ("Tampilkan di folder").
    struct Action {
        QString label;
        std::function<void()> run;
    };

    // `parent` is the layer the toast lies on (the window's outermost view); the toast places
    // itself in its corner and follows its size. A toast with an action shows its label
    // under the message in the accent colour, takes clicks (each runs the action) and stays
    // for `ToastState::shownWithActionFor`.
    Toast(const QString& message, std::function<void()> onDismissed, QWidget* parent,
          ToastState::Scheduler scheduler = {}, Action action = {});

    QString message() const { return message_; }
    const QString& actionLabel() const { return action_.label; }
    ToastState* state() const { return state_; }

    // 0 hidden (transparent, a quarter of the height lower), 1 fully shown; follows
    // `visible`, animated unless motion is reduced.
    qreal presence() const { return presence_; }
    bool isAnimating() const;
    // The box's fill as it is painted now.
    QColor backgroundColor() const;
    // The box (without its shadow) in the toast's coordinates when fully shown.
    QRect boxRect() const;

    QSize sizeHint() const override;

    // The layer above the content of the window that holds `anchor`: its outermost
    // accessibility scope, or the window itself.
    static QWidget* layerFor(QWidget* anchor);

    // The view the toast confirms something for: the toast goes when that view goes
    // (removeAllOf).
    void setOpener(QWidget* opener) { opener_ = opener; }
    QWidget* opener() const { return opener_; }
    // Takes away at once every toast over the window that `view`, or a widget inside it,
    // showed: for a view that goes away, so that nothing it showed outlives it.
    static void removeAllOf(const QWidget* view);

    static constexpr int edgeDistance = 22;
    static constexpr int maximumWidth = 360;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void follow(bool visible);
    QSize boxSize() const;
    QRect textRect(const QRect& box) const;

    // The message and, with an action, its label on a line of its own.
    QString shownText() const;

    QString message_;
    Action action_;
    QPointer<QWidget> opener_;
    ToastState* state_;
    QVariantAnimation* animation_;
    qreal presence_ = 0;
    bool firstFrame_ = true;
};
