/*
 * Drives the workspace shell widget from the outside and checks the shell state, its widgets and
 * the requests the server recorded. Each test starts a scripted or demo server, builds an
 * ApiService over a SessionService backed by a temporary store, then stores a session directly or
 * signs in through the demo server. makeShell puts the shell inside an accessibility scope whose
 * settings come from a fake host on a method channel. Small builders produce the JSON reply bodies
 * the server hands back, and a manual clock can replace the toasts' timers. cleanup tears all this
 * down in reverse order of dependence, with the window and shell first.
 */
#include "demo_server/demo_server.h"
#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/toast.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_state.h"
#include "macos/shell/shell_toolbar.h"
#include "macos/style/accessibility_settings.h"
#include "platform/accessibility_channel.h"
#include "platform/method_channel.h"
#include "services/api_service.h"
#include "support/session_fixture.h"
#include "support/test_server.h"
#include "support/widget_lookup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Request paths as the test server records them; the same values script replies and check which
// calls were made.
const QString summaryPath = TestServer::apiPath(QStringLiteral("mobile/admin/summary/"));
const QString logbooksPath = TestServer::apiPath(QStringLiteral("logbook/assigned/"));
const QString mentorParticipantsPath =
    TestServer::apiPath(QStringLiteral("mobile/mentor/participants/"));
const QString companionPath = TestServer::apiPath(QStringLiteral("mobile/guru/participants/"));
const QString mentorsPath = TestServer::apiPath(QStringLiteral("mentors/"));
const QString refreshTokenPath = TestServer::apiPath(QStringLiteral("auth/refresh/"));

// The host side of the accessibility channel, answering the flags a test sets.
struct AccessibilityHost {
    // The channel registry the accessibility settings object reads from.
    MethodChannelRegistry registry;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    // Counts every call on the channel, whatever the method, so a test can see when the settings
    // are read again.
    int calls = 0;

    AccessibilityHost() {
        registry.setHandler(accessibilityChannelName(),
                            [this](const QString& method, const QVariant&) {
                                ++calls;
                                // Any other method is answered as not implemented.
                                if (method != accessibilityGetSettingsMethod()) {
                                    return MethodResult::notImplemented();
                                }
                                QVariantMap flags;
                                flags.insert(reduceMotionKey(), reduceMotion);
                                flags.insert(reduceTransparencyKey(), reduceTransparency);
                                return MethodResult::success(flags);
                            });
    }
};

// A clock for the toasts' timelines that only moves when the test says so.
struct ManualClock {
    // One scheduled step: its due time on the manual clock, the object it belongs to, and the work
    // to run.
    struct Pending {
        qint64 due;
        // A QPointer turns null when its object is destroyed, so steps of a toast that is already
        // gone are skipped.
        QPointer<QObject> context;
        std::function<void()> step;
    };
    qint64 now = 0;
    QList<Pending> pending;

    // Replaces real timers: every request is only recorded, due at the current time plus its
    // delay, until advanceTo reaches it.
    ToastState::Scheduler scheduler() {
        return
            [this](std::chrono::milliseconds delay, QObject* context, std::function<void()> step) {
                pending.append({now + delay.count(), context, std::move(step)});
            };
    }
    // Runs every step due by time, earliest first, rescanning after each one so steps scheduled
    // while running also run if they fall due in time. With steps due at 2400 and 2580,
    // advanceTo(2400) runs only the first and leaves now at 2400.
    void advanceTo(qint64 time) {
        for (;;) {
            qsizetype next = -1;
            for (qsizetype i = 0; i < pending.size(); ++i) {
                if (pending.at(i).due <= time &&
                    (next < 0 || pending.at(i).due < pending.at(next).due)) {
                    next = i;
                }
            }
            if (next < 0) {
                break;
            }
            Pending step = pending.takeAt(next);
            // The clock stands at the step's own due time while it runs, so anything it schedules
            // is measured from that moment.
            now = step.due;
            if (step.context) {
                step.step();
            }
        }
        // After the due steps the clock rests at the requested time, even when nothing ran.
        now = time;
    }
};

// Every participant gets id 1; the tests compare names only.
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

// Builds a mentor in the server's field names, with division and position under their own keys;
// search tests match on both.
Json mentor(const char* name, const char* division, const char* position) {
    return Json{{"id", 3}, {"name", name}, {"bidang", division}, {"posisi_jabatan", position}};
}

// A trend of one day; tests expect attendanceTrend to hold exactly one entry after a successful
// load.
Json trend() {
    return Json::array({Json{
        {"date", "2024-05-01"}, {"avg_check_in_time", "07:45"}, {"avg_check_out_time", "16:10"}}});
}

// Wraps data in the envelope every scripted success reply uses.
QByteArray body(const Json& data) {
    return compactJson(Json{{"success", true}, {"data", data}});
}

QByteArray participantsBody() {
    return body(
        Json{{"participants",
              Json::array({participant("Budi Santoso", "SMK Negeri 1", "Rekayasa Perangkat Lunak"),
                           participant("Siti Aminah", "SMA Harapan", "Akuntansi")})},
             {"attendance_trend", trend()},
             {"total_participants", 2}});
}

// Always the same two logbooks first; each count above 2 adds an extra with ids counting from 22,
// so logbooksBody(5) holds five entries.
QByteArray logbooksBody(int count = 2) {
    Json list = Json::array({logbook(11, "Membuat API presensi", "Budi Santoso", "menunggu_review"),
                             logbook(12, "Desain halaman profil", "Siti Aminah", "dinilai")});
    for (int i = 2; i < count; ++i) {
        list.push_back(logbook(20 + i, "Catatan tambahan", "Siti Aminah", "menunggu_review"));
    }
    return body(Json{{"logbooks", list}});
}

QByteArray mentorsBody() {
    return body(
        Json{{"mentors", Json::array({mentor("Andi Wijaya", "Teknologi Informasi", "Kepala Bagian"),
                                      mentor("Rina Kusuma", "Keuangan", "Staf Ahli")})}});
}

