#pragma once

#include "services/session_service.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class ApiService;

// The workspace of a signed-in staff user (implemented in shell.cpp): sidebar, toolbar,
// pages, menus and the data of the role.
class MacosShell : public QWidget {
    Q_OBJECT
public:
    using Logout = std::function<QCoro::Task<void>()>;
    using SessionChanged = std::function<QCoro::Task<void>(AppSession)>;

    MacosShell(AppSession session, ApiService& api, Logout onLogout,
               SessionChanged onSessionChanged, QWidget* parent = nullptr);
    ~MacosShell() override;

    // A new session for the same shell (renewed tokens, an edited profile): the page, the
    // search text and the loaded data stay.
    void setSession(const AppSession& session);
    const AppSession& session() const;

private:
    AppSession session_;
};
