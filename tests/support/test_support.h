#pragma once

#include <QString>

// Where the sources and the build live, for tests that need a program or an asset.
inline QString sourceDir() {
    return QStringLiteral(KESTREL_SOURCE_DIR);
}
inline QString binaryDir() {
    return QStringLiteral(KESTREL_BINARY_DIR);
}

// Delivers every event posted so far: the session store's announcements and the queued
// calls of the code under test. After it, whatever was announced has been heard.
void deliverPostedEvents();
