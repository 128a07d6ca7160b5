/*
 * A minimal MacosShell: a column holding one "Dashboard" title, plus the session it was built
 * with, which setSession replaces and session() returns.
 */
#include "macos/shell.h"

#include "macos/components.h"

#include <QBoxLayout>

// First cut: the workspace arrives with the shell's own work.
MacosShell::MacosShell(AppSession session, ApiService&, Logout, SessionChanged, QWidget* parent)
    : QWidget(parent), session_(std::move(session)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Dashboard"), 26));
}

MacosShell::~MacosShell() = default;

void MacosShell::setSession(const AppSession& session) {
    session_ = session;
}

const AppSession& MacosShell::session() const {
    return session_;
}