// Reports 42 participants unless told otherwise; a later reply with 43 shows that fresh data
// replaced the old.
QByteArray summaryBody(int participants = 42) {
    return body(Json{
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

// Sorted, so a comparison does not depend on the order the requests arrived in.
QStringList pathsOf(const QList<RecordedRequest>& requests) {
    QStringList paths;
    for (const auto& request : requests) {
        paths << request.path;
    }
    paths.sort();
    return paths;
}

// Waits on a single-shot timer inside a coroutine, so the event loop keeps running during the
// wait.
QCoro::Task<void> pause(std::chrono::milliseconds wait) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
}

} // namespace

// The workspace shell: what each role loads and when, the one-load guard, failures, the
// search, the pages, the window layout, the menus and key bindings, and the toast. The shell
// runs inside an accessibility scope of its own against a real TLS server on 127.0.0.1: the
// scripted test server for exact, failing and slow replies, the demo server for real data.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadsTheCallsOfTheRoleTogether_data();
    void loadsTheCallsOfTheRoleTogether();
    void loadsRealDataPerRole_data();
    void loadsRealDataPerRole();
    void refreshDuringLoadIsDropped();
    void timerAndActivationLoadSilently();
    void failedSilentLoadReplacesThePage();
    void failureMessages_data();
    void failureMessages();
    void failedCallStoresNothing_data();
    void failedCallStoresNothing();
    void rejectedTokenSignsOut_data();
    void rejectedTokenSignsOut();
    void removalDuringLoadRendersNothing();
    void searchFiltersEachList_data();
    void searchFiltersEachList();
    void searchFollowsTheFieldAndClearsOnPageChange();
    void searchShortcutOnlyOnSearchablePages();
    void navigationShortcuts_data();
    void navigationShortcuts();
    void menusOfTheWorkspace();
    void sidebarFollowsToggleAndWidth();
    void draggingTheSidebarNarrowClosesIt();
    void pageSwitchCrossFades_data();
    void pageSwitchCrossFades();
    void laterSessionKeepsPageSearchAndData();
    void confirmLogout_data();
    void confirmLogout();
    void toastTimeline_data();
    void toastTimeline();
    void toastOnTheRealClock();
    void toastOpacity_data();
    void toastOpacity();

private:
    // A session of `role` stored the way a sign-in stores it.
    AppSession storeSession(UserRole role);
    // Logs in with the demo server's account for the role and stores the returned tokens and user,
    // as a real sign-in would.
    AppSession signIn(const QString& role);
    void makeApi(const ServerSettings& settings, HttpTimeouts timeouts = {});
    // The shell in a window of its own, inside an accessibility scope; shown unless told not
    // to (showing starts the first load).
    MacosShell* makeShell(const AppSession& session, bool show = true, int width = 1000);
    void activate();
    // Scripts the three calls a mentor's load makes, each reply held back by delay.
    void scriptMentor(std::chrono::milliseconds delay = 0ms);
    MacosShellState& state() { return shell->state(); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<DemoServer> demo;
    std::unique_ptr<TemporarySessionStore> store;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<AccessibilityHost> host;
    std::unique_ptr<MacosAccessibilitySettings> settings;
    // The window the shell lives in; destroying it destroys the shell.
    std::unique_ptr<MacosAccessibilityScope> window;
    // A QPointer because the window owns the shell; after the window is gone it reads null instead
    // of dangling.
    QPointer<MacosShell> shell;
    // Counts calls of the logout callback given to the shell.
    int logouts = 0;
    // Set only when the logout callback runs to its end without throwing.
    bool logoutFinished = false;
    // Makes the logout callback throw after its pause.
    bool logoutFails = false;
};

void TestShell::init() {
    // One action per key: a menu item and its in-window binding never compete.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Aa]mbiguous")));
    store = std::make_unique<TemporarySessionStore>();
    sessions = store->makeService();
    host = std::make_unique<AccessibilityHost>();
    // The settings object reads its flags from the fake host's registry, so tests change a flag
    // and then call refresh.
    settings = std::make_unique<MacosAccessibilitySettings>(host->registry);
    logouts = 0;
    logoutFinished = false;
    logoutFails = false;
}

void TestShell::cleanup() {
    // The window and the shell inside it go first, so no shell outlives the api, sessions or store
    // it uses.
    window.reset();
    settings.reset();
    host.reset();
    api.reset();
    if (sessions) {
        // dispose drops announcements still queued, so none reach a test that has already ended.
        sessions->dispose();
    }
    sessions.reset();
    store.reset();
    server.reset();
    demo.reset();
}

// Saves 3600 seconds of lifetime and the access token "akses-1", which the tests later expect in
// each request's Authorization header.
AppSession TestShell::storeSession(UserRole role) {
    AppUser user;
    user.id = 7;
    user.name = QStringLiteral("Sari Wulandari");
    user.email = QStringLiteral("sari@kestrel.test");
    user.role = role;
    awaitTask(sessions->save(3600, QStringLiteral("segar-1"), QStringLiteral("akses-1"), user));
    // The loaded session is handed to the shell exactly as a later start-up would read it.
    return *awaitTask(sessions->load());
}

AppSession TestShell::signIn(const QString& role) {
    const DemoAccount account = demo->account(role);
    const HttpReply reply = awaitTask(api->login(account.email, account.password));
    const Json& data = reply.data.at("data");
    // The expiry, both tokens and the user come from the login reply's "data" object.
    awaitTask(sessions->save(readInt(data.at("expires_in")), jsonText(data.at("refresh_token")),
                             jsonText(data.at("token")), AppUser::fromJson(data.at("user"))));
    return *awaitTask(sessions->load());
}

void TestShell::makeApi(const ServerSettings& serverSettings, HttpTimeouts timeouts) {
    api = std::make_unique<ApiService>(*sessions, serverSettings, timeouts);
}

MacosShell* TestShell::makeShell(const AppSession& session, bool show, int width) {
    window = std::make_unique<MacosAccessibilityScope>(settings.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The logout callback counts its call, waits 30 ms so tests can see whether the caller waits
    // for it, then either fails or records that it finished.
    auto* created = new MacosShell(
        session, *api,
        [this]() -> QCoro::Task<void> {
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
    shell = created;
    if (show) {
        // Not showing the window keeps the shell from starting its first load, so a test can call
        // refresh itself.
        window->show();
    }
    return created;
}

void TestShell::activate() {
    // Shortcuts only fire in the active window, so key tests activate it first.
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestShell::scriptMentor(std::chrono::milliseconds delay) {
    // A later call to on for the same method and path replaces this reply, which several tests use
    // to change the script mid-test.
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody()).after(delay));
    server->on("GET", mentorParticipantsPath,
               ScriptedReply::json(200, participantsBody()).after(delay));
    server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()).after(delay));
}

// ---- Loading

void TestShell::loadsTheCallsOfTheRoleTogether_data() {
    // UserRole is stored as an int so it can sit in a data column.
    QTest::addColumn<int>("role");
    // The paths that role's load must request, first among them the one whose reply is held back.
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("admin") << int(UserRole::admin) << QStringList{summaryPath};
    QTest::newRow("mentor") << int(UserRole::mentor)
                            << QStringList{logbooksPath, mentorParticipantsPath, mentorsPath};
    QTest::newRow("guruPendamping")
        << int(UserRole::guruPendamping) << QStringList{companionPath, mentorsPath};
}

void TestShell::loadsTheCallsOfTheRoleTogether() {
    QFETCH(int, role);
    QFETCH(QStringList, paths);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // The first request's reply is held back: the others must go out before it arrives.
    QHash<QString, qint64> arrivals;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QHash<QString, QByteArray> bodies{{summaryPath, summaryBody()},
                                            {logbooksPath, logbooksBody()},
                                            {mentorParticipantsPath, participantsBody()},
                                            {companionPath, participantsBody()},
                                            {mentorsPath, mentorsBody()}};
    // All five paths are scripted, not only the role's, so an unexpected call would still be
    // answered and would show up in the recorded requests.
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it) {
        const QString path = it.key();
        const QByteArray reply = it.value();
        // Only the role's first path is held back, by 600 ms.
        const bool first = path == paths.first();
        server->on("GET", path,
                   [&arrivals, &stopwatch, path, reply, first](const RecordedRequest&) {
                       arrivals.insert(path, stopwatch.elapsed());
                       return ScriptedReply::json(200, reply).after(first ? 600ms : 0ms);
                   });
    }
    makeApi(server->settings());
    makeShell(storeSession(UserRole(role)));

    // The first load starts as the shell is shown and is a visible one, with the spinner inside
    // the current page.
    QVERIFY(state().loading());
    QVERIFY(shell->content()->current()->isAncestorOf(shell->content()->spinner()));
    // refreshing turns false once the whole load, held-back reply included, has ended.
    QTRY_VERIFY(!state().refreshing());
    QVERIFY(!state().loading());
    QVERIFY(!state().errorMessage());
    QVERIFY(state().lastUpdated());

    QStringList expected = paths;
    expected.sort();
    // Each of the role's paths was requested exactly once, and no other path was.
    QCOMPARE(pathsOf(server->requests()), expected);
    for (const QString& path : paths) {
        // Every request arrived less than 600 ms after the first; calls made one after another
        // would have waited at least 600 ms for the held-back reply.
        QVERIFY2(arrivals.value(path) - arrivals.value(paths.first()) < 600,
                 qPrintable(path + QStringLiteral(" waited for the first reply")));
    }
    for (const RecordedRequest& request : server->requests()) {
        // Each request carries the access token that storeSession saved.
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer akses-1"));
    }

    // What each role stores.
    switch (UserRole(role)) {
    case UserRole::admin:
        QCOMPARE(state().summary().value("total_participants", 0), 42);
        QCOMPARE(state().attendanceTrend().size(), 1);
        QVERIFY(state().logbooks().isEmpty());
        break;
    case UserRole::mentor:
        QCOMPARE(titlesOf(state().logbooks()).size(), 2);
        QCOMPARE(namesOf(state().participants()).size(), 2);
        QCOMPARE(namesOf(state().mentors()).size(), 2);
        QCOMPARE(state().attendanceTrend().size(), 1);
        QVERIFY(state().summary().empty());
        break;
    default:
        QCOMPARE(namesOf(state().participants()).size(), 2);
        QCOMPARE(namesOf(state().mentors()).size(), 2);
        QCOMPARE(state().attendanceTrend().size(), 1);
        // The companion reply's "data" is the summary.
        QCOMPARE(state().summary().value("total_participants", 0), 2);
        QVERIFY(state().logbooks().isEmpty());
        break;
    }
    // On success the current page is the Dashboard column, not a spinner or an error.
    auto* column = qobject_cast<PageColumn*>(shell->content()->current());
    QVERIFY(column);
    QCOMPARE(column->title(), QStringLiteral("Dashboard"));
    // The heading's stamp is a fixed prefix followed by the clock() text of the last update.
    QCOMPARE(column->heading()->stampText(),
             QStringLiteral("Diperbarui ") + clock(*state().lastUpdated()));
}

