#pragma once

#include <QString>
#include <QTest>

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

// For a helper that gives something back: runs the QtTest check `check` (QVERIFY, QTRY_VERIFY,
// ...) and, when it failed, returns `result` at once instead of going on with a failed set-up.
#define CHECK_OR_RETURN(check, result)                                                             \
    do {                                                                                           \
        [&] { check; }();                                                                          \
        if (QTest::currentTestFailed()) {                                                          \
            return result;                                                                         \
        }                                                                                          \
    } while (false)
