#include "macos/overlays/modal_overlay.h"

#include "macos/style/accessibility_settings.h"
#include "platform/accessibility_settings_reader.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <qcoro/qcorofuture.h>

namespace {
// Overlays cover the application's whole view: the outermost accessibility scope (so they
// can read the settings like any other view), or the window when there is none.
QWidget* hostFor(QWidget* anchor) {
    QWidget* host = anchor->window();
    for (QWidget* widget = anchor; widget; widget = widget->parentWidget()) {
        if (qobject_cast<MacosAccessibilityScope*>(widget)) {
            host = widget;
        }
    }
    return host;
}

// Whether the overlay's opening transition is skipped: the scope's reduce-motion flag where
// the overlay lies inside one (opened over the root view it does not), else the platform's.
bool openImmediately(const QWidget* overlay) {
    for (const QWidget* widget = overlay; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const MacosAccessibilityScope*>(widget)) {
            return motionReduced(overlay);
        }
    }
    return platformAnimationsDisabled();
}
} // namespace

ModalOverlay::ModalOverlay(QWidget* window, QWidget* panel, const Options& options)
    : QWidget(window), window_(window), panel_(panel), options_(options) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    future_ = promise_.future();
    promise_.start();

    panel_->setParent(this);
    panel_->show();
    window->installEventFilter(this);
    setGeometry(window->rect());
    layoutPanel();
    raise();
    show();

    if (options_.transitionMs > 0 && !openImmediately(this)) {
        auto* effect = new QGraphicsOpacityEffect(panel_);
        effect->setOpacity(0.0);
        panel_->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", panel_);
        fade->setDuration(options_.transitionMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade, &QPropertyAnimation::finished, panel_,
                [panel = panel_] { panel->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // Keyboard input goes to the panel, not to the window behind.
    QWidget* first = panel_->focusProxy() ? panel_->focusProxy() : panel_;
    if (panel_->focusPolicy() == Qt::NoFocus) {
        panel_->setFocusPolicy(Qt::StrongFocus);
    }
    first->setFocus(Qt::OtherFocusReason);
    if (!panel_->isAncestorOf(QApplication::focusWidget())) {
        setFocus(Qt::OtherFocusReason);
    }
}

ModalOverlay::~ModalOverlay() {
    if (window_) {
        window_->removeEventFilter(this);
    }
    if (!finished_) {
        finished_ = true;
        promise_.addResult(QVariant());
        promise_.finish();
    }
}

ModalOverlay* ModalOverlay::open(QWidget* anchor, QWidget* panel, const Options& options) {
    Q_ASSERT(anchor && panel);
    return new ModalOverlay(hostFor(anchor), panel, options);
}

ModalOverlay* ModalOverlay::topmost(const QWidget* anchor) {
    if (!anchor) {
        return nullptr;
    }
    const auto children = hostFor(const_cast<QWidget*>(anchor))->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* overlay = qobject_cast<ModalOverlay*>(*it);
        if (overlay && !overlay->finished_ && overlay->isVisible()) {
            return overlay;
        }
    }
    return nullptr;
}

QCoro::Task<QVariant> ModalOverlay::result() {
    // The future outlives the overlay, so awaiting it is safe even when the window closes.
    // Every way of closing adds exactly one result before finishing the promise.
    QFuture<QVariant> future = future_;
    const QVariant value = co_await future;
    co_return value;
}

void ModalOverlay::finish(const QVariant& value) {
    if (finished_) {
        return;
    }
    settle(value);
}

void ModalOverlay::settle(const QVariant& value) {
    finished_ = true;
    hide();
    promise_.addResult(value);
    promise_.finish();
    emit finished(value);
    if (window_) {
        // Give the keyboard back to the window's next modal view or its content.
        if (ModalOverlay* below = topmost(window_)) {
            below->setFocus(Qt::OtherFocusReason);
        }
    }
    deleteLater();
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        setGeometry(window_->rect());
        layoutPanel();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::layoutPanel() {
    const QMargins margins =
        options_.edgeMargins.value_or(QMargins(options_.horizontalMargin, options_.verticalMargin,
                                               options_.horizontalMargin, options_.verticalMargin));
    const QRect room = rect().marginsRemoved(margins);
    const QSize available = room.size().expandedTo(QSize(0, 0));
    QSize wanted = panel_->sizeHint();
    if (panel_->maximumWidth() < QWIDGETSIZE_MAX) {
        wanted.setWidth(panel_->maximumWidth());
    }
    wanted = wanted.expandedTo(panel_->minimumSize()).boundedTo(available);
    if (panel_->hasHeightForWidth()) {
        wanted.setHeight(qMin(available.height(), panel_->heightForWidth(wanted.width())));
    }
    wanted = wanted.expandedTo(QSize(1, 1));
    QRect area(QPoint(0, 0), wanted);
    area.moveCenter(room.center());
    panel_->setGeometry(area);
}

void ModalOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(static_cast<float>(options_.dimOpacity));
    painter.fillRect(rect(), backdrop);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
    // Clicks on the backdrop never reach the window behind.
    event->accept();
    if (options_.closeOnOutsideClick && dismissible_ &&
        !panel_->geometry().contains(event->position().toPoint())) {
        finish();
    }
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (options_.closeOnEscape && dismissible_) {
            finish();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}
