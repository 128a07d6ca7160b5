#pragma once

#include "services/session_service.h"

#include <QWidget>

#include <functional>

class ApiService;

// The sign-in screen shown while nobody is signed in (implemented in login.cpp).
class MacosLogin : public QWidget {
    Q_OBJECT
public:
    using LoggedIn = std::function<void(const AppSession&)>;

    MacosLogin(ApiService& api, SessionService& sessionService, LoggedIn onLoggedIn,
               QWidget* parent = nullptr);
    ~MacosLogin() override;

    // Shows a message under the fields as if an attempt had failed (the gate uses it when the
    // stored session could not be restored).
    void setErrorText(const QString& message);
};