void TestShell::loadsRealDataPerRole_data() {
    QTest::addColumn<QString>("role");
    // The sidebar destinations for the role, in order.
    QTest::addColumn<QStringList>("titles");
    // Paths the demo server counts; the role's load must request each exactly once.
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("admin") << QStringLiteral("admin")
                           << QStringList{QStringLiteral("Dashboard"),
                                          QStringLiteral("Ringkasan Sistem"),
                                          QStringLiteral("Profil")}
                           << QStringList{QStringLiteral("mobile/admin/summary/")};
    QTest::newRow("mentor") << QStringLiteral("mentor")
                            << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Peserta"),
                                           QStringLiteral("Review Logbook"),
                                           QStringLiteral("Daftar Mentor"),
                                           QStringLiteral("Profil")}
                            << QStringList{QStringLiteral("logbook/assigned/"),
                                           QStringLiteral("mobile/mentor/participants/"),
                                           QStringLiteral("mentors/")};
    QTest::newRow("guruPendamping")
        << QStringLiteral("guru_pendamping")
        << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Peserta"),
                       QStringLiteral("Daftar Mentor"), QStringLiteral("Profil")}
        << QStringList{QStringLiteral("mobile/guru/participants/"), QStringLiteral("mentors/")};
}

void TestShell::loadsRealDataPerRole() {
    QFETCH(QString, role);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, paths);
    demo = std::make_unique<DemoServer>();
    demo->start();
    makeApi(demo->settings());
    // Signs in against the demo server, so the shell loads real data with a real token.
    makeShell(signIn(role));
    QTRY_VERIFY(state().lastUpdated());
    QVERIFY(!state().errorMessage());

    for (const QString& path : paths) {
        // One load makes exactly one request to each of the role's paths.
        QCOMPARE(demo->requestCount(path), 1);
    }
    QStringList shown;
    for (const Destination& destination : state().destinations()) {
        shown << destination.title;
    }
    QCOMPARE(shown, titles);
    QCOMPARE(shell->sidebar()->items().size(), titles.size());
    // Each sidebar item is named for assistive technology after its destination.
    QCOMPARE(shell->sidebar()->items().at(1)->accessibleName(), titles.at(1));
    // The role label shows the readable label of the signed-in user's role.
    QCOMPARE(shell->sidebar()->roleLabel()->plainText(), UserRoles::label(state().user().role));
    QVERIFY(!state().attendanceTrend().isEmpty());
    if (role == u"mentor") {
        QVERIFY(!state().logbooks().isEmpty());
        QVERIFY(!state().participants().isEmpty());
        QVERIFY(!state().mentors().isEmpty());
    } else if (role == u"admin") {
        QVERIFY(!state().summary().empty());
    } else {
        QVERIFY(!state().participants().isEmpty());
        QVERIFY(!state().mentors().isEmpty());
        QVERIFY(!state().summary().empty());
    }

    // Only the list pages have a search field.
    for (int index = 0; index < titles.size(); ++index) {
        // Every page is selected in turn to check its toolbar title, its column and whether it can
        // be searched.
        state().selectPage(index);
        const bool searchable = titles.at(index) == u"Peserta" ||
                                titles.at(index) == u"Review Logbook" ||
                                titles.at(index) == u"Daftar Mentor";
        QCOMPARE(shell->toolbar()->searchField()->isVisibleTo(shell), searchable);
        QCOMPARE(shell->toolbar()->title(), titles.at(index));
        auto* column = qobject_cast<PageColumn*>(shell->content()->current());
        QVERIFY(column);
        QCOMPARE(column->title(), titles.at(index));
    }
}

