#pragma once

#include "macos/components/buttons.h"
#include "macos/shell/shell_pages.h"
#include "macos/shell/sidebar_profile.h"
#include "macos/style/icons.h"
#include "models/app_user.h"

#include <QList>
#include <QWidget>

#include <functional>

class ElidedLabel;

struct Destination;

// One page in the sidebar: a 17-point icon and the title; the current page is highlighted.
// A count of what waits on the page shows as a small pill at the right edge, hidden at zero.
// To assistive technology it is a checkable button named by its title (and the count).
class SidebarItem : public TrackedButton<QAbstractButton> {
    Q_OBJECT
public:
    SidebarItem(Icon icon, const QString& title, QWidget* parent = nullptr);

    Icon icon() const { return icon_; }
    QString title() const { return text(); }
    // The pill's count and what it counts ("belum dinilai"), which the accessible name reads
    // after the title: "Review Logbook, 3 belum dinilai".
    void setBadge(qint64 count, const QString& counted);
    qint64 badge() const { return badge_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon icon_;
    qint64 badge_ = 0;
};

// The shell's sidebar: the logo and "Kestrel" above the role's label, one item per page, and
// the signed-in user with the sign-out button at the foot.
class ShellSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumSidebarWidth = 210;
    static constexpr int maximumSidebarWidth = 280;
    static constexpr int startWidth = 238;

    ShellSidebar(const QList<Destination>& destinations, const AppUser& user,
                 std::function<void(int)> onSelect, std::function<void()> onLogout,
                 QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const { return current_; }
    void setUser(const AppUser& user);
    // The pill of the page `id`'s item (see SidebarItem::setBadge); pages without an item
    // are ignored.
    void setBadge(PageId id, qint64 count, const QString& counted);
    // "n menunggu kirim" above the user, while grades wait in the outbox; hidden at none.
    void setUnsentGrades(qsizetype count);
    ElidedLabel* unsentLabel() const { return unsent_; }

    const QList<SidebarItem*>& items() const { return items_; }
    SidebarProfile* profile() const { return profile_; }
    ElidedLabel* roleLabel() const { return role_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<SidebarItem*> items_;
    QList<PageId> pages_;
    int current_ = 0;
    ElidedLabel* role_;
    SidebarProfile* profile_;
    ElidedLabel* unsent_;
};
