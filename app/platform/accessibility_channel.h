#pragma once

#include <QString>

// The channel through which the library reads the system's accessibility display settings
// from the host. Host and library must use this exact name: the application's
// reverse-domain identifier followed by "/accessibility".
inline QString accessibilityChannelName() {
    return QStringLiteral(KESTREL_APP_ID "/accessibility");
}

// The one method of the channel. It takes no arguments and answers a map with exactly the
// two boolean entries below.
inline QString accessibilityGetSettingsMethod() {
    return QStringLiteral("getSettings");
}
inline QString reduceTransparencyKey() {
    return QStringLiteral("reduceTransparency");
}
inline QString reduceMotionKey() {
    return QStringLiteral("reduceMotion");
}
