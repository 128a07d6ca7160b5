#include "macos/overlays/modal_overlay.h"

#include "macos/style/accessibility_settings.h"
#include "platform/accessibility_settings_reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStyleHints>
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

// To assistive technology an overlay is a modal dialog named by its panel.
class ModalOverlayAccessible : public QAccessibleWidget {
public:
    explicit ModalOverlayAccessible(ModalOverlay* overlay)
        : QAccessibleWidget(overlay, QAccessible::Dialog) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return static_cast<ModalOverlay*>(widget())->title();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = true;
        return state;
    }
};

QAccessibleInterface* accessibleOverlay(const QString& className, QObject* object) {
    if (className == QLatin1String("ModalOverlay")) {
        if (auto* overlay = qobject_cast<ModalOverlay*>(object)) {
            return new ModalOverlayAccessible(overlay);
        }
    }
    return nullptr;
}

// Whether the binding that a shortcut event is sent to may act: the bindings of the topmost
// modal view of the window the keyboard is in, and every binding while none is open. The
// platform's Quit belongs to the application, not to a window, and always acts.
bool shortcutMayAct(QObject* receiver) {
    QList<const QWidget*> owners;
    if (const auto* shortcut = qobject_cast<QShortcut*>(receiver)) {
        if (const auto* owner = qobject_cast<const QWidget*>(shortcut->parent())) {
            owners.append(owner);
        }
    } else if (const auto* action = qobject_cast<QAction*>(receiver)) {
        if (action->menuRole() == QAction::QuitRole) {
            return true;
        }
        for (const QObject* object : action->associatedObjects()) {
            if (const auto* owner = qobject_cast<const QWidget*>(object)) {
                owners.append(owner);
            }
        }
    } else {
        return true;
    }
    const QWidget* keyboard = QApplication::focusWidget();
    if (!keyboard) {
        keyboard = QApplication::activeWindow();
    }
    const ModalOverlay* top = keyboard ? ModalOverlay::topmost(keyboard) : nullptr;
    if (!top) {
        return true;
    }
    for (const QWidget* owner : owners) {
        if (owner == top || top->isAncestorOf(owner)) {
            return true;
        }
    }
    return false;
}

// Holds back the key bindings that lie behind a modal view (see shortcutMayAct). One for the
// application, watching the shortcut events only.
class ShortcutGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return event->type() == QEvent::Shortcut && !shortcutMayAct(receiver);
    }
};

// Whether Tab stops at `widget`: the platform decides whether Tab reaches every control or
// only text fields and lists (macOS without full keyboard access).
bool takesTabFocus(const QWidget* widget, const QWidget* within) {
    const Qt::FocusPolicy wanted =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
            ? Qt::TabFocus
            : Qt::StrongFocus;
    return (widget->focusPolicy() & wanted) == wanted && widget->isEnabled() &&
           widget->isVisibleTo(within) && !widget->focusProxy();
}
} // namespace

ModalOverlay::ModalOverlay(QWidget* window, QWidget* anchor, QWidget* panel, const Options& options)
    : QWidget(window), window_(window), previousFocus_(window->window()->focusWidget()),
      panel_(panel), options_(options) {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleOverlay);
        qApp->installEventFilter(new ShortcutGuard(qApp));
        return true;
    }();
    Q_UNUSED(installed);
    for (QWidget* widget = anchor; widget && widget != window; widget = widget->parentWidget()) {
        openers_.append(widget);
    }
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
    QWidget* focused = window->window()->focusWidget();
    if (focused != first && !panel_->isAncestorOf(focused)) {
        setFocus(Qt::OtherFocusReason);
    }
    lastFocus_ = window->window()->focusWidget();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { holdFocus(now); });
}

