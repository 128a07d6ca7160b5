#include "platform/desktop_notifier.h"

#import <AppKit/AppKit.h>
#import <UserNotifications/UserNotifications.h>

#include <QMetaObject>
#include <QPointer>

// The notification centre answers on a queue of its own: activated() is emitted on the UI
// thread, and only while the notifier still exists.
@interface KestrelNotificationDelegate : NSObject <UNUserNotificationCenterDelegate> {
@public
    QPointer<DesktopNotifier> notifier;
}
@end

@implementation KestrelNotificationDelegate
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
    didReceiveNotificationResponse:(UNNotificationResponse*)response
             withCompletionHandler:(void (^)(void))completionHandler {
    QPointer<DesktopNotifier> target = notifier;
    QMetaObject::invokeMethod(
        qApp,
        [target] {
            if (target) {
                emit target->activated();
            }
        },
        Qt::QueuedConnection);
    completionHandler();
}
@end

namespace {
KestrelNotificationDelegate* notificationDelegate = nil;
}

DesktopNotifier::DesktopNotifier(QObject* parent) : Notifications(parent) {
    UNUserNotificationCenter* center = [UNUserNotificationCenter currentNotificationCenter];
    if (notificationDelegate == nil) {
        notificationDelegate = [[KestrelNotificationDelegate alloc] init];
        center.delegate = notificationDelegate;
    }
    notificationDelegate->notifier = this;
    [center
        requestAuthorizationWithOptions:(UNAuthorizationOptionAlert | UNAuthorizationOptionSound |
                                         UNAuthorizationOptionBadge)
                      completionHandler:^(BOOL, NSError*){
                      }];
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const QString& title, const QString& body) {
    UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
    content.title = title.toNSString();
    content.body = body.toNSString();
    UNNotificationRequest* request =
        [UNNotificationRequest requestWithIdentifier:[[NSUUID UUID] UUIDString]
                                             content:content
                                             trigger:nil];
    [[UNUserNotificationCenter currentNotificationCenter]
        addNotificationRequest:request
         withCompletionHandler:^(NSError* error) {
           if (error != nil) {
               qDebug("Desktop notifications are not available: %s",
                      error.localizedDescription.UTF8String);
           }
         }];
}

void DesktopNotifier::setBadgeCount(qint64 count) {
    NSApp.dockTile.badgeLabel = count > 0 ? QString::number(count).toNSString() : nil;
}
