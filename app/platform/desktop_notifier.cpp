/*
 * Shows desktop notifications and a launcher badge through the freedesktop Notifications service
 * on the session bus, on systems other than macOS. The first notify asks the service for its
 * capabilities and queues messages until the answer sets bodyMarkup_; after that notify goes
 * straight to send. send escapes the body when the service reads markup, calls Notify
 * asynchronously and records the returned id in shown_. A click on a recorded notification emits
 * activated, and a close removes its id. Failures are logged once through unavailable.
 */
#include "platform/desktop_notifier.h"

#ifndef Q_OS_MACOS

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QVariantMap>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");
// The desktop entry's name without ".desktop", which is also the icon's name.
const QString desktopEntry = QStringLiteral(KESTREL_APP_ID);

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : Notifications(parent), bus_(bus) {
    if (bus_.isConnected()) {
        // The signals are subscribed only on a connected bus; without one, notify reports
        // unavailable and no signal arrives.
        bus_.connect(notificationsService, notificationsPath, notificationsInterface,
                     QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
        bus_.connect(notificationsService, notificationsPath, notificationsInterface,
                     QStringLiteral("NotificationClosed"), this,
                     SLOT(notificationClosed(uint, uint)));
    }
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const QString& title, const QString& body) {
    if (!bus_.isConnected()) {
        unavailable(QStringLiteral("no session bus"));
        return;
    }
    // bodyMarkup_ has no value until the capabilities answer comes; queued messages are sent later
    // in their arrival order.
    if (!bodyMarkup_) {
        waiting_.append({title, body});
        askCapabilities();
        return;
    }
    send(title, body);
}

void DesktopNotifier::askCapabilities() {
    // Several notify calls before the answer send only one GetCapabilities; each of them only
    // queues.
    if (askingCapabilities_) {
        return;
    }
    askingCapabilities_ = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                       notificationsInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                // A service that does not answer is asked nothing more: its body is plain.
                bodyMarkup_ =
                    !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
                askingCapabilities_ = false;
                // Taking the list out leaves waiting_ empty before sending.
                const QList<std::pair<QString, QString>> waiting = std::exchange(waiting_, {});
                for (const auto& [title, body] : waiting) {
                    send(title, body);
                }
            });
}

void DesktopNotifier::send(const QString& title, const QString& body) {
    QString shownBody = body;
    // send is called only once bodyMarkup_ has a value: from notify after its check, or from the
    // capabilities handler after setting it.
    if (*bodyMarkup_) {
        // The service reads the body as markup: "&", "<" and ">" are shown, not read.
        shownBody.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        shownBody.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        shownBody.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        notificationsService, notificationsPath, notificationsInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    // "default" is the action of a click on the notification itself.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Buka")};
    // The Notify arguments in order: application name, replaced id 0 for a new notification, icon,
    // summary, body, actions, hints, and a timeout of -1 for the service's default.
    call << QStringLiteral("Kestrel") << uint(0) << desktopEntry << title << shownBody << actions
         << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    unavailable(reply.error().message());
                    return;
                }
                // The signals come for every application's notifications; only ids recorded here
                // lead to activated.
                shown_.insert(reply.value());
            });
}

void DesktopNotifier::setBadgeCount(qint64 count) {
    // An unchanged count sends no signal; with no bus the stored count stays as it was, so a later
    // call with the same count is tried again.
    if (count == badgeCount_ || !bus_.isConnected()) {
        return;
    }
    badgeCount_ = count;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/id/kestrel/desktop/launcher"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), count);
    // A count of 0 or less hides the badge.
    properties.insert(QStringLiteral("count-visible"), count > 0);
    signal << QStringLiteral("application://") + desktopEntry + QStringLiteral(".desktop")
           << properties;
    bus_.send(signal);
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    if (shown_.contains(id) && action == QLatin1String("default")) {
        emit activated();
    }
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    // shown_ holds only notifications still open.
    shown_.remove(id);
}

void DesktopNotifier::unavailable(const QString& why) {
    // Only the first reason per notifier is logged; later failures are silent.
    if (!toldUnavailable_) {
        toldUnavailable_ = true;
        qDebug("Desktop notifications are not available: %s", qUtf8Printable(why));
    }
}

#endif
