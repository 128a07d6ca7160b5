#pragma once

#include "services/server_settings.h"
#include "services/session_service.h"
#include "services/workspace_cache.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiService;
class MacosShell;
class WorkspaceCache;
class QStackedLayout;

// The first view inside the root: restores the stored session at start and then shows the
// loading view, the login screen or the workspace shell. Owns the process's one
// SessionService and one ApiService and hands references down.
class MacosSessionGate : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, signedOut, signedIn };

    // `sessionService` defaults to one over the default session store.
    explicit MacosSessionGate(ServerSettings settings,
                              std::unique_ptr<SessionService> sessionService = nullptr,
                              QWidget* parent = nullptr);
    ~MacosSessionGate() override;

    State state() const;
    bool loading() const { return loading_; }
    const std::optional<AppSession>& session() const { return session_; }
    SessionService& sessionService() { return *sessionService_; }
    // Created at its first use, during the start of the gate.
    ApiService& api();
    // The view shown now (loading view, login screen or shell, each inside its menu host).
    QWidget* currentView() const { return current_; }
    // The stored session could not be renewed because the server was not reachable: its shell
    // was shown offline (MacosShellState::offline). Stays true until the next start.
    bool startedOffline() const { return startedOffline_; }
    // The last workspace of each account on this computer.
    WorkspaceCache& workspaceCache() const { return *workspaceCache_; }
    // Why the last restore failed, shown on the login screen; empty when it did not.
    const QString& restoreError() const { return restoreError_; }

    // The shell's sign-out: tells the server, clears the store, shows the login screen. A
    // call while a sign-out runs does nothing.
    QCoro::Task<void> logout();
    // The shell's adoption of a changed session (a profile edit): stores the user and keeps
    // the shell with the new session. Does nothing once the session has ended or while it is
    // being signed out: a change that arrives late never brings an ended session back.
    QCoro::Task<void> setSession(AppSession changed);
    // The shell shown now, or none.
    MacosShell* shell() const;

signals:
    // After every re-render; tests and the root follow it.
    void rendered(MacosSessionGate::State state);

private:
    QCoro::Task<void> restore();
    void onLoggedIn(const AppSession& session);
    // An update of the session shown (same epoch, no sign-out running) replaces it; any other
    // is ignored: a late renewal never brings a signed-out session back, and a sign-in goes
    // only through the login screen.
    void onSessionUpdated(const AppSession& updated, quint64 epoch);
    void onSessionExpired(quint64 endedEpoch);
    void render();
    // Whether `shell` is the one shown now, so that its actions may act on the session: a
    // shell on its way out (its session ended) changes nothing any more.
    bool speaksFor(const MacosShell* shell) const;

    ServerSettings settings_;
    std::unique_ptr<SessionService> sessionService_;
    std::unique_ptr<ApiService> api_;
    bool loading_ = true;
    std::optional<AppSession> session_;
    QString restoreError_;
    // The next shell starts offline (the restore could not reach the server).
    bool startOffline_ = false;
    bool startedOffline_ = false;
    // The last workspace of each account, for a start without the server.
    WorkspaceCache* workspaceCache_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QPointer<QWidget> current_;
    QPointer<MacosShell> shell_;
    // Sign-outs running now.
    int signingOut_ = 0;
    // The session epoch of the session shown: only updates of that session are taken.
    quint64 sessionEpoch_ = 0;
    State shown_ = State::loading;
    QMetaObject::Connection updatedSubscription_;
    QMetaObject::Connection expiredSubscription_;
};
