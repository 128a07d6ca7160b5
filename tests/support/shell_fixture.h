#pragma once

#include "demo_server/demo_server.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_state.h"
#include "macos/style/accessibility_settings.h"
#include "platform/method_channel.h"
#include "services/api_service.h"
#include "support/accessibility_host.h"
#include "support/session_fixture.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// The API paths the shell loads from.
const QString summaryPath = TestServer::apiPath(QStringLiteral("mobile/admin/summary/"));
const QString logbooksPath = TestServer::apiPath(QStringLiteral("logbook/assigned/"));
const QString mentorParticipantsPath =
    TestServer::apiPath(QStringLiteral("mobile/mentor/participants/"));
const QString companionPath = TestServer::apiPath(QStringLiteral("mobile/guru/participants/"));
const QString mentorsPath = TestServer::apiPath(QStringLiteral("mentors/"));
const QString refreshTokenPath = TestServer::apiPath(QStringLiteral("auth/refresh/"));

// Replies of the monitoring server with a few fixed records: two participants (Budi Santoso
// of "SMK Negeri 1", Siti Aminah of "SMA Harapan"), two logbooks and two mentors.
Json participant(const char* name, const char* school, const char* major);
Json logbook(int id, const char* title, const char* participantName, const char* status);
Json mentor(const char* name, const char* division, const char* position);
Json trend();
// {"success": true, "data": data}
QByteArray replyBody(const Json& data);
QByteArray participantsBody();
// The two logbooks, and more up to `count`.
QByteArray logbooksBody(int count = 2);
QByteArray mentorsBody();
QByteArray summaryBody(int participants = 42);

QStringList namesOf(const QList<WindowsParticipant>& list);
QStringList titlesOf(const QList<WindowsLogbook>& list);
QStringList namesOf(const QList<InternshipMentor>& list);
// The paths of `requests`, sorted.
QStringList pathsOf(const QList<RecordedRequest>& requests);

// The workspace shell in a window of its own, inside an accessibility scope, against a real
// TLS server on 127.0.0.1: the scripted test server for exact, failing and slow replies, the
// demo server for real data. The sign-out it is given counts its calls, takes a moment and
// fails when told to. A test class derives from it and calls setUp() and tearDown() from its
// init() and cleanup().
class ShellFixture {
protected:
    void setUp();
    void tearDown();

    // A session of `role` stored the way a sign-in stores it (access token "akses-1").
    AppSession storeSession(UserRole role);
    // A session of the demo server's account of `role`, signed in for real.
    AppSession signIn(const QString& role);
    void makeApi(const ServerSettings& settings, HttpTimeouts timeouts = {});
    // The shell in its window; shown unless told not to (showing starts the first load).
    MacosShell* makeShell(const AppSession& session, bool show = true, int width = 1000);
    void activate();
    // A mentor's shell against the scripted test server with the fixed records, its first
    // load ended; false (after the failed check has been recorded) when it did not come up.
    bool showLoadedMentorShell();
    // A mentor's shell against the demo server, signed in for real, 1100 wide, its first load
    // ended and its window active; false (after the failed check) when it did not come up.
    bool showDemoMentorShell();
    // Shows `sheet` in `sheetWindow` (made 1100 × 820 when there is none) and runs it; the
    // sheet's result goes to `result`, when given, once it closes.
    void runSheet(ReviewSheet* sheet, std::shared_ptr<std::optional<bool>> result = {});
    // Closes the sheet's window, then lets its run go.
    void closeSheet();
    // The three mentor calls answer the fixed records after `delay`.
    void scriptMentor(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Reads the host's accessibility flags again, after a test changed them.
    void applyAccessibility();
    MacosShellState& state() { return shell->state(); }

    // The application data folder of this test (drafts, the feedback bank, what was seen):
    // nothing of one test reaches the next, nor the user's own folder.
    std::unique_ptr<QTemporaryDir> dataHome;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<DemoServer> demo;
    std::unique_ptr<TemporarySessionStore> store;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<AccessibilityHost> host;
    std::unique_ptr<MacosAccessibilitySettings> settings;
    std::unique_ptr<MacosAccessibilityScope> window;
    QPointer<MacosShell> shell;
    // A sheet in a window of its own, and its run.
    std::unique_ptr<MacosAccessibilityScope> sheetWindow;
    std::optional<QCoro::Task<void>> running;
    int logouts = 0;
    bool logoutFinished = false;
    bool logoutFails = false;
};
