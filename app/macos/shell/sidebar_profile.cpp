/*
 * Builds the row for the signed-in user: an avatar, a column of name and e-mail labels, and a
 * sign-out button that runs the given callback. setUser refills the same widgets in place when the
 * user changes.
 */
#include "macos/shell/sidebar_profile.h"

#include "macos/components/components.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// ---- SidebarProfile

SidebarProfile::SidebarProfile(const AppUser& user, std::function<void()> onLogout, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    avatar_ = new NetworkAvatar(user.name, user.profilePhoto, 17);
    name_ = new ElidedLabel(user.name, uiFont(12, QFont::DemiBold), 2, textPrimary);
    email_ = new ElidedLabel(user.email, uiFont(10), 1, textSecondary);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    // The stretches above and below the labels centre the text column vertically.
    texts->addStretch(1);
    texts->addWidget(name_);
    texts->addWidget(email_);
    texts->addStretch(1);
    signOut_ = new IconButton(Icon::signOut, QStringLiteral("Keluar"), std::move(onLogout));
    signOut_->setToolTip(QStringLiteral("Keluar"));
    layout->addWidget(avatar_, 0, Qt::AlignVCenter);
    // Stretch factor 1 hands the row's spare width to the text column, so long names and e-mails
    // are elided rather than widening the sidebar.
    layout->addLayout(texts, 1);
    layout->addWidget(signOut_, 0, Qt::AlignVCenter);
}

void SidebarProfile::setUser(const AppUser& user) {
    avatar_->setName(user.name);
    avatar_->setPhotoUrl(user.profilePhoto);
    name_->setPlainText(user.name);
    email_->setPlainText(user.email);
    // New text can change a label's size hint, so the layout is told to ask again.
    name_->updateGeometry();
    email_->updateGeometry();
}
