#include "macos/login.h"

#include "macos/components.h"

#include <QBoxLayout>

// First cut: the sign-in form arrives with the login screen's own work.
MacosLogin::MacosLogin(ApiService&, SessionService&, LoggedIn, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Login"), 26));
}

MacosLogin::~MacosLogin() = default;

void MacosLogin::setErrorText(const QString& message) {
    layout()->addWidget(new InlineNotice(message, true, this));
}