void TestShell::refreshDuringLoadIsDropped() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // The reply is held back 400 ms so the first load is still running while the other triggers
    // fire.
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()).after(400ms));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    activate();
    // The shell takes the keyboard when it is shown, so the shortcuts work at once.
    QTRY_VERIFY(shell->body()->hasFocus());

    // The first request has gone out, so the load is under way.
    QTRY_COMPARE(server->requests().size(), 1);
    QVERIFY(state().refreshing());
    IconButton* reload = shell->toolbar()->reloadButton();
    // While a load runs the reload button is disabled and a spinner shows in its place.
    QVERIFY(!reload->isEnabled());
    QVERIFY(shell->toolbar()->reloadSpinner()->isVisible());
    QCOMPARE(reload->toolTip(), QStringLiteral("Muat ulang data (⌘R)"));
    QCOMPARE(reload->accessibleName(), QStringLiteral("Muat ulang"));

    // ⌘R, the reload button, the menu item, a timer tick and a direct call are all dropped.
    QTest::keyClick(shell->body(), Qt::Key_R, Qt::ControlModifier);
    QTest::mouseClick(reload, Qt::LeftButton);
    shell->menus()->refreshAction()->trigger();
    state().refreshTimerTick();
    // A direct refresh during the load returns without sending anything.
    awaitTask(state().refresh());
    QTRY_VERIFY(!state().refreshing());
    // Only the first request was ever sent: every trigger during the load was dropped, not queued.
    QCOMPARE(server->requests().size(), 1);
    QVERIFY(reload->isEnabled());
    QVERIFY(!shell->toolbar()->reloadSpinner()->isVisible());

    // Once it has ended, ⌘R loads again, visibly.
    QTest::keyClick(shell->body(), Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(server->requests().size(), 2);
    // A reload by key is a visible one: loading turns true as soon as it starts.
    QVERIFY(state().loading());
    QTRY_VERIFY(!state().refreshing());
}

void TestShell::timerAndActivationLoadSilently() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()).after(250ms));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));

    QVERIFY(state().refreshTimer());
    QVERIFY(state().refreshTimer()->isActive());
    // The automatic refresh runs once a minute, 60000 ms.
    QCOMPARE(state().refreshTimer()->interval(), 60'000);
    QTRY_COMPARE(server->requests().size(), 1);
    // A tick and an activation while the first load runs are skipped, not deferred.
    state().refreshTimerTick();
    const int readsBefore = host->calls;
    // Emitting the signal by hand simulates the application becoming active.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(host->calls, readsBefore + 1); // the settings are read again all the same
    QTRY_VERIFY(!state().refreshing());
    // A short extra wait would let any deferred load start, so the count below shows nothing was
    // deferred.
    QTest::qWait(50);
    QCOMPARE(server->requests().size(), 1);

    // Later ticks and activations load silently: the page stays on screen.
    state().refreshTimerTick();
    // A tick after the first load starts at once, with refreshing true but loading false: a silent
    // load.
    QVERIFY(state().refreshing());
    QVERIFY(!state().loading());
    // During a silent load the page column stays current; no spinner replaces it.
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
    QTRY_VERIFY(!state().refreshing());
    QCOMPARE(server->requests().size(), 2);

    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    // Becoming inactive starts nothing.
    QVERIFY(!state().refreshing());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    // Becoming active again starts a silent load at once.
    QVERIFY(state().refreshing());
    QVERIFY(!state().loading());
    QTRY_VERIFY(!state().refreshing());
    QCOMPARE(server->requests().size(), 3);
}

void TestShell::failedSilentLoadReplacesThePage() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    const QDateTime loadedAt = *state().lastUpdated();

    // The next load's reply is a 503 with a server message, held back 100 ms.
    server->on("GET", summaryPath,
               ScriptedReply::json(503, R"({"message":"Server sedang sibuk."})").after(100ms));
    // refresh(true) starts a load during which loading() stays false and the page stays on screen,
    // as the next two checks show.
    auto load = state().refresh(true);
    QVERIFY(!state().loading());
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
    awaitTask(std::move(load));

    // The error message is the server's own message from the reply body.
    QCOMPARE(state().errorMessage(),
             std::optional<QString>(QStringLiteral("Server sedang sibuk.")));
    // The failed load keeps the time and data of the last successful load.
    QCOMPARE(state().lastUpdated(), std::optional<QDateTime>(loadedAt));
    QCOMPARE(state().summary().value("total_participants", 0), 42);
    ErrorState* error = shell->content()->errorState();
    // Even so, the error state replaces the page, showing the same message.
    QCOMPARE(shell->content()->current(), error);
    QCOMPARE(error->notice()->message(), QStringLiteral("Server sedang sibuk."));

    // "Coba lagi" runs a visible load; its success brings the page back.
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody(43)).after(100ms));
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    // Clicking retry sets loading at once and clears the error.
    QVERIFY(state().loading());
    QVERIFY(!state().errorMessage());
    QTRY_VERIFY(!state().refreshing());
    QVERIFY(!state().errorMessage());
    // The retried load brings the new count, 43 instead of 42.
    QCOMPARE(state().summary().value("total_participants", 0), 43);
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
}

void TestShell::failureMessages_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    // How long the server holds the reply back.
    QTest::addColumn<int>("delayMs");
    // The error message the shell must end up with.
    QTest::addColumn<QString>("message");
    QTest::newRow("the server's message")
        << 500 << QByteArray(R"({"message":"Terjadi kesalahan server."})") << 0
        << QStringLiteral("Terjadi kesalahan server.");
    // A 403 is reported like any other failure and does not sign the user out.
    QTest::newRow("forbidden is not a sign-out")
        << 403 << QByteArray(R"({"message":"Akses ditolak."})") << 0
        << QStringLiteral("Akses ditolak.");
    // A success held back 2000 ms runs past the 300 ms timeout the test gives the API, so the
    // fixed time-out message is shown instead of the body.
    QTest::newRow("time-out") << 200 << summaryBody() << 2000
                              << QStringLiteral(
                                     "Server tidak merespons. Periksa koneksi lalu coba lagi.");
}

void TestShell::failureMessages() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(int, delayMs);
    QFETCH(QString, message);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath,
               ScriptedReply::json(status, reply).after(std::chrono::milliseconds(delayMs)));
    makeApi(server->settings(), HttpTimeouts{2000ms, 300ms});
    // The window is not shown, so no automatic load competes with the refresh below.
    makeShell(storeSession(UserRole::admin), false);
    awaitTask(state().refresh());
    QCOMPARE(state().errorMessage(), std::optional<QString>(message));
    // No successful load ever happened, so there is no last-update time.
    QVERIFY(!state().lastUpdated());
    QVERIFY(!state().loading());
    // None of these failures reaches the logout callback.
    QCOMPARE(logouts, 0);
}

void TestShell::failedCallStoresNothing_data() {
    // The paths that fail in the second load.
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("one of three") << QStringList{mentorParticipantsPath}
                                  << QStringLiteral("Gagal: peserta");
    // The later request fails first: the first failure in time is the one reported.
    QTest::newRow("two of three") << QStringList{logbooksPath, mentorsPath}
                                  << QStringLiteral("Gagal: mentor");
}

