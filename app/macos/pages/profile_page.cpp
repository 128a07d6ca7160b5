#include "macos/pages/profile_page.h"

#include "macos/components/components.h"
#include "macos/overlays/photo_viewer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal avatarRadius = 48;

QString valueOrDash(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("-");
}

// The profile's avatar: opens the photo viewer when the user has a photo address (an empty
// address too: the viewer then tells that it cannot load it).
class ProfileAvatar : public NetworkAvatar {
public:
    ProfileAvatar(const AppUser& user, QWidget* parent)
        : NetworkAvatar(user.name, user.profilePhoto, avatarRadius, parent) {
        refreshAffordance();
    }

    void setUser(const AppUser& user) {
        setName(user.name);
        setPhotoUrl(user.profilePhoto);
        refreshAffordance();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton && photoUrl().has_value();
        event->setAccepted(pressed_);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click) {
            openPhoto();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (photoUrl() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter)) {
            openPhoto();
            return;
        }
        NetworkAvatar::keyPressEvent(event);
    }

private:
    void refreshAffordance() {
        if (photoUrl()) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::TabFocus);
        } else {
            unsetCursor();
            setFocusPolicy(Qt::NoFocus);
        }
    }
    void openPhoto() {
        if (const auto url = photoUrl()) {
            showNetworkPhoto(this, *url);
        }
    }

    bool pressed_ = false;
};

} // namespace

// ---- Rows

QList<std::pair<QString, QString>> profileFieldRows(const AppUser& user) {
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Nama"), user.name},
        {QStringLiteral("Email"), user.email},
        {QStringLiteral("Peran"), UserRoles::label(user.role)},
        {QStringLiteral("Nomor HP"), valueOrDash(user.phoneNumber)},
    };
    if (user.role == UserRole::mentor) {
        rows.append({QStringLiteral("NIP"), valueOrDash(user.mentorNip)});
        rows.append({QStringLiteral("Bidang"), valueOrDash(user.mentorDivision)});
        rows.append({QStringLiteral("Jabatan"), valueOrDash(user.mentorPosition)});
    } else if (user.role == UserRole::guruPendamping) {
        rows.append({QStringLiteral("Asal sekolah / kampus"), valueOrDash(user.schoolOrigin)});
    }
    return rows;
}

// ---- ProfilePage

ProfilePage::ProfilePage(const AppUser& user, std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent), user_(user), onEdit_(std::move(onEdit)) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(22);
    avatar_ = new ProfileAvatar(user_, content);
    row->addWidget(avatar_, 0, Qt::AlignTop);

    fieldColumn_ = new QVBoxLayout;
    fieldColumn_->setContentsMargins(0, 4, 0, 0);
    fieldColumn_->setSpacing(0);
    editButton_ = new AccentButton(QStringLiteral("Edit profil"));
    connect(editButton_, &QPushButton::clicked, this, [this] {
        if (onEdit_) {
            onEdit_();
        }
    });
    fieldColumn_->addSpacing(4);
    fieldColumn_->addWidget(editButton_, 0, Qt::AlignLeft);
    row->addLayout(fieldColumn_, 1);
    showFields();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionCard(QStringLiteral("Profil akun"), content));
    layout->addStretch(1);
}

void ProfilePage::setUser(const AppUser& user) {
    if (user == user_) {
        return;
    }
    user_ = user;
    static_cast<ProfileAvatar*>(avatar_)->setUser(user_);
    showFields();
}

void ProfilePage::showFields() {
    qDeleteAll(fields_);
    fields_.clear();
    int index = 0;
    for (const auto& [label, value] : profileFieldRows(user_)) {
        auto* field = new ProfileField(label, value);
        fieldColumn_->insertWidget(index++, field);
        fields_.append(field);
    }
}
