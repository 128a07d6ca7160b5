#pragma once

#include "platform/output_module.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

#ifndef Q_OS_MACOS
#include <QDBusConnection>
#endif

// What the desktop offers an application that works in the background: notifications that
// bring the window back when activated, and a count on the application's icon. On Linux both
// go over the session bus (org.freedesktop.Notifications, and the launcher-entry signal that
// KDE's and GNOME's docks read); on macOS through the notification centre and the Dock tile.
// Where the desktop has neither, nothing fails: a notification is dropped with one debug line.
// Part of the output module: the shell makes one through OutputModule::makeNotifications.
class DesktopNotifier : public Notifications {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);
#ifndef Q_OS_MACOS
    // On the given bus instead of the session's (tests run a bus of their own).
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
#endif
    ~DesktopNotifier() override;

    // The texts are shown as they are: where the desktop's notification service reads markup
    // in the body, the body is escaped for it (its capabilities are asked once, before the
    // first notification).
    void notify(const QString& title, const QString& body) override;
    void setBadgeCount(qint64 count) override;

#ifndef Q_OS_MACOS
private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    void unavailable(const QString& why);
    // Asks the service what it can do, then shows what waited for the answer.
    void askCapabilities();
    void send(const QString& title, const QString& body);

    QDBusConnection bus_;
    // Whether the service renders markup in the body; unknown until it answered.
    std::optional<bool> bodyMarkup_;
    bool askingCapabilities_ = false;
    // The notifications that wait for the service's capabilities.
    QList<std::pair<QString, QString>> waiting_;
    // The notifications this notifier showed that are still on screen.
    QSet<uint> shown_;
    bool toldUnavailable_ = false;
    qint64 badgeCount_ = -1;
#endif
};