void TestShell::failedCallStoresNothing() {
    QFETCH(QStringList, failing);
    QFETCH(QString, message);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor), false);
    // A first, fully successful load provides the data the failing load must leave alone.
    awaitTask(state().refresh());
    QVERIFY(state().lastUpdated());
    const QDateTime loadedAt = *state().lastUpdated();
    const auto logbooksBefore = state().logbooks();
    const auto participantsBefore = state().participants();
    const auto mentorsBefore = state().mentors();

    // The next load would bring different lists; one or two of its calls fail.
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(5)));
    server->on("GET", mentorParticipantsPath,
               ScriptedReply::json(200, body(Json{{"participants", Json::array()}})));
    server->on("GET", mentorsPath,
               ScriptedReply::json(200, body(Json{{"mentors", Json::array()}})));
    const QHash<QString, QString> failures{{mentorParticipantsPath, QStringLiteral("peserta")},
                                           {logbooksPath, QStringLiteral("logbook")},
                                           {mentorsPath, QStringLiteral("mentor")}};
    for (const QString& path : failing) {
        // Each failing path replies 500 with a message naming it, so the reported message shows
        // which failure came first.
        const QByteArray reply =
            compactJson(Json{{"message", utf8Text(QStringLiteral("Gagal: ") + failures[path])}});
        // The logbooks (first in order) fail last.
        const auto delay = path == logbooksPath && failing.size() > 1 ? 300ms : 0ms;
        server->on("GET", path, ScriptedReply::json(500, reply).after(delay));
    }
    awaitTask(state().refresh());

    // The reported message is the first failure in time, here "Gagal: mentor" in the two-failure
    // row, because the logbooks reply is held back 300 ms.
    QCOMPARE(state().errorMessage(), std::optional<QString>(message));
    QCOMPARE(state().lastUpdated(), std::optional<QDateTime>(loadedAt));
    // None of the new lists is stored, including the ones whose calls succeeded.
    QCOMPARE(state().logbooks(), logbooksBefore);
    QCOMPARE(state().participants(), participantsBefore);
    QCOMPARE(state().mentors(), mentorsBefore);
    // Six requests, three per load, so a failing load still sends all of its calls.
    QCOMPARE(server->requests().size(), 6);
}

void TestShell::rejectedTokenSignsOut_data() {
    // Whether the logout callback throws.
    QTest::addColumn<bool>("signOutFails");
    QTest::newRow("sign-out completes") << false;
    QTest::newRow("sign-out fails") << true;
}

void TestShell::rejectedTokenSignsOut() {
    QFETCH(bool, signOutFails);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // The token is refused, and so is its renewal.
    server->on("GET", summaryPath, ScriptedReply::json(401, R"({"message":"Token kedaluwarsa."})"));
    // The renewal of the refused token is refused as well.
    server->on("POST", refreshTokenPath,
               ScriptedReply::json(401, R"({"message":"Refresh token tidak valid."})"));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), false);
    logoutFails = signOutFails;

    bool failed = false;
    try {
        // A refused token with a refused renewal ends in the logout callback; when that callback
        // throws, refresh throws the same error.
        awaitTask(state().refresh());
    } catch (const KestrelError& error) {
        failed = true;
        QCOMPARE(error.message(), QStringLiteral("Sesi tidak dapat dihapus."));
    }
    // refresh fails exactly when the logout callback does.
    QCOMPARE(failed, signOutFails);
    QCOMPARE(logouts, 1);
    // The load ended only after the sign-out had.
    QCOMPARE(logoutFinished, !signOutFails);
    // A sign-out is not reported as an error, and the load leaves no state running.
    QVERIFY(!state().errorMessage());
    QVERIFY(!state().refreshing());
    QVERIFY(!state().loading());
    QVERIFY(!state().lastUpdated());
    // The renewal is tried exactly once before signing out.
    QCOMPARE(server->requestsTo(refreshTokenPath).size(), 1);
}

void TestShell::removalDuringLoadRendersNothing() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // Every mentor call is held back 200 ms.
    scriptMentor(200ms);
    // The mentors call is re-scripted as a held-back 401, which together with the refused renewal
    // would end in a sign-out if the shell still existed.
    server->on("GET", mentorsPath, ScriptedReply::json(401, "{}").after(200ms));
    server->on("POST", refreshTokenPath, ScriptedReply::json(401, "{}"));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    // All three calls are in flight before the window is destroyed.
    QTRY_COMPARE(server->requests().size(), 3);
    // A QPointer to the state shows below that it is destroyed along with the window.
    QPointer<MacosShellState> gone(&state());
    window.reset();
    QVERIFY(!gone);
    // The replies arrive into a removed shell: nothing is rendered, nobody is signed out.
    QTest::qWait(450);
    QCOMPARE(logouts, 0);
}

// ---- Search

void TestShell::searchFiltersEachList_data() {
    // The text typed into the search.
    QTest::addColumn<QString>("text");
    // The participant names left after filtering; the two columns after it hold the logbook titles
    // and mentor names left.
    QTest::addColumn<QStringList>("participants");
    QTest::addColumn<QStringList>("logbooks");
    QTest::addColumn<QStringList>("mentors");
    const QStringList allParticipants{QStringLiteral("Budi Santoso"),
                                      QStringLiteral("Siti Aminah")};
    const QStringList allLogbooks{QStringLiteral("Membuat API presensi"),
                                  QStringLiteral("Desain halaman profil")};
    const QStringList allMentors{QStringLiteral("Andi Wijaya"), QStringLiteral("Rina Kusuma")};
    // An empty search, and one of blanks only, leave every list whole.
    QTest::newRow("empty") << QString() << allParticipants << allLogbooks << allMentors;
    QTest::newRow("blanks only") << QStringLiteral("   ") << allParticipants << allLogbooks
                                 << allMentors;
    // Matching ignores case, and a logbook matches on its participant's name.
    QTest::newRow("name in capitals")
        << QStringLiteral("BUDI") << QStringList{QStringLiteral("Budi Santoso")}
        << QStringList{QStringLiteral("Membuat API presensi")} << QStringList{};
    // Surrounding blanks are trimmed, and a participant matches on the school.
    QTest::newRow("school, trimmed")
        << QStringLiteral("  smk ") << QStringList{QStringLiteral("Budi Santoso")} << QStringList{}
        << QStringList{};
    // A partial word matches the major.
    QTest::newRow("major") << QStringLiteral("akuntan")
                           << QStringList{QStringLiteral("Siti Aminah")} << QStringList{}
                           << QStringList{};
    // Matches the logbook stored with status menunggu_review, so the search looks at the readable
    // form of the status, not its raw value.
    QTest::newRow("readable status")
        << QStringLiteral("menunggu review") << QStringList{}
        << QStringList{QStringLiteral("Membuat API presensi")} << QStringList{};
    // A mentor matches on division and, in the next row, on position.
    QTest::newRow("division") << QStringLiteral("teknologi") << QStringList{} << QStringList{}
                              << QStringList{QStringLiteral("Andi Wijaya")};
    QTest::newRow("position") << QStringLiteral("ahli") << QStringList{} << QStringList{}
                              << QStringList{QStringLiteral("Rina Kusuma")};
    // One word can match in several lists: a participant, and a logbook by that participant's
    // name.
    QTest::newRow("in both lists")
        << QStringLiteral("siti") << QStringList{QStringLiteral("Siti Aminah")}
        << QStringList{QStringLiteral("Desain halaman profil")} << QStringList{};
}

