#include "macos/session_gate.h"

#include "macos/common/request_error_message.h"
#include "macos/components/spinner.h"
#include "macos/login/login.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/shell/platform_menu.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_state.h"
#include "services/api_service.h"
#include "services/http_client.h"
#include "services/workspace_cache.h"

#include <QBoxLayout>
#include <QStackedLayout>
#include <QTimer>

namespace {

// The bare window shown while the stored session is restored: a small spinner in the centre.
QWidget* makeLoadingView() {
    auto* view = new QWidget();
    view->setAccessibleName(QStringLiteral("Memuat sesi"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    layout->addWidget(new Spinner(10, view), 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

// The shell's two actions. Free coroutines, so that what they need lives in their own frame
// and not in a lambda that the shell may drop while they run. Both act only for the shell
// shown now: a load or a save of an ended session that finishes late signs nobody out and
// brings nothing back.
using ShellHandle = std::shared_ptr<QPointer<MacosShell>>;

QCoro::Task<void> logoutThrough(QPointer<MacosSessionGate> gate, ShellHandle shell) {
    if (gate && gate->shell() && gate->shell() == *shell) {
        co_await gate->logout();
    }
}

QCoro::Task<void> adoptThrough(QPointer<MacosSessionGate> gate, ShellHandle shell,
                               AppSession changed) {
    if (gate && gate->shell() && gate->shell() == *shell) {
        co_await gate->setSession(std::move(changed));
    }
}

// Another account, or the same account with another role: the shell's pages, menus, data and
// open sheets belong to the session it was built for.
bool sameAccount(const AppUser& shown, const AppUser& next) {
    return shown.id == next.id && shown.role == next.role;
}

} // namespace

MacosSessionGate::MacosSessionGate(ServerSettings settings,
                                   std::unique_ptr<SessionService> sessionService, QWidget* parent)
    : QWidget(parent), settings_(std::move(settings)),
      sessionService_(sessionService ? std::move(sessionService)
                                     : std::make_unique<SessionService>()) {
    workspaceCache_ = new WorkspaceCache({}, WorkspaceCache::defaultWriteIntervalMs, this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    // The streams deliver after the announcing operation returned; `this` as the context
    // drops deliveries once the gate is gone.
    updatedSubscription_ = connect(sessionService_.get(), &SessionService::onSessionUpdated, this,
                                   &MacosSessionGate::onSessionUpdated);
    expiredSubscription_ = connect(sessionService_.get(), &SessionService::onSessionExpired, this,
                                   &MacosSessionGate::onSessionExpired);
    render();
    // The store answers quickly; starting on the next turn lets the loading view be drawn
    // first instead of flashing past inside the constructor.
    QTimer::singleShot(0, this, [this] { restore(); });
}

MacosSessionGate::~MacosSessionGate() {
    disconnect(updatedSubscription_);
    disconnect(expiredSubscription_);
    // The views below hold references to the services: remove them first.
    delete current_;
    sessionService_->dispose();
}

ApiService& MacosSessionGate::api() {
    if (!api_) {
        api_ = std::make_unique<ApiService>(*sessionService_, settings_);
    }
    return *api_;
}

MacosSessionGate::State MacosSessionGate::state() const {
    if (loading_) {
        return State::loading;
    }
    if (!session_ || !session_->accessToken || session_->accessToken->isEmpty()) {
        return State::signedOut;
    }
    return State::signedIn;
}

QCoro::Task<void> MacosSessionGate::restore() {
    QPointer<MacosSessionGate> self(this);
    const quint64 epoch = sessionService_->epoch();
    SessionRestore restored;
    QString failure;
    try {
        restored = co_await api().restoreStoredSession();
    } catch (...) {
        // The login screen shows why the stored session could not be restored, without a
        // prefix of its own.
        failure = failureMessage(std::current_exception(), QString());
    }
    if (!self) {
        co_return;
    }
    // A session of a refused role is ignored and left in the store. When the server could not
    // be reached with a stale token, the stored session stays and its workspace starts offline,
    // to renew once the server answers. A session that ended while it was restored is not
    // shown either.
    const bool current = epoch == sessionService_->epoch();
    const std::optional<AppSession>& stored = restored.session;
    session_ = stored && isServedRole(stored->user.role) && current ? stored : std::nullopt;
    startOffline_ =
        session_.has_value() && restored.outcome == SessionRestore::Outcome::unreachable;
    sessionEpoch_ = sessionService_->epoch();
    restoreError_ = failure;
    loading_ = false;
    render();
}

void MacosSessionGate::onLoggedIn(const AppSession& session) {
    session_ = session;
    // The workspaces of other accounts do not stay on a computer someone else signed in on.
    workspaceCache_->removeAllExcept(session.user.id);
    // The sign-in has just stored the session and started its epoch.
    sessionEpoch_ = sessionService_->epoch();
    render();
}

void MacosSessionGate::onSessionUpdated(const AppSession& updated, quint64 epoch) {
    if (epoch != sessionEpoch_ || signingOut_ > 0 || state() != State::signedIn ||
        !isServedRole(updated.user.role)) {
        return;
    }
    session_ = updated;
    render();
}

void MacosSessionGate::onSessionExpired(quint64 endedEpoch) {
    // The end of an earlier session says nothing about the one shown.
    if (endedEpoch != sessionEpoch_) {
        return;
    }
    // The server refused the session: what it showed is not kept.
    if (session_) {
        workspaceCache_->remove(session_->user.id);
    }
    session_.reset();
    render();
}

QCoro::Task<void> MacosSessionGate::logout() {
    // One sign-out at a time: while one runs, the shell's reads of the ending session are
    // refused, and the shell's own sign-out that follows would only revoke the same token
    // again (and could still be on its way when the gate ends).
    if (signingOut_ > 0) {
        co_return;
    }
    QPointer<MacosSessionGate> self(this);
    ++signingOut_;
    try {
        co_await api().logoutCurrentSession();
    } catch (...) {
        if (self) {
            --self->signingOut_;
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    --signingOut_;
    if (session_) {
        workspaceCache_->remove(session_->user.id);
    }
    session_.reset();
    render();
}

MacosShell* MacosSessionGate::shell() const {
    return shell_;
}

bool MacosSessionGate::speaksFor(const MacosShell* shell) const {
    return shell && shell == shell_ && state() == State::signedIn && signingOut_ == 0 &&
           sessionService_->epoch() == sessionEpoch_;
}

QCoro::Task<void> MacosSessionGate::setSession(AppSession changed) {
    QPointer<MacosSessionGate> self(this);
    // A change for a session that has ended (or is ending) is dropped: storing its user would
    // put part of a signed-out session back into the store.
    const QPointer<MacosShell> shell = shell_;
    if (!speaksFor(shell)) {
        co_return;
    }
    co_await sessionService_->updateUser(changed.user);
    if (!self || !self->speaksFor(shell)) {
        co_return;
    }
    session_ = std::move(changed);
    render();
}

void MacosSessionGate::render() {
    const State next = state();
    if (current_ && next == shown_) {
        // Same state: a signed-in shell takes the new session of its account and keeps its
        // own state. A session of another account or role gets a shell of its own below.
        if (next != State::signedIn) {
            emit rendered(next);
            return;
        }
        if (shell_ && sameAccount(shell_->session().user, session_->user)) {
            shell_->setSession(*session_);
            emit rendered(next);
            return;
        }
    }

    QWidget* view = nullptr;
    switch (next) {
    case State::loading:
        view = new SimplePlatformMenu(makeLoadingView());
        break;
    case State::signedOut: {
        auto* login = new MacosLogin(api(), *sessionService_,
                                     [this](const AppSession& session) { onLoggedIn(session); });
        if (!restoreError_.isEmpty()) {
            login->setErrorText(restoreError_);
            restoreError_.clear();
        }
        view = new SimplePlatformMenu(login);
        break;
    }
    case State::signedIn: {
        QPointer<MacosSessionGate> self(this);
        auto handle = std::make_shared<QPointer<MacosShell>>();
        auto* shell = new MacosShell(
            *session_, api(), [self, handle] { return logoutThrough(self, handle); },
            [self, handle](AppSession changed) {
                return adoptThrough(self, handle, std::move(changed));
            });
        *handle = shell;
        shell->state().setWorkspaceCache(workspaceCache_);
        if (startOffline_) {
            shell->state().startOffline();
            startOffline_ = false;
            startedOffline_ = true;
        }
        // The shell brings its own menus; a plain container keeps the lookup uniform.
        view = new QWidget();
        auto* layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shell);
        break;
    }
    }

    QWidget* previous = current_;
    stack_->addWidget(view);
    stack_->setCurrentWidget(view);
    current_ = view;
    shell_ = next == State::signedIn ? view->findChild<MacosShell*>() : nullptr;
    shown_ = next;
    if (previous) {
        // What the old view opened over the window goes with it, at once: no sheet, alert or
        // toast of an ended session stays over the login screen, and an awaiting sheet ends
        // without sending anything.
        ModalOverlay::closeAllOf(previous);
        Toast::removeAllOf(previous);
        stack_->removeWidget(previous);
        previous->deleteLater();
    }
    emit rendered(next);
}
