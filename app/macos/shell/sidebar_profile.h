#pragma once

#include "models/app_user.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class IconButton;
class NetworkAvatar;

// The signed-in user at the foot of the sidebar: avatar (radius 17), name (12 semi-bold, at
// most 2 lines) above the e-mail (10, textSecondary, 1 line), and the sign-out button
// ("Keluar") at the right.
class SidebarProfile : public QWidget {
    Q_OBJECT

public:
    SidebarProfile(const AppUser& user, std::function<void()> onLogout, QWidget* parent = nullptr);

    void setUser(const AppUser& user);
    NetworkAvatar* avatar() const { return avatar_; }
    ElidedLabel* nameLabel() const { return name_; }
    IconButton* signOutButton() const { return signOut_; }

private:
    NetworkAvatar* avatar_;
    ElidedLabel* name_;
    ElidedLabel* email_;
    IconButton* signOut_;
};