void TestShell::searchFiltersEachList() {
    QFETCH(QString, text);
    QFETCH(QStringList, participants);
    QFETCH(QStringList, logbooks);
    QFETCH(QStringList, mentors);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor), false);
    // One full load, so all three lists are filled before the search.
    awaitTask(state().refresh());

    state().setSearchText(text);
    // The query is the text trimmed and lower-cased.
    QCOMPARE(state().query(), text.trimmed().toLower());
    QCOMPARE(namesOf(state().filteredParticipants()), participants);
    QCOMPARE(titlesOf(state().filteredLogbooks()), logbooks);
    QCOMPARE(namesOf(state().filteredMentors()), mentors);
    // The dashboard's lists are never filtered.
    QCOMPARE(state().participants().size(), 2);
}

void TestShell::searchFollowsTheFieldAndClearsOnPageChange() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QTRY_VERIFY(state().lastUpdated());
    activate();

    state().selectPage(1); // Peserta
    // The search field is one widget in the toolbar, shared by all the pages that can be searched.
    SearchField* field = shell->toolbar()->searchField();
    QVERIFY(field->isVisible());
    QCOMPARE(field->placeholderText(), QStringLiteral("Cari"));
    QCOMPARE(field->toolTip(), QStringLiteral("Cari (⌘F)"));
    QCOMPARE(field->accessibleName(), QStringLiteral("Cari"));
    // The field is 220 wide.
    QCOMPARE(field->width(), 220);
    // Each keystroke filters.
    QTest::keyClicks(field, QStringLiteral("san"));
    // Typing updates the state's search text, and the filtered list follows at once.
    QCOMPARE(state().searchText(), QStringLiteral("san"));
    QCOMPARE(namesOf(state().filteredParticipants()), QStringList{QStringLiteral("Budi Santoso")});
    // Three backspaces erase "san", and the full list returns.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    QCOMPARE(namesOf(state().filteredParticipants()).size(), 2);
    QTest::keyClicks(field, QStringLiteral("iti"));
    QCOMPARE(namesOf(state().filteredParticipants()), QStringList{QStringLiteral("Siti Aminah")});

    // Another page clears the search, in the field too.
    state().selectPage(3); // Daftar Mentor
    QCOMPARE(state().searchText(), QString());
    QCOMPARE(field->text(), QString());
    QCOMPARE(shell->toolbar()->title(), QStringLiteral("Daftar Mentor"));
    // So does choosing the current page again, from the sidebar.
    QTest::keyClicks(field, QStringLiteral("andi"));
    QCOMPARE(namesOf(state().filteredMentors()), QStringList{QStringLiteral("Andi Wijaya")});
    // Clicking the item of the page already shown selects it again, keeps it checked and still
    // clears the field.
    QTest::mouseClick(shell->sidebar()->items().at(3), Qt::LeftButton);
    QCOMPARE(state().selectedIndex(), 3);
    QVERIFY(shell->sidebar()->items().at(3)->isChecked());
    QCOMPARE(field->text(), QString());
    // Out of range: nothing happens.
    QTest::keyClicks(field, QStringLiteral("rina"));
    // Indexes past the last page and below zero change neither the page nor the search.
    state().selectPage(5);
    state().selectPage(-1);
    QCOMPARE(state().selectedIndex(), 3);
    QCOMPARE(field->text(), QStringLiteral("rina"));
}

void TestShell::searchShortcutOnlyOnSearchablePages() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    QTRY_VERIFY(state().lastUpdated());
    activate();
    // The field is hidden on pages without search.
    SearchField* field = shell->toolbar()->searchField();

    // The dashboard has no search: ⌘F does nothing.
    QTest::keyClick(shell->body(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!field->hasFocus());
    QVERIFY(!field->isVisible());
    // focusSearch reports false on a page that has no search.
    QVERIFY(!state().focusSearch());
    // The profile page has no search either.
    state().selectPage(4); // Profil
    QTest::keyClick(shell->body(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!field->hasFocus());

    // Selecting a searchable page shows the field but does not focus it; only the shortcut does.
    state().selectPage(2); // Review Logbook
    QVERIFY(field->isVisible());
    QVERIFY(!field->hasFocus());
    QTest::keyClick(shell->body(), Qt::Key_F, Qt::ControlModifier);
    // On a searchable page the shortcut moves the keyboard focus into the field.
    QTRY_VERIFY(field->hasFocus());
}

// ---- Menus, bindings and the window

void TestShell::navigationShortcuts_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("admin ⌘2") << int(UserRole::admin) << int(Qt::Key_2)
                              << QStringLiteral("Ringkasan Sistem");
    QTest::newRow("admin ⌘3") << int(UserRole::admin) << int(Qt::Key_3) << QStringLiteral("Profil");
    QTest::newRow("admin ⌘4 does nothing")
        << int(UserRole::admin) << int(Qt::Key_4) << QStringLiteral("Dashboard");
    QTest::newRow("admin ⌘5 does nothing")
        << int(UserRole::admin) << int(Qt::Key_5) << QStringLiteral("Dashboard");
    QTest::newRow("guru ⌘3") << int(UserRole::guruPendamping) << int(Qt::Key_3)
                             << QStringLiteral("Daftar Mentor");
    QTest::newRow("mentor ⌘3") << int(UserRole::mentor) << int(Qt::Key_3)
                               << QStringLiteral("Review Logbook");
    QTest::newRow("mentor ⌘5") << int(UserRole::mentor) << int(Qt::Key_5)
                               << QStringLiteral("Profil");
}

