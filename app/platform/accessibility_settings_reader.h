#pragma once

#include "platform/method_channel.h"

#include <QString>
#include <QVariant>

// The system's display settings to reduce transparency and to reduce motion.
struct SystemAccessibilitySettings {
    bool reduceTransparency = false;
    bool reduceMotion = false;
};

// Reads both settings now, without caching. The environment variables
// KESTREL_REDUCE_MOTION and KESTREL_REDUCE_TRANSPARENCY ("1"/"true" or "0"/"false") take
// precedence, for tests and for users of desktops that offer no such setting. Otherwise macOS
// answers from NSWorkspace; other systems from the desktop's own configuration files where
// they say something, else false. Never blocks on a bus or a subprocess.
SystemAccessibilitySettings readSystemAccessibilitySettings();

// What the desktop itself says, without the environment overrides; implemented once per
// platform (NSWorkspace on macOS).
SystemAccessibilitySettings readDesktopAccessibilitySettings();

// True when the platform asks applications not to animate (the reduce-motion setting above,
// or a desktop setting that turns animations off).
bool platformAnimationsDisabled();

// The host's handler for the accessibility channel: "getSettings" answers the map
// {"reduceTransparency": bool, "reduceMotion": bool} read at each call, whatever the
// arguments; every other method name (compared case-sensitively) is not implemented.
MethodResult answerAccessibilityCall(const QString& method, const QVariant& arguments);

// Installs answerAccessibilityCall on the accessibility channel of the registry.
void installAccessibilityChannelHandler(
    MethodChannelRegistry& registry = MethodChannelRegistry::shared());
