#pragma once

#include "models/app_user.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class PhotoAvatar;
class ProfileField;
class QPushButton;
class QVBoxLayout;

// The rows of the profile page for a user, as (label, value), in order: name, e-mail, role
// and phone for everyone, then NIP, field and position for a mentor, or the school or campus
// for an accompanying teacher. An absent value reads "-".
QList<std::pair<QString, QString>> profileFieldRows(const AppUser& user);

// The page "Profil": the signed-in user's own account in a card "Profil akun" (the avatar,
// which opens the photo viewer when the user has a photo address, and the fields of the
// role) and the button "Edit profil".
class ProfilePage : public QWidget {
    Q_OBJECT
public:
    ProfilePage(const AppUser& user, std::function<void()> onEdit, QWidget* parent = nullptr);
    // The user of a changed session, shown in place.
    void setUser(const AppUser& user);

    const AppUser& user() const { return user_; }
    PhotoAvatar* avatar() const { return avatar_; }
    QPushButton* editButton() const { return editButton_; }
    const QList<ProfileField*>& fields() const { return fields_; }

private:
    void showFields();

    AppUser user_;
    std::function<void()> onEdit_;
    PhotoAvatar* avatar_ = nullptr;
    QVBoxLayout* fieldColumn_ = nullptr;
    QList<ProfileField*> fields_;
    QPushButton* editButton_ = nullptr;
};
