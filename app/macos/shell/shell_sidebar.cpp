/*
 * Draws the shell's sidebar. A header shows the app name and the user's role, then one checkable
 * row per destination, then a count of unsent grades and the profile block at the bottom. Each
 * `SidebarItem` paints itself: an accent fill when checked, a tint when hovered or pressed, a
 * focus ring, the icon, the elided title and an optional count pill. `ShellSidebar` keeps `items_`
 * and `pages_` in parallel, so a row's index maps to its `PageId`. A click never moves the
 * highlight by itself; the owner decides and then calls `setCurrentIndex`.
 */
#include "macos/shell/shell_sidebar.h"

#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "macos/shell/shell_state.h"
#include "macos/shell/sidebar_profile.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

// Row metrics in pixels and font points; `badgeHeight` also sets the smallest pill width.
constexpr int itemHeight = 34;
constexpr int itemIconSize = 17;
constexpr qreal itemTextSize = 13;
constexpr qreal badgeTextSize = 11;
constexpr int badgeHeight = 18;
constexpr int badgePadding = 6;

// The sidebar sits a shade apart from the canvas of the content, as macOS sidebars do.
QColor sidebarBackground(const QWidget* widget) {
    return isDark(widget) ? QColor::fromRgba(0xFF232325) : QColor::fromRgba(0xFFEBEBEF);
}

} // namespace

// ---- SidebarItem