void TestShell::navigationShortcuts() {
    QFETCH(int, role);
    QFETCH(int, key);
    QFETCH(QString, title);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // Every role's calls are scripted, since the role varies by row.
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    scriptMentor();
    server->on("GET", companionPath, ScriptedReply::json(200, participantsBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole(role)));
    activate();
    // The first load has ended before the key is pressed.
    QTRY_VERIFY(!state().refreshing());

    // Each row's expected title is checked in the state, the toolbar and the current page column.
    QTest::keyClick(shell->body(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(state().currentTitle(), title);
    QCOMPARE(shell->toolbar()->title(), title);
    auto* column = qobject_cast<PageColumn*>(shell->content()->current());
    QVERIFY(column);
    QCOMPARE(column->title(), title);
}

void TestShell::menusOfTheWorkspace() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    activate();

    // The shell provides its own menu bar, and the test reads the menus from it.
    QMenuBar* bar = shell->menus()->menuBar();
    QVERIFY(bar);
    QStringList menus;
    for (QAction* menu : bar->actions()) {
        menus << menu->text();
    }
    QCOMPARE(menus, (QStringList{QStringLiteral("Kestrel"), QStringLiteral("File"),
                                 QStringLiteral("Navigasi"), QStringLiteral("Tampilan"),
                                 QStringLiteral("Bantuan")}));
    // Lists a menu's items as text, a space and the portable shortcut text, with a separator as
    // "|"; an item without a shortcut ends in a bare space.
    const auto itemsOf = [bar](int index) {
        QStringList items;
        for (QAction* item : bar->actions().at(index)->menu()->actions()) {
            items << (item->isSeparator()
                          ? QStringLiteral("|")
                          : item->text() + QLatin1Char(' ') +
                                item->shortcut().toString(QKeySequence::PortableText));
        }
        return items;
    };
    // Only the first three items of the first menu are fixed; its last item is checked by role.
    QCOMPARE(itemsOf(0).mid(0, 3),
             (QStringList{QStringLiteral("Tentang Kestrel "), QStringLiteral("Keluar dari Akun "),
                          QStringLiteral("|")}));
    // The last item carries the quit role.
    QCOMPARE(bar->actions().at(0)->menu()->actions().last()->menuRole(), QAction::QuitRole);
    QCOMPARE(itemsOf(1), (QStringList{QStringLiteral("Muat Ulang Data Ctrl+R"),
                                      QStringLiteral("Tutup Jendela Ctrl+W")}));
    QCOMPARE(
        itemsOf(2),
        (QStringList{QStringLiteral("Dashboard Ctrl+1"), QStringLiteral("Peserta Ctrl+2"),
                     QStringLiteral("Review Logbook Ctrl+3"),
                     QStringLiteral("Daftar Mentor Ctrl+4"), QStringLiteral("Profil Ctrl+5")}));
    QCOMPARE(itemsOf(3),
             (QStringList{QStringLiteral("Cari Ctrl+F"),
                          QStringLiteral("Tampilkan / Sembunyikan Sidebar Meta+Ctrl+S")}));
    QCOMPARE(itemsOf(4), (QStringList{QStringLiteral("Shortcut Keyboard Ctrl+/")}));

    // The window's own bindings are the menu's actions.
    const auto bindings = shell->body()->actions();
    QStringList intents;
    for (QAction* binding : bindings) {
        intents << binding->objectName();
        // Every window binding repeats while its key is held.
        QVERIFY(binding->autoRepeat());
    }
    // Only these three are bound in the window; the other shortcuts exist only in the menus, so no
    // key has two actions.
    QCOMPARE(intents, (QStringList{QStringLiteral("RefreshIntent"), QStringLiteral("SearchIntent"),
                                   QStringLiteral("ShortcutHelpIntent")}));

    // ⌘/ opens the shortcut sheet over the window.
    QTest::keyClick(shell->body(), Qt::Key_Slash, Qt::ControlModifier);
    // The sheet is a modal overlay over the shell, found with topmost.
    ModalOverlay* sheet = ModalOverlay::topmost(shell);
    QVERIFY(sheet);
    QCOMPARE(sheet->panel()->accessibleName(), QStringLiteral("Shortcut Keyboard"));
    // Escape closes the sheet.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(!ModalOverlay::topmost(shell));

    // ⌘W closes the window.
    QTest::keyClick(shell->body(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!window->isVisible());
}

void TestShell::sidebarFollowsToggleAndWidth() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    // At a window width of 1180 the sidebar shows at its starting width.
    makeShell(storeSession(UserRole::admin), true, 1180);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(shell->sidebarShown());
    // The sidebar starts 238 wide and can be dragged between 210 and 280.
    QCOMPARE(shell->splitter()->sizes().first(), 238);
    QCOMPARE(shell->sidebar()->minimumWidth(), 210);
    QCOMPARE(shell->sidebar()->maximumWidth(), 280);

    // One step: the new window width, whether the sidebar action fires first, and whether the
    // sidebar must be shown afterwards.
    struct Step {
        int width;
        bool toggle;
        bool shown;
    };
    // At 557 the sidebar shows and at 556 it hides; toggling at 900 closes it, so it stays hidden
    // through 520 and 900; toggling again at 520 reopens it while it is still too narrow to show,
    // and at 1180 it shows.
    const Step steps[] = {
        {557, false, true},  {556, false, false}, {520, false, false},
        {900, false, true},  {900, true, false},  {520, false, false},
        {900, false, false}, {520, true, false},  {1180, false, true},
    };
    for (const Step& step : steps) {
        if (step.toggle) {
            shell->menus()->sidebarAction()->trigger();
        }
        window->resize(step.width, 700);
        // Processing events applies the resize before the check.
        QCoreApplication::processEvents();
        QVERIFY2(shell->sidebarShown() == step.shown,
                 qPrintable(QStringLiteral("width %1").arg(step.width)));
    }
    // After the two toggles the sidebar is open again, back at 238 wide.
    QVERIFY(state().sidebarOpen());
    QCOMPARE(shell->splitter()->sizes().first(), 238);
    // The content is never narrower than 500.
    QCOMPARE(shell->minimumWidth(), 500);
}

void TestShell::draggingTheSidebarNarrowClosesIt() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), true, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QSplitterHandle* handle = shell->splitter()->handle(1);
    QVERIFY(handle);
    // Presses the splitter handle, moves it to a splitter x coordinate converted through global
    // coordinates into the handle's own, and releases it there.
    const auto drag = [handle, this](int toX) {
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        const QPoint target = handle->mapFromGlobal(shell->splitter()->mapToGlobal(QPoint(toX, 5)));
        QTest::mouseMove(handle, QPoint(target.x(), start.y()));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(target.x(), start.y()));
    };
    // Narrower than 210 but not below 105: it stops at 210.
    drag(150);
    QCOMPARE(shell->splitter()->sizes().first(), 210);
    QVERIFY(state().sidebarOpen());
    // Wider than 280: it stops at 280.
    drag(400);
    QCOMPARE(shell->splitter()->sizes().first(), 280);
    // Below 105 it closes; the toggle brings it back at its last width.
    drag(60);
    // Dragged under 105, the sidebar closes.
    QVERIFY(!state().sidebarOpen());
    QVERIFY(!shell->sidebarShown());
    state().toggleSidebar();
    QVERIFY(shell->sidebarShown());
    // Reopening it restores the last width, 280.
    QCOMPARE(shell->splitter()->sizes().first(), 280);
}

void TestShell::pageSwitchCrossFades_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("animated") << false;
    QTest::newRow("reduce motion") << true;
}

void TestShell::pageSwitchCrossFades() {
    QFETCH(bool, reduceMotion);
    // The host reports the flag, and refresh reads it into the settings before the shell is built.
    host->reduceMotion = reduceMotion;
    awaitTask(settings->refresh());
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!state().refreshing());
    // Any fade from the first load has finished before the page changes.
    QTRY_VERIFY(!shell->content()->isFading());

    state().selectPage(1);
    // A fade runs only when motion is allowed; with reduced motion the page switches at once.
    QCOMPARE(shell->content()->isFading(), !reduceMotion);
    QTRY_VERIFY(!shell->content()->isFading());
    auto* column = qobject_cast<PageColumn*>(shell->content()->current());
    QVERIFY(column);
    QCOMPARE(column->title(), QStringLiteral("Ringkasan Sistem"));
}

