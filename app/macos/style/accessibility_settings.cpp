/*
 * Reads the host's reduce-transparency and reduce-motion flags over a method channel, and lets
 * widgets reach the settings through the nearest enclosing scope widget. refresh asks the host
 * once, treats a missing handler or a platform error as no answer, and emits changed only when a
 * flag flips. of walks up the parent chain. motionReduced adds the platform-wide animation switch
 * to the scope's flag.
 */
#include "macos/style/accessibility_settings.h"

#include "platform/accessibility_channel.h"
#include "platform/accessibility_settings_reader.h"

#include <QPointer>
#include <QVariantMap>

namespace {

// True only for a boolean true; a number, a text or an absent entry reads as false.
bool booleanEntry(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    // Checking the type first matters because QVariant::toBool would also turn a number 1 or the
    // text "true" into true.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

MacosAccessibilitySettings::MacosAccessibilitySettings(QObject* parent)
    : MacosAccessibilitySettings(MethodChannelRegistry::shared(), parent) {}

MacosAccessibilitySettings::MacosAccessibilitySettings(MethodChannelRegistry& registry,
                                                       QObject* parent)
    : QObject(parent), registry_(&registry) {}

QCoro::Task<> MacosAccessibilitySettings::refresh() {
    // The object may be destroyed while the coroutine is suspended, and the QPointer lets the code
    // notice that after resuming.
    QPointer<MacosAccessibilitySettings> self(this);
    const MethodChannel channel(accessibilityChannelName(), *registry_);
    QVariant reply;
    try {
        reply = co_await channel.invokeMethod(accessibilityGetSettingsMethod());
    } catch (const MissingPluginError&) {
        co_return;
    } catch (const PlatformError&) {
        co_return;
    }
    // The object is known to be alive only before the await, so the check comes after it and
    // before any member is touched.
    if (!self) {
        co_return;
    }
    // A reply that isn't a map reads as empty, and so clears both flags. This differs from an
    // error, which keeps them. For example, with both flags false, a reply whose reduce-motion
    // entry is a boolean true sets only reduceMotion_ and emits once.
    const QVariantMap map =
        reply.typeId() == QMetaType::QVariantMap ? reply.toMap() : QVariantMap();
    const bool transparency = booleanEntry(map, reduceTransparencyKey());
    const bool motion = booleanEntry(map, reduceMotionKey());
    if (transparency == reduceTransparency_ && motion == reduceMotion_) {
        co_return;
    }
    reduceTransparency_ = transparency;
    reduceMotion_ = motion;
    // Both fields are stored before the signal, so a listener sees the new pair together.
    emit changed();
}

MacosAccessibilityScope::MacosAccessibilityScope(MacosAccessibilitySettings* settings,
                                                 QWidget* parent)
    : QWidget(parent), settings_(settings) {
    Q_ASSERT(settings);
}

MacosAccessibilitySettings& MacosAccessibilityScope::of(const QWidget* widget) {
    // The walk starts at the widget itself. A scope with null settings is skipped and the search
    // goes on upward.
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (const auto* scope = qobject_cast<const MacosAccessibilityScope*>(current)) {
            if (scope->settings_) {
                return *scope->settings_;
            }
        }
    }
    Q_ASSERT_X(false, "MacosAccessibilityScope::of", "no accessibility scope encloses the widget");
    // Release builds go on with the settings of a system that asked for nothing.
    static MacosAccessibilitySettings* fallback = new MacosAccessibilitySettings();
    return *fallback;
}

bool motionReduced(const QWidget* widget) {
    return MacosAccessibilityScope::of(widget).reduceMotion() || platformAnimationsDisabled();
}
