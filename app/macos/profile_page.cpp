#include "macos/profile_page.h"

// First cut: the page and the editor arrive with the profile's own work.
ProfilePage::ProfilePage(const AppUser&, std::function<void()>, QWidget* parent)
    : QWidget(parent) {}

void ProfilePage::setUser(const AppUser&) {}

QCoro::Task<void> runProfileEditor(QWidget*, AppSession, ApiService&,
                                   std::function<QCoro::Task<void>(AppSession)>) {
    co_return;
}