void TestShell::laterSessionKeepsPageSearchAndData() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    const AppSession session = storeSession(UserRole::mentor);
    makeShell(session);
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    state().selectPage(4); // Profil
    // The profile page widget as built when it was first visited.
    QWidget* profilePage = state().page(PageId::profile);
    state().selectPage(1);
    state().setSearchText(QStringLiteral("budi"));
    // The state's logbooks before the session changes, to show below they are kept.
    const auto logbooksBefore = state().logbooks();

    AppSession changed = session;
    changed.user = changed.user.copyWith(QStringLiteral("Sari W. Putri"));
    changed.accessToken = QStringLiteral("akses-2");
    // The new session carries a renamed user and a new access token.
    shell->setSession(changed);

    QCOMPARE(shell->session().user.name, QStringLiteral("Sari W. Putri"));
    QCOMPARE(state().token(), QStringLiteral("akses-2"));
    // The selected page, the search text and the loaded data survive the session change.
    QCOMPARE(state().selectedIndex(), 1);
    QCOMPARE(state().searchText(), QStringLiteral("budi"));
    QCOMPARE(state().logbooks(), logbooksBefore);
    QCOMPARE(shell->sidebar()->profile()->nameLabel()->plainText(),
             QStringLiteral("Sari W. Putri"));
    // The profile page is the same one, kept.
    QCOMPARE(state().page(PageId::profile), profilePage);
    // Only the first load's three requests: a new session does not start another load.
    QVERIFY(server->requests().size() == 3);
}

void TestShell::confirmLogout_data() {
    QTest::addColumn<QString>("button");
    // How many times the logout callback must have run.
    QTest::addColumn<int>("logoutsExpected");
    QTest::newRow("Keluar") << QStringLiteral("Keluar") << 1;
    QTest::newRow("Batal") << QStringLiteral("Batal") << 0;
    // An empty button name means the dialog is dismissed with Escape.
    QTest::newRow("Esc") << QString() << 0;
}

void TestShell::confirmLogout() {
    QFETCH(QString, button);
    QFETCH(int, logoutsExpected);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // The sidebar's sign-out button asks first.
    QTest::mouseClick(shell->sidebar()->profile()->signOutButton(), Qt::LeftButton);
    ModalOverlay* dialog = ModalOverlay::topmost(shell);
    QVERIFY(dialog);
    if (button.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        // visibleButton looks up a shown button in the dialog by its text.
        QPushButton* answer = visibleButton(dialog, button);
        QVERIFY(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
    }
    QTRY_VERIFY(!ModalOverlay::topmost(shell));
    // The 60 ms wait is longer than the callback's 30 ms pause, so a started logout has had time
    // to finish.
    QTest::qWait(60);
    QCOMPARE(logouts, logoutsExpected);
}

// ---- Toast

void TestShell::toastTimeline_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("animated") << false;
    QTest::newRow("reduce motion") << true;
}

void TestShell::toastTimeline() {
    QFETCH(bool, reduceMotion);
    host->reduceMotion = reduceMotion;
    awaitTask(settings->refresh());
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), true, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    ManualClock clock;
    // The manual clock takes over before any toast exists, so all of a toast's timers are recorded
    // on it.
    shell->setToastScheduler(clock.scheduler());

    QPointer<Toast> toast = shell->showToast();
    QVERIFY(toast);
    // The toast is a child of the window, not of the shell.
    QCOMPARE(toast->parentWidget(), window.get());
    QCOMPARE(toast->message(), QStringLiteral("Penilaian tersimpan"));
    // A new toast is not visible yet; it becomes visible once its first frame is out.
    QVERIFY(!toast->state()->visible());
    // Shown once its first frame is out.
    QTRY_VERIFY(toast->state()->visible());
    // With motion allowed it fades in; with reduced motion its presence jumps straight to 1.
    QCOMPARE(toast->isAnimating(), !reduceMotion);
    QTRY_COMPARE(toast->presence(), 1.0);

    // In the corner, above the content; clicks go through.
    const QRect box = toast->boxRect().translated(toast->pos());
    // The box sits Toast::edgeDistance from the window's right and bottom edges.
    QCOMPARE(window->width() - (box.x() + box.width()), Toast::edgeDistance);
    QCOMPARE(window->height() - (box.y() + box.height()), Toast::edgeDistance);
    QVERIFY(box.width() <= Toast::maximumWidth);
    // The toast lets clicks pass through to the content beneath.
    QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    window->resize(800, 600);
    const QRect moved = toast->boxRect().translated(toast->pos());
    // After the resize the box keeps the same distance from the new right edge.
    QCOMPARE(800 - (moved.x() + moved.width()), Toast::edgeDistance);

    // A second toast is its own, on top.
    QPointer<Toast> second = shell->showToast();
    QCOMPARE(window->findChildren<Toast*>().size(), 2);

    // At 2399 ms the toast is still visible; at 2400 ms it starts leaving.
    clock.advanceTo(2399);
    QVERIFY(toast->state()->visible());
    clock.advanceTo(2400);
    QVERIFY(!toast->state()->visible());
    QCOMPARE(toast->isAnimating(), !reduceMotion);
    // Its presence falls to 0, with or without animation.
    QTRY_COMPARE(toast->presence(), 0.0);
    // Up to 2579 ms the toast still exists after the pending events run.
    clock.advanceTo(2579);
    QCoreApplication::processEvents();
    QVERIFY(toast);
    // Removed at 2580 ms, also when nothing animates.
    clock.advanceTo(2580);
    QTRY_VERIFY(!toast);
    // The second toast was scheduled at the same clock time, so it is removed at the same moment.
    QTRY_VERIFY(!second);
}

void TestShell::toastOnTheRealClock() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QElapsedTimer elapsed;
    elapsed.start();
    QPointer<Toast> toast = shell->showToast();
    QTRY_VERIFY(toast && toast->state()->visible());
    // Waits up to 4 s for the toast to start leaving or to vanish.
    QTRY_VERIFY_WITH_TIMEOUT(!toast || toast->state()->leaving(), 4000);
    // It started leaving no sooner than 2400 ms after it was shown.
    QVERIFY(elapsed.elapsed() >= 2400);
    QVERIFY(toast);
    // Then the toast is removed within 2 s, no sooner than 2580 ms after it was shown.
    QTRY_VERIFY_WITH_TIMEOUT(!toast, 2000);
    QVERIFY(elapsed.elapsed() >= 2580);

    // A toast whose shell goes away does nothing further.
    QPointer<Toast> orphan = shell->showToast();
    window.reset();
    // The toast is a child of the window, so destroying the window destroys it at once.
    QVERIFY(!orphan);
}

void TestShell::toastOpacity_data() {
    QTest::addColumn<bool>("reduceTransparency");
    QTest::newRow("translucent") << false;
    QTest::newRow("reduce transparency") << true;
}

void TestShell::toastOpacity() {
    QFETCH(bool, reduceTransparency);
    // The flag is read through the host and then refreshed into the settings.
    host->reduceTransparency = reduceTransparency;
    awaitTask(settings->refresh());
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), false);
    ManualClock clock;
    shell->setToastScheduler(clock.scheduler());
    Toast* toast = shell->showToast();
    QVERIFY(toast);
    // Fully opaque with reduced transparency; otherwise the alpha is qRound(0.94 × 255) =
    // qRound(239.7) = 240.
    QCOMPARE(toast->backgroundColor().alpha(), reduceTransparency ? 255 : qRound(0.94 * 255));
    // The colour itself matches the surface colour for the toast, whatever the alpha.
    QCOMPARE(toast->backgroundColor().rgb(), surface(toast).rgb());
}

// QTEST_MAIN builds a full application, which the widget tests need.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