SidebarItem::SidebarItem(Icon icon, const QString& title, QWidget* parent)
    : TrackedButton(parent), icon_(icon) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    // Exclusivity comes from `ShellSidebar::setCurrentIndex`, not from the button group logic.
    setAutoExclusive(false);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(uiFont(itemTextSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setBadge(qint64 count, const QString& counted) {
    // A negative count is treated as zero. The accessible name reads, for example, "Logbook, 3
    // draf" when given 3 and "draf". Repainting happens only when the shown number changes.
    const qint64 shown = std::max<qint64>(count, 0);
    setAccessibleName(shown > 0 ? text() + QStringLiteral(", ") + QString::number(shown) +
                                      QLatin1Char(' ') + counted
                                : text());
    if (shown != badge_) {
        badge_ = shown;
        update();
    }
}

QSize SidebarItem::sizeHint() const {
    // The height is fixed at 34; the width can shrink to 60, where the title gets elided.
    return {160, itemHeight};
}

QSize SidebarItem::minimumSizeHint() const {
    return {60, itemHeight};
}

void SidebarItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The half-pixel inset keeps the antialiased edges of the rounded rect inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool current = isChecked();
    if (current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent(this));
        painter.drawRoundedRect(area, 7, 7);
    } else if (isHovered() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(textPrimary(this), isDown() ? 0.12 : 0.07));
        painter.drawRoundedRect(area, 7, 7);
    }
    // On the accent the light theme's white reads best; the dark accent is pale, so dark text.
    const QColor onAccent = isDark(this) ? QColor::fromRgba(0xFF101114) : QColor(Qt::white);
    if (showsFocusRing()) {
        // On the selected row the ring is drawn inside it in the text's colour: an accent
        // ring would vanish into the accent fill.
        painter.setPen(current ? QPen(withOpacity(onAccent, 0.9), 1.5)
                               : QPen(withOpacity(accent(this), 0.75), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks with the inset so the ring follows the row's corners: inset 2.5 gives
        // a radius of 5.25, and inset 0.75 keeps 7.
        const qreal inset = current ? 2.5 : 0.75;
        painter.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), 7 - inset + 0.75,
                                7 - inset + 0.75);
    }
    const QColor iconColor = current ? onAccent : accent(this);
    const QColor textColor = current ? onAccent : textPrimary(this);
    // The icon is centred vertically: (34 − 17) / 2 = 8.5.
    const QRectF iconRect(10, (height() - itemIconSize) / 2.0, itemIconSize, itemIconSize);
    paintIcon(painter, icon_, iconRect, iconColor);
    // The text starts at 10 + 17 + 9 = 36 px and keeps an 8 px right margin.
    QRect textRect = rect().adjusted(10 + itemIconSize + 9, 0, -8, 0);
    if (badge_ > 0) {
        // The count in a pill at the right edge, in the row's own colours.
        const QFont badgeFont = uiFont(badgeTextSize, QFont::DemiBold);
        const QString count = QString::number(badge_);
        // The pill is never narrower than it is tall, so a single digit sits in a circle; a count
        // 7 px wide gives 7 + 12 = 19 px.
        const int width = std::max(badgeHeight, QFontMetrics(badgeFont).horizontalAdvance(count) +
                                                    2 * badgePadding);
        const QRectF pill(textRect.right() - width + 1, (height() - badgeHeight) / 2.0, width,
                          badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(current ? withOpacity(onAccent, 0.22)
                                 : withOpacity(textPrimary(this), 0.1));
        painter.drawRoundedRect(pill, badgeHeight / 2.0, badgeHeight / 2.0);
        painter.setFont(badgeFont);
        painter.setPen(current ? onAccent : textSecondary(this));
        painter.drawText(pill, Qt::AlignCenter, count);
        // The title stops 6 px before the pill so the two never overlap.
        textRect.setRight(static_cast<int>(pill.left()) - 6);
    }
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---- ShellSidebar

ShellSidebar::ShellSidebar(const QList<Destination>& destinations, const AppUser& user,
                           std::function<void(int)> onSelect, std::function<void()> onLogout,
                           QWidget* parent)
    : QWidget(parent) {
    setMinimumWidth(minimumSidebarWidth);
    setMaximumWidth(maximumSidebarWidth);
    setAccessibleName(QStringLiteral("Sidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 18, 12, 14);
    layout->setSpacing(0);

    // The application's name above the role of the signed-in user.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(9);
    header->addWidget(new Logo(30), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    names->addWidget(new TitleLabel(QStringLiteral("Kestrel"), 15));
    role_ = new ElidedLabel(UserRoles::label(user.role), uiFont(11), 1, textSecondary);
    names->addWidget(role_);
    header->addLayout(names, 1);
    layout->addLayout(header);
    layout->addSpacing(22);

    for (int index = 0; index < destinations.size(); ++index) {
        const Destination& destination = destinations.at(index);
        auto* item = new SidebarItem(destination.icon, destination.title);
        // `index` is the row's position in `destinations`, which is how `onSelect` maps back to a
        // page.
        connect(item, &QAbstractButton::clicked, this, [this, index, onSelect] {
            // The state decides; the highlight follows it.
            setCurrentIndex(currentIndex());
            if (onSelect) {
                onSelect(index);
            }
        });
        items_.append(item);
        pages_.append(destination.id);
        layout->addWidget(item);
        layout->addSpacing(2);
    }
    layout->addStretch(1);
    // "n menunggu kirim": grades kept while the server could not be reached.
    unsent_ = new ElidedLabel(QString(), uiFont(12), 0, textSecondary);
    unsent_->setContentsMargins(8, 0, 8, 8);
    unsent_->hide();
    layout->addWidget(unsent_);

    profile_ = new SidebarProfile(user, std::move(onLogout));
    layout->addWidget(profile_);
    // The first row starts out selected.
    setCurrentIndex(0);
}

void ShellSidebar::setBadge(PageId id, qint64 count, const QString& counted) {
    // Pages that are not in this role's sidebar silently ignore their badge.
    const qsizetype index = pages_.indexOf(id);
    if (index >= 0) {
        items_.at(index)->setBadge(count, counted);
    }
}

void ShellSidebar::setCurrentIndex(int index) {
    for (int i = 0; i < items_.size(); ++i) {
        // An index out of range leaves every row unchecked, but it is still stored as `current_`.
        items_.at(i)->setChecked(i == index);
    }
    current_ = index;
}

void ShellSidebar::setUser(const AppUser& user) {
    role_->setPlainText(UserRoles::label(user.role));
    profile_->setUser(user);
}

void ShellSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), sidebarBackground(this));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(divider(this), 0.5));
    // A hairline divider on the right edge, set in by a quarter pixel so it is not clipped.
    const qreal x = width() - 0.25;
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void ShellSidebar::setUnsentGrades(qsizetype count) {
    // A count of zero or less hides the label and clears its text and accessible name.
    const QString text = count > 0 ? QStringLiteral("%1 menunggu kirim").arg(count) : QString();
    unsent_->setPlainText(text);
    unsent_->setAccessibleName(text);
    unsent_->setVisible(count > 0);
}