ModalOverlay::~ModalOverlay() {
    // The focus moves while the widget part is torn down; by then this is no overlay any more.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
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
    return new ModalOverlay(hostFor(anchor), anchor, panel, options);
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

bool ModalOverlay::holdsKeys(const QWidget* widget) {
    const ModalOverlay* top = topmost(widget);
    return !top || top == widget || top->isAncestorOf(widget);
}

void ModalOverlay::closeAllOf(const QWidget* view) {
    if (!view) {
        return;
    }
    // Bottom to top: an overlay opened from inside another lies above it.
    QList<ModalOverlay*> closing;
    const auto children = hostFor(const_cast<QWidget*>(view))->children();
    for (QObject* child : children) {
        auto* overlay = qobject_cast<ModalOverlay*>(child);
        if (overlay && !overlay->finished_ && overlay->openedBy(view, closing)) {
            closing.append(overlay);
        }
    }
    // The view they would give the keyboard back to is going away, and so are they.
    for (ModalOverlay* overlay : std::as_const(closing)) {
        overlay->givesFocusBack_ = false;
    }
    for (auto it = closing.crbegin(); it != closing.crend(); ++it) {
        (*it)->finish();
    }
}

bool ModalOverlay::openedBy(const QWidget* view, const QList<ModalOverlay*>& overlays) const {
    for (const QPointer<QWidget>& opener : openers_) {
        if (opener == view) {
            return true;
        }
        for (const ModalOverlay* overlay : overlays) {
            if (opener == overlay) {
                return true;
            }
        }
    }
    return false;
}

QString ModalOverlay::title() const {
    return panel_->accessibleName();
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
    if (window_ && givesFocusBack_) {
        // The keyboard goes back to where it was before, unless that lies behind another
        // modal view: then into that one.
        ModalOverlay* below = topmost(window_);
        QWidget* previous = previousFocus_;
        if (previous && previous->isVisible() && previous->isEnabled() &&
            (!below || below->isAncestorOf(previous))) {
            previous->setFocus(Qt::OtherFocusReason);
        } else if (below) {
            below->takeFocus();
        }
    }
    deleteLater();
}

QList<QWidget*> ModalOverlay::tabChain() const {
    // The window's focus chain is one ring through all of its widgets; the panel's part of it
    // is what Tab visits inside the panel.
    QList<QWidget*> chain;
    for (QWidget* widget = panel_->nextInFocusChain(); widget && widget != panel_;
         widget = widget->nextInFocusChain()) {
        if (panel_->isAncestorOf(widget) && takesTabFocus(widget, panel_)) {
            chain.append(widget);
        }
    }
    return chain;
}

bool ModalOverlay::focusNextPrevChild(bool next) {
    if (finished_) {
        return QWidget::focusNextPrevChild(next);
    }
    // Tab and Shift+Tab go round the panel's controls and never reach the window behind.
    const QList<QWidget*> chain = tabChain();
    if (chain.isEmpty()) {
        setFocus(Qt::TabFocusReason);
        return true;
    }
    QWidget* current = window()->focusWidget();
    while (current && current->focusProxy()) {
        current = current->focusProxy();
    }
    const qsizetype at = chain.indexOf(current);
    qsizetype target = 0;
    if (at < 0) {
        target = next ? 0 : chain.size() - 1;
    } else {
        target = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    }
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalOverlay::holdFocus(QWidget* now) {
    if (finished_ || !now || !isVisible() || now->window() != window()) {
        return;
    }
    if (now == this || isAncestorOf(now)) {
        lastFocus_ = now;
        return;
    }
    // Focus moved behind the overlay (a shortcut of the window, a view that took it): only the
    // topmost overlay takes it back, so that overlays opened over this one keep theirs.
    if (topmost(this) != this) {
        return;
    }
    takeFocus();
}

void ModalOverlay::takeFocus() {
    if (lastFocus_ && isAncestorOf(lastFocus_) && lastFocus_->isVisible() &&
        lastFocus_->isEnabled()) {
        lastFocus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget*> chain = tabChain();
    if (!chain.isEmpty()) {
        chain.first()->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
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
