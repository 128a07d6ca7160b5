/*
 * Builds the fixed server replies, the list helpers and the ShellFixture steps that stand a
 * workspace shell up against a test server and take it down again. setUp creates the data folder,
 * the session store and service, and the accessibility settings. makeApi and makeShell then build
 * on these. The show helpers chain server start, scripting, session, API and shell in that order,
 * then wait for the first load. tearDown releases the pieces in reverse order, and a review sheet
 * runs in a window of its own beside the shell.
 */
#include "support/shell_fixture.h"

#include "macos/components/image_loader.h"
#include "platform/accessibility_channel.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

// Awaiting a single-shot timer lets the event loop keep running during the wait instead of
// blocking it.
QCoro::Task<void> pause(std::chrono::milliseconds wait) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
}

} // namespace

Json participant(const char* name, const char* school, const char* major) {
    return Json{{"id", 1}, {"name", name}, {"school", school}, {"major", major}};
}

Json logbook(int id, const char* title, const char* participantName, const char* status) {
    return Json{{"id", id},
                {"title", title},
                {"participant", participantName},
                {"status", status},
                {"date", "2024-05-02"}};
}

Json mentor(const char* name, const char* division, const char* position) {
    // The division and position go under the server's own keys, "bidang" and "posisi_jabatan".
    return Json{{"id", 3}, {"name", name}, {"bidang", division}, {"posisi_jabatan", position}};
}

Json trend() {
    return Json::array({Json{
        {"date", "2024-05-01"}, {"avg_check_in_time", "07:45"}, {"avg_check_out_time", "16:10"}}});
}

QByteArray replyBody(const Json& data) {
    return compactJson(Json{{"success", true}, {"data", data}});
}

QByteArray participantsBody() {
    return replyBody(
        Json{{"participants",
              Json::array({participant("Budi Santoso", "SMK Negeri 1", "Rekayasa Perangkat Lunak"),
                           participant("Siti Aminah", "SMA Harapan", "Akuntansi")})},
             {"attendance_trend", trend()},
             {"total_participants", 2}});
}

QByteArray logbooksBody(int count) {
    Json list = Json::array({logbook(11, "Membuat API presensi", "Budi Santoso", "menunggu_review"),
                             logbook(12, "Desain halaman profil", "Siti Aminah", "dinilai")});
    // The first two records are fixed: a count of 4 adds ids 22 and 23, and a count of 2 or less
    // adds none.
    for (int i = 2; i < count; ++i) {
        list.push_back(logbook(20 + i, "Catatan tambahan", "Siti Aminah", "menunggu_review"));
    }
    return replyBody(Json{{"logbooks", list}});
}

QByteArray mentorsBody() {
    return replyBody(
        Json{{"mentors", Json::array({mentor("Andi Wijaya", "Teknologi Informasi", "Kepala Bagian"),
                                      mentor("Rina Kusuma", "Keuangan", "Staf Ahli")})}});
}

QByteArray summaryBody(int participants) {
    return replyBody(Json{
        {"total_participants", participants}, {"total_mentors", 7}, {"attendance_trend", trend()}});
}

QStringList namesOf(const QList<WindowsParticipant>& list) {
    QStringList names;
    for (const auto& entry : list) {
        names << entry.name;
    }
    return names;
}

QStringList titlesOf(const QList<WindowsLogbook>& list) {
    QStringList titles;
    for (const auto& entry : list) {
        titles << entry.title;
    }
    return titles;
}

QStringList namesOf(const QList<InternshipMentor>& list) {
    QStringList names;
    for (const auto& entry : list) {
        names << entry.name;
    }
    return names;
}

QStringList pathsOf(const QList<RecordedRequest>& requests) {
    QStringList paths;
    for (const auto& request : requests) {
        paths << request.path;
    }
    // Sorted so that requests made side by side compare equal, whatever order they reached the
    // server in.
    paths.sort();
    return paths;
}

void ShellFixture::setUp() {
    // One action per key: a menu item and its in-window binding never compete.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Aa]mbiguous")));
    dataHome = std::make_unique<QTemporaryDir>();
    // Pointed at the temporary folder before any object of the test is made, so files the code
    // stores under the data folder land there.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome->path()));
    store = std::make_unique<TemporarySessionStore>();
    sessions = store->makeService();
    host = std::make_unique<AccessibilityHost>();
    // The settings read the flags through the host's channel registry, so the host must outlive
    // them.
    settings = std::make_unique<MacosAccessibilitySettings>(host->registry);
    // Cleared on each call, because QtTest runs all the tests of a class on one fixture object.
    logouts = 0;
    logoutFinished = false;
    logoutFails = false;
}

void ShellFixture::tearDown() {
    // Released in reverse order of creation: the windows were made with the settings, the settings
    // with the host's registry, and the API with a reference to the session service. The store's
    // folder goes only after the service is gone.
    closeSheet();
    window.reset();
    settings.reset();
    host.reset();
    api.reset();
    if (sessions) {
        sessions->dispose();
    }
    sessions.reset();
    store.reset();
    server.reset();
    demo.reset();
    // Photos still loading from the server that is gone end now, with their connections: left
    // for the end of the program, the network thread would be gone before their last events.
    QTRY_VERIFY_WITH_TIMEOUT(!ImageLoader::instance().loading(), 10000);
    qunsetenv("XDG_DATA_HOME");
    dataHome.reset();
}

