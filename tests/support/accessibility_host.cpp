/*
 * Answers the accessibility channel for tests by registering a handler on `registry` that counts
 * calls and answers the get-settings method with an error, a set reply, or the two flags.
 */
#include "support/accessibility_host.h"

#include "platform/accessibility_channel.h"

#include <QVariantMap>

AccessibilityHost::AccessibilityHost() {
    registry.setHandler(accessibilityChannelName(), [this](const QString& method, const QVariant&) {
        // Counted before the method check, so calls to unknown methods are counted too.
        ++calls;
        if (method != accessibilityGetSettingsMethod()) {
            return MethodResult::notImplemented();
        }
        // A set error wins over a set reply, and a set reply wins over the flags.
        if (answerError) {
            return MethodResult::error(QStringLiteral("unavailable"));
        }
        if (reply) {
            return MethodResult::success(*reply);
        }
        QVariantMap flags;
        flags.insert(reduceMotionKey(), reduceMotion);
        flags.insert(reduceTransparencyKey(), reduceTransparency);
        return MethodResult::success(flags);
    });
}
