#pragma once

#include "services/session_service.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class ApiService;

// The page "Profil": the signed-in user's own account and the button "Edit profil".
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    ProfilePage(const AppUser& user, std::function<void()> onEdit, QWidget* parent = nullptr);
    // The user of a changed session, shown in place.
    void setUser(const AppUser& user);
};

// The shell's `editProfile`: opens the profile editor over `context` for the session's user;
// a saved change goes to the server, is merged into the user and handed to
// `onSessionChanged`. Completes when the editor has closed.
QCoro::Task<void> runProfileEditor(QWidget* context, AppSession session, ApiService& api,
                                   std::function<QCoro::Task<void>(AppSession)> onSessionChanged);
