/*
 * Lays out the signed-in user's profile as an avatar beside a column of label and value fields,
 * followed by the edit button, all inside one section card. profileFieldRows decides which rows a
 * role gets, and showFields turns them into field widgets. It rebuilds those widgets at the top of
 * the column, so setUser can refresh them in place while the avatar and button are kept.
 */
#include "macos/pages/profile_page.h"

#include "macos/common/text_format.h"
#include "macos/components/avatar.h"
#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Passed to PhotoAvatar as its radius.
constexpr qreal avatarRadius = 48;

} // namespace

// ---- Rows

QList<std::pair<QString, QString>> profileFieldRows(const AppUser& user) {
    // Every role starts with these four rows.
    QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Nama"), user.name},
        {QStringLiteral("Email"), user.email},
        {QStringLiteral("Peran"), UserRoles::label(user.role)},
        {QStringLiteral("Nomor HP"), orDash(user.phoneNumber)},
    };
    // A mentor ends with seven rows, an accompanying teacher with five, any other role with four.
    if (user.role == UserRole::mentor) {
        rows.append({QStringLiteral("NIP"), orDash(user.mentorNip)});
        rows.append({QStringLiteral("Bidang"), orDash(user.mentorDivision)});
        rows.append({QStringLiteral("Jabatan"), orDash(user.mentorPosition)});
    } else if (user.role == UserRole::guruPendamping) {
        rows.append({QStringLiteral("Asal sekolah / kampus"), orDash(user.schoolOrigin)});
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
    avatar_ = new PhotoAvatar(user_.name, user_.profilePhoto, avatarRadius, content);
    row->addWidget(avatar_, 0, Qt::AlignTop);

    fieldColumn_ = new QVBoxLayout;
    fieldColumn_->setContentsMargins(0, 4, 0, 0);
    fieldColumn_->setSpacing(0);
    editButton_ = new AccentButton(QStringLiteral("Edit profil"));
    // An empty onEdit callback makes the button do nothing.
    connect(editButton_, &QPushButton::clicked, this, [this] {
        if (onEdit_) {
            onEdit_();
        }
    });
    // Spacing and button are added before showFields, so the fields inserted later land above
    // them.
    fieldColumn_->addSpacing(4);
    fieldColumn_->addWidget(editButton_, 0, Qt::AlignLeft);
    row->addLayout(fieldColumn_, 1);
    // The first fill of the field rows; setUser repeats it for a changed user.
    showFields();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionCard(QStringLiteral("Profil akun"), content));
    layout->addStretch(1);
}

void ProfilePage::setUser(const AppUser& user) {
    // An equal user keeps the avatar and the existing field widgets.
    if (user == user_) {
        return;
    }
    user_ = user;
    avatar_->setPerson(user_.name, user_.profilePhoto);
    showFields();
}

void ProfilePage::showFields() {
    // Deleting the old field widgets also takes them out of the column layout.
    qDeleteAll(fields_);
    fields_.clear();
    int index = 0;
    for (const auto& [label, value] : profileFieldRows(user_)) {
        auto* field = new ProfileField(label, value);
        // Inserting at a rising index keeps the rows in order above the button: a mentor's seven
        // fields take places 0 to 6, the spacing 7 and the button 8.
        fieldColumn_->insertWidget(index++, field);
        fields_.append(field);
    }
}
