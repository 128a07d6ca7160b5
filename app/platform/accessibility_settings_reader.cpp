#include "platform/accessibility_settings_reader.h"

#include "platform/accessibility_channel.h"

#include <QSettings>
#include <QStandardPaths>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace {

// "1"/"true"/"yes"/"on" or "0"/"false"/"no"/"off"; anything else says nothing.
std::optional<bool> readFlagText(QString text) {
    text = text.trimmed().toLower();
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"on") {
        return true;
    }
    if (text == u"0" || text == u"false" || text == u"no" || text == u"off") {
        return false;
    }
    return std::nullopt;
}

std::optional<bool> environmentFlag(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return readFlagText(qEnvironmentVariable(name));
}

#ifndef Q_OS_DARWIN
// A value of an INI-style desktop configuration file below the user's configuration folder.
QVariant desktopConfigValue(const QString& file, const QString& key) {
    const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, file,
                                                QStandardPaths::LocateFile);
    if (path.isEmpty()) {
        return {};
    }
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(key);
}

// GTK desktops write their animation switch to settings.ini, KDE a duration factor of 0 to
// kdeglobals. These are plain files: reading them needs no session bus and cannot hang.
bool desktopDisablesAnimations() {
    for (const QString& file :
         {QStringLiteral("gtk-4.0/settings.ini"), QStringLiteral("gtk-3.0/settings.ini")}) {
        const QVariant value =
            desktopConfigValue(file, QStringLiteral("Settings/gtk-enable-animations"));
        if (value.isValid()) {
            if (const auto enabled = readFlagText(value.toString())) {
                return !*enabled;
            }
        }
    }
    const QVariant factor = desktopConfigValue(QStringLiteral("kdeglobals"),
                                               QStringLiteral("KDE/AnimationDurationFactor"));
    if (factor.isValid()) {
        bool ok = false;
        const double value = factor.toString().toDouble(&ok);
        return ok && value <= 0.0;
    }
    return false;
}
#endif

} // namespace

#ifndef Q_OS_DARWIN
SystemAccessibilitySettings readDesktopAccessibilitySettings() {
    SystemAccessibilitySettings settings;
    settings.reduceMotion = desktopDisablesAnimations();
    // No desktop of this platform offers a setting to reduce transparency that a plain file
    // shows; the environment override below is the way to ask for it.
    settings.reduceTransparency = false;
    return settings;
}
#endif

SystemAccessibilitySettings readSystemAccessibilitySettings() {
    SystemAccessibilitySettings settings = readDesktopAccessibilitySettings();
    if (const auto motion = environmentFlag("KESTREL_REDUCE_MOTION")) {
        settings.reduceMotion = *motion;
    }
    if (const auto transparency = environmentFlag("KESTREL_REDUCE_TRANSPARENCY")) {
        settings.reduceTransparency = *transparency;
    }
    return settings;
}

bool platformAnimationsDisabled() {
    if (const auto motion = environmentFlag("KESTREL_REDUCE_MOTION")) {
        return *motion;
    }
#ifdef Q_OS_DARWIN
    return readDesktopAccessibilitySettings().reduceMotion;
#else
    // Asked on every hover change: read the desktop's files once per run.
    static const bool disabled = desktopDisablesAnimations();
    return disabled;
#endif
}

MethodResult answerAccessibilityCall(const QString& method, const QVariant& arguments) {
    Q_UNUSED(arguments);
    if (method != accessibilityGetSettingsMethod()) {
        return MethodResult::notImplemented();
    }
    const SystemAccessibilitySettings settings = readSystemAccessibilitySettings();
    QVariantMap reply;
    reply.insert(reduceTransparencyKey(), settings.reduceTransparency);
    reply.insert(reduceMotionKey(), settings.reduceMotion);
    return MethodResult::success(reply);
}

void installAccessibilityChannelHandler(MethodChannelRegistry& registry) {
    registry.setHandler(accessibilityChannelName(), &answerAccessibilityCall);
}