AppSession ShellFixture::storeSession(UserRole role) {
    AppUser user;
    user.id = 7;
    user.name = QStringLiteral("Sari Wulandari");
    user.email = QStringLiteral("sari@kestrel.test");
    user.role = role;
    // Saved the way signIn saves a real reply, with 3600 in the place of expires_in, then loaded
    // back, so the session returned is what the store holds.
    awaitTask(sessions->save(3600, QStringLiteral("segar-1"), QStringLiteral("akses-1"), user));
    return *awaitTask(sessions->load());
}

AppSession ShellFixture::signIn(const QString& role) {
    const DemoAccount account = demo->account(role);
    const HttpReply reply = awaitTask(api->login(account.email, account.password));
    // The reply's data carries expires_in, both tokens and the user; demo and api must be made
    // before this call.
    const Json& data = reply.data.at("data");
    awaitTask(sessions->save(readInt(data.at("expires_in")), jsonText(data.at("refresh_token")),
                             jsonText(data.at("token")), AppUser::fromJson(data.at("user"))));
    return *awaitTask(sessions->load());
}

void ShellFixture::makeApi(const ServerSettings& serverSettings, HttpTimeouts timeouts) {
    api = std::make_unique<ApiService>(*sessions, serverSettings, timeouts);
}

MacosShell* ShellFixture::makeShell(const AppSession& session, bool show, int width) {
    window = std::make_unique<MacosAccessibilityScope>(settings.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* created = new MacosShell(
        session, *api,
        [this]() -> QCoro::Task<void> {
            // The sign-out counts its call before the 30 ms pause, so a test can see it still
            // running. It then throws when logoutFails is set, and otherwise sets logoutFinished.
            ++logouts;
            co_await pause(30ms);
            if (logoutFails) {
                throw KestrelError(QStringLiteral("Sesi tidak dapat dihapus."));
            }
            logoutFinished = true;
        },
        [](AppSession) -> QCoro::Task<void> { co_return; }, window.get());
    layout->addWidget(created);
    window->resize(width, 720);
    // shell is a QPointer, so it becomes null when the window, the shell's parent, is destroyed.
    shell = created;
    if (show) {
        window->show();
    }
    return created;
}

bool ShellFixture::showLoadedMentorShell() {
    server = std::make_unique<TestServer>();
    if (!server->start()) {
        QTest::qFail("the test server did not start", __FILE__, __LINE__);
        return false;
    }
    // Replies are scripted before the shell exists, because showing the shell starts its first
    // load.
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    // lastUpdated is set once the first load ends; the wait is bounded at 20 s.
    if (!QTest::qWaitFor([this] { return state().lastUpdated().has_value(); }, 20000)) {
        QTest::qFail("the mentor's first load did not end", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool ShellFixture::showDemoMentorShell() {
    demo = std::make_unique<DemoServer>();
    demo->start();
    makeApi(demo->settings());
    makeShell(signIn(QStringLiteral("mentor")), true, 1100);
    if (!QTest::qWaitForWindowExposed(window.get()) ||
        !QTest::qWaitFor([this] { return state().lastUpdated().has_value(); }, 20000) ||
        !QTest::qWaitFor([this] { return !state().refreshing(); }, 20000)) {
        QTest::qFail("the mentor's shell on the demo server did not come up", __FILE__, __LINE__);
        return false;
    }
    activate();
    // activate reports through QVERIFY, which only returns from activate, so its failure is read
    // here.
    return !QTest::currentTestFailed();
}

namespace {

QCoro::Task<void> keepResult(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> result) {
    const bool value = co_await task;
    // Without a holder, the result is dropped.
    if (result) {
        *result = value;
    }
}

} // namespace

void ShellFixture::runSheet(ReviewSheet* sheet, std::shared_ptr<std::optional<bool>> result) {
    if (!sheetWindow) {
        sheetWindow = std::make_unique<MacosAccessibilityScope>(settings.get());
        sheetWindow->resize(1100, 820);
        sheetWindow->show();
    }
    // Emplacing drops the task of any earlier sheet run; the window is kept and reused.
    running.emplace(keepResult(runReviewSheet(sheetWindow.get(), sheet), std::move(result)));
}

void ShellFixture::closeSheet() {
    // The window goes first, then the task that awaited its sheet.
    sheetWindow.reset();
    running.reset();
}

void ShellFixture::activate() {
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void ShellFixture::scriptMentor(std::chrono::milliseconds delay) {
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody()).after(delay));
    server->on("GET", mentorParticipantsPath,
               ScriptedReply::json(200, participantsBody()).after(delay));
    server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()).after(delay));
}

void ShellFixture::applyAccessibility() {
    // Awaited to its end, so the new flags apply before the test goes on.
    awaitTask(settings->refresh());
}
