/*
 * Drives the shell's state through scripted HTTP replies and checks what it requests, stores and
 * shows for each role. Each test starts a fresh TestServer, scripts replies by method and path,
 * builds the API client from the server's settings and then the shell from a stored session. Every
 * check reads the shared fixture: state() for the loading, refreshing, error and offline flags;
 * the shell's content, toolbar and offline bar for what is on screen; and counters such as logouts
 * and logoutFinished for sign-outs. Data-driven slots pair a _data function, whose rows are read
 * back with QFETCH, with the test of the same name.
 */
#include "macos/common/text_format.h"
#include "macos/components/buttons.h"
#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/pages/dashboard_page.h"
#include "macos/pages/logbook_page.h"
#include "macos/pages/mentor_page.h"
#include "macos/pages/participant_page.h"
#include "macos/pages/profile_page.h"
#include "macos/pages/summary_page.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/shell_content.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_offline_bar.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_toolbar.h"
#include "support/shell_fixture.h"

#include <QGuiApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// The shell's state: what each role loads and when, the one-load guard, failures, the
// search and a later session. The shell runs inside an accessibility scope of its own against
// the scripted TLS test server on 127.0.0.1, for exact, failing and slow replies.
class TestShellState : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    // QTest runs init before each test function, once per data row, so every row gets a fresh
    // fixture; cleanup tears it down again afterwards.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void loadsTheCallsOfTheRoleTogether_data();
    void loadsTheCallsOfTheRoleTogether();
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
    void laterSessionKeepsPageSearchAndData();
    void pagesOfEachRole_data();
    void pagesOfEachRole();
    void failedSignOutOfABackgroundLoadIsShown_data();
    void failedSignOutOfABackgroundLoadIsShown();
    void gradeUsesTheTokenRenewedWhileTheSheetWasOpen();
    void stateRunsWithoutAView();
    void unreachableServerKeepsThePage_data();
    void unreachableServerKeepsThePage();
};

// Each row gives a role and the GET paths that role's load must send. The first path in each list
// is the one whose reply is held.
void TestShellState::loadsTheCallsOfTheRoleTogether_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("admin") << int(UserRole::admin) << QStringList{summaryPath};
    QTest::newRow("mentor") << int(UserRole::mentor)
                            << QStringList{logbooksPath, mentorParticipantsPath, mentorsPath};
    QTest::newRow("guruPendamping")
        << int(UserRole::guruPendamping) << QStringList{companionPath, mentorsPath};
}

void TestShellState::loadsTheCallsOfTheRoleTogether() {
    QFETCH(int, role);
    QFETCH(QStringList, paths);
    // A new server per test, so requests, holds and arrivals from earlier tests never count here.
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // The first request's reply is held until all requests of the load have arrived: a load
    // that waited for a reply before sending the next request would leave it held in vain.
    const QHash<QString, QByteArray> bodies{{summaryPath, summaryBody()},
                                            {logbooksPath, logbooksBody()},
                                            {mentorParticipantsPath, participantsBody()},
                                            {companionPath, participantsBody()},
                                            {mentorsPath, mentorsBody()}};
    // Every known path gets a reply, including paths the role never asks for. The comparison of
    // recorded paths further down proves that only the role's paths were requested.
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it) {
        const QString path = it.key();
        const QByteArray reply = it.value();
        // The "load" group lets the server count arrivals across all these paths. That count is
        // checked against the number of paths after the load.
        const ScriptedReply answer =
            ScriptedReply::json(200, reply).inGroup(QStringLiteral("load"));
        // Worked example: for the mentor row the logbooks reply waits until 3 requests of the
        // group have arrived, or 3 s have passed. For the admin row the summary is held until 1
        // arrival, so it is released at once.
        server->on("GET", path,
                   path == paths.first() ? answer.heldUntil(int(paths.size()), 3s) : answer);
    }
    makeApi(server->settings());
    // With the default second argument the shell starts its first load on its own. That is why
    // loading is already true before anything else is called.
    makeShell(storeSession(UserRole(role)));

    QVERIFY(state().loading());
    // The first load is visible: the spinner sits inside the current content instead of a page.
    QVERIFY(shell->content()->current()->isAncestorOf(shell->content()->spinner()));
    // The 10 s poll outlasts the 3 s hold. A hold that ran out would still let the load finish,
    // but then shows up as a failure in the expired-hold count.
    QTRY_VERIFY_WITH_TIMEOUT(!state().refreshing(), 10000);
    QVERIFY(!state().loading());
    QVERIFY(!state().errorMessage());
    QVERIFY(state().lastUpdated());

    // One arrival per path, and no hold released by its timeout, show that all requests went out
    // before any reply came back.
    QCOMPARE(server->arrivals(QStringLiteral("load")), paths.size());
    QCOMPARE(server->expiredHolds(), 0);
    QStringList expected = paths;
    expected.sort();
    // Equal lists also mean each path was requested exactly once, because a repeated request would
    // make the recorded list longer.
    QCOMPARE(pathsOf(server->requests()), expected);
    for (const RecordedRequest& request : server->requests()) {
        // Every request carries the stored session's access token as a bearer header.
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
    // Only the guruPendamping row reaches this branch.
    default:
        QCOMPARE(namesOf(state().participants()).size(), 2);
        QCOMPARE(namesOf(state().mentors()).size(), 2);
        QCOMPARE(state().attendanceTrend().size(), 1);
        // The companion reply's "data" is the summary.
        QCOMPARE(state().summary().value("total_participants", 0), 2);
        QVERIFY(state().logbooks().isEmpty());
        break;
    }
    // After a successful load the current content is a PageColumn for the first destination,
    // titled Dashboard.
    auto* column = qobject_cast<PageColumn*>(shell->content()->current());
    QVERIFY(column);
    QCOMPARE(column->title(), QStringLiteral("Dashboard"));
    // The heading's stamp is built from lastUpdated, formatted by clock, behind a fixed prefix.
    QCOMPARE(column->heading()->stampText(),
             QStringLiteral("Diperbarui ") + clock(*state().lastUpdated()));
}

// The 400 ms delay keeps the first load running while all five triggers below fire.
void TestShellState::refreshDuringLoadIsDropped() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()).after(400ms));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    activate();
    // The shell takes the keyboard when it is shown, so the shortcuts work at once.
    QTRY_VERIFY(shell->body()->hasFocus());

    // One recorded request means the load is in flight, so the triggers below land during it.
    QTRY_COMPARE(server->requests().size(), 1);
    QVERIFY(state().refreshing());
    IconButton* reload = shell->toolbar()->reloadButton();
    // While a load runs, the reload button is disabled and its spinner is shown in its place.
    QVERIFY(!reload->isEnabled());
    QVERIFY(shell->toolbar()->reloadSpinner()->isVisible());
#ifdef Q_OS_MACOS
    QCOMPARE(reload->toolTip(), QStringLiteral("Muat ulang data (⌘R)"));
#else
    QCOMPARE(reload->toolTip(), QStringLiteral("Muat ulang data (Ctrl+R)"));
#endif
    QCOMPARE(reload->accessibleName(), QStringLiteral("Muat ulang"));

    // ⌘R, the reload button, the menu item, a timer tick and a direct call are all dropped.
    QTest::keyClick(shell->body(), Qt::Key_R, Qt::ControlModifier);
    // A click on the disabled button does nothing by itself. The menu action, the tick and the
    // direct call rely on the state's own guard instead.
    QTest::mouseClick(reload, Qt::LeftButton);
    shell->menus()->refreshAction()->trigger();
    state().refreshTimerTick();
    // A dropped direct refresh still returns a task that can be awaited.
    awaitTask(state().refresh());
    QTRY_VERIFY(!state().refreshing());
    // Still one request: none of the five triggers started a second load.
    QCOMPARE(server->requests().size(), 1);
    QVERIFY(reload->isEnabled());
    QVERIFY(!shell->toolbar()->reloadSpinner()->isVisible());

    // Once it has ended, ⌘R loads again, visibly.
    QTest::keyClick(shell->body(), Qt::Key_R, Qt::ControlModifier);
    QTRY_COMPARE(server->requests().size(), 2);
    // A load started by the user is visible, with loading set, unlike the silent loads of timer
    // ticks and activations.
    QVERIFY(state().loading());
    QTRY_VERIFY(!state().refreshing());
}

// The 250 ms delay keeps the first load running long enough for a tick and an activation to arrive
// during it.
void TestShellState::timerAndActivationLoadSilently() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()).after(250ms));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));

    QVERIFY(state().refreshTimer());
    QVERIFY(state().refreshTimer()->isActive());
    // The timer fires every 60 000 ms, that is once a minute.
    QCOMPARE(state().refreshTimer()->interval(), 60'000);
    QTRY_COMPARE(server->requests().size(), 1);
    // A tick and an activation while the first load runs are skipped, not deferred.
    state().refreshTimerTick();
    // host->calls counts settings reads. It is taken here so the activation's own read can be
    // seen.
    const int readsBefore = host->calls;
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(host->calls, readsBefore + 1); // the settings are read again all the same
    QTRY_VERIFY(!state().refreshing());
    // Posted events are delivered first, so a transfer queued by a dropped trigger would show up
    // in the in-flight count.
    deliverPostedEvents();
    QCOMPARE(api->client().transfersInFlight(), 0);
    QCOMPARE(server->requests().size(), 1);

    // Later ticks and activations load silently: the page stays on screen.
    state().refreshTimerTick();
    QVERIFY(state().refreshing());
    QVERIFY(!state().loading());
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
    QTRY_VERIFY(!state().refreshing());
    QCOMPARE(server->requests().size(), 2);

    // Going inactive starts nothing. Only a later return to active loads.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!state().refreshing());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(state().refreshing());
    QVERIFY(!state().loading());
    QTRY_VERIFY(!state().refreshing());
    QCOMPARE(server->requests().size(), 3);
}

// The first load must succeed so there is earlier data for the failure to leave in place.
void TestShellState::failedSilentLoadReplacesThePage() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin));
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    const QDateTime loadedAt = *state().lastUpdated();

    // A refusal (a 4xx): the server answered, so it is not the network.
    server->on("GET", summaryPath,
               ScriptedReply::json(429, R"({"message":"Server sedang sibuk."})").after(100ms));
    // This refresh leaves loading false, so the page stays on screen while the request runs.
    auto load = state().refresh(true);
    QVERIFY(!state().loading());
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
    awaitTask(std::move(load));

    // The message comes from the reply's "message" field. lastUpdated and the summary keep the
    // values of the earlier success.
    QCOMPARE(state().errorMessage(),
             std::optional<QString>(QStringLiteral("Server sedang sibuk.")));
    QCOMPARE(state().lastUpdated(), std::optional<QDateTime>(loadedAt));
    QCOMPARE(state().summary().value("total_participants", 0), 42);
    ErrorState* error = shell->content()->errorState();
    // Even though the load was silent, its failure puts the error state in place of the page.
    QCOMPARE(shell->content()->current(), error);
    QCOMPARE(error->notice()->message(), QStringLiteral("Server sedang sibuk."));

    // "Coba lagi" runs a visible load; its success brings the page back.
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody(43)).after(100ms));
    // The retry is a visible load: loading is set and the earlier error is cleared at once, before
    // any reply arrives.
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    QVERIFY(state().loading());
    QVERIFY(!state().errorMessage());
    QTRY_VERIFY(!state().refreshing());
    QVERIFY(!state().errorMessage());
    QCOMPARE(state().summary().value("total_participants", 0), 43);
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
}

// Both rows reply at once with zero delay. The 403 row shows that a refusal of access leaves the
// session alone: logouts stays 0.
void TestShellState::failureMessages_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("message");
    QTest::newRow("the server's message")
        << 400 << QByteArray(R"({"message":"Permintaan tidak valid."})") << 0
        << QStringLiteral("Permintaan tidak valid.");
    QTest::newRow("forbidden is not a sign-out")
        << 403 << QByteArray(R"({"message":"Akses ditolak."})") << 0
        << QStringLiteral("Akses ditolak.");
}

void TestShellState::failureMessages() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(int, delayMs);
    QFETCH(QString, message);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath,
               ScriptedReply::json(status, reply).after(std::chrono::milliseconds(delayMs)));
    makeApi(server->settings(), HttpTimeouts{2000ms, 300ms});
    // Passing false keeps the shell from loading on its own, so the awaited refresh below is the
    // only load.
    makeShell(storeSession(UserRole::admin), false);
    awaitTask(state().refresh());
    QCOMPARE(state().errorMessage(), std::optional<QString>(message));
    // No load has ever succeeded, so lastUpdated stays empty.
    QVERIFY(!state().lastUpdated());
    QVERIFY(!state().loading());
    QCOMPARE(logouts, 0);
}

// Each row lists the paths whose call fails and the message that must be reported.
void TestShellState::failedCallStoresNothing_data() {
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("one of three") << QStringList{mentorParticipantsPath}
                                  << QStringLiteral("Gagal: peserta");
    // The later request fails first: the first failure in time is the one reported.
    QTest::newRow("two of three") << QStringList{logbooksPath, mentorsPath}
                                  << QStringLiteral("Gagal: mentor");
}

void TestShellState::failedCallStoresNothing() {
    QFETCH(QStringList, failing);
    QFETCH(QString, message);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // scriptMentor answers the mentor's three paths successfully, so the first refresh fills all
    // three lists.
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor), false);
    awaitTask(state().refresh());
    QVERIFY(state().lastUpdated());
    const QDateTime loadedAt = *state().lastUpdated();
    const auto logbooksBefore = state().logbooks();
    const auto participantsBefore = state().participants();
    const auto mentorsBefore = state().mentors();

    // The next load would bring different lists; one or two of its calls fail.
    server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody(5)));
    server->on("GET", mentorParticipantsPath,
               ScriptedReply::json(200, replyBody(Json{{"participants", Json::array()}})));
    server->on("GET", mentorsPath,
               ScriptedReply::json(200, replyBody(Json{{"mentors", Json::array()}})));
    const QHash<QString, QString> failures{{mentorParticipantsPath, QStringLiteral("peserta")},
                                           {logbooksPath, QStringLiteral("logbook")},
                                           {mentorsPath, QStringLiteral("mentor")}};
    // A later on() for the same path replaces the reply scripted just above, so only the paths in
    // failing return 422.
    for (const QString& path : failing) {
        const QByteArray reply =
            compactJson(Json{{"message", utf8Text(QStringLiteral("Gagal: ") + failures[path])}});
        // The logbooks (first in order) fail last.
        const auto delay = path == logbooksPath && failing.size() > 1 ? 300ms : 0ms;
        server->on("GET", path, ScriptedReply::json(422, reply).after(delay));
    }
    awaitTask(state().refresh());

    QCOMPARE(state().errorMessage(), std::optional<QString>(message));
    QCOMPARE(state().lastUpdated(), std::optional<QDateTime>(loadedAt));
    QCOMPARE(state().logbooks(), logbooksBefore);
    QCOMPARE(state().participants(), participantsBefore);
    QCOMPARE(state().mentors(), mentorsBefore);
    // Six requests means all three paths in each of the two loads. A failing call does not keep
    // the others of its load from being sent.
    QCOMPARE(server->requests().size(), 6);
}

// The flag is copied into the fixture's logoutFails, which makes the sign-out action fail or
// succeed.
void TestShellState::rejectedTokenSignsOut_data() {
    QTest::addColumn<bool>("signOutFails");
    QTest::newRow("sign-out completes") << false;
    QTest::newRow("sign-out fails") << true;
}

void TestShellState::rejectedTokenSignsOut() {
    QFETCH(bool, signOutFails);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // The token is refused, and so is its renewal.
    server->on("GET", summaryPath, ScriptedReply::json(401, R"({"message":"Token kedaluwarsa."})"));
    server->on("POST", refreshTokenPath,
               ScriptedReply::json(401, R"({"message":"Refresh token tidak valid."})"));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), false);
    // Set after the shell is made but before any load runs, because the shell was made with false
    // and has not loaded yet.
    logoutFails = signOutFails;

    bool failed = false;
    // When the sign-out fails, its error comes out of the awaited refresh as an exception.
    try {
        awaitTask(state().refresh());
    } catch (const KestrelError& error) {
        failed = true;
        QCOMPARE(error.message(), QStringLiteral("Sesi tidak dapat dihapus."));
    }
    QCOMPARE(failed, signOutFails);
    QCOMPARE(logouts, 1);
    // The load ended only after the sign-out had.
    QCOMPARE(logoutFinished, !signOutFails);
    // Whether the sign-out succeeded or failed, no error message is stored and no load counts as
    // done.
    QVERIFY(!state().errorMessage());
    QVERIFY(!state().refreshing());
    QVERIFY(!state().loading());
    QVERIFY(!state().lastUpdated());
    // The refused renewal is tried only once.
    QCOMPARE(server->requestsTo(refreshTokenPath).size(), 1);
}

void TestShellState::removalDuringLoadRendersNothing() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // Every mentor reply is delayed 200 ms. The mentors path is then replaced by a delayed 401, so
    // its renewal is refused after the window has gone.
    scriptMentor(200ms);
    server->on("GET", mentorsPath, ScriptedReply::json(401, "{}").after(200ms));
    server->on("POST", refreshTokenPath, ScriptedReply::json(401, "{}"));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor));
    // All three requests are sent before the window is destroyed.
    QTRY_COMPARE(server->requests().size(), 3);
    // The QPointer empties when the state is destroyed. The check after reset proves that the
    // state goes with the window.
    QPointer<MacosShellState> gone(&state());
    window.reset();
    QVERIFY(!gone);
    // The replies arrive into a removed shell: nothing is rendered, nobody is signed out, even
    // once the rejected read's renewal has been refused and announced.
    QTRY_COMPARE(server->requestsTo(refreshTokenPath).size(), 1);
    // Waiting for the renewal, the pending refresh and the transfers to end, then flushing posted
    // events, lets any late handler run before logouts is checked.
    QTRY_VERIFY(!api->hasPendingRefresh());
    QTRY_COMPARE(api->client().transfersInFlight(), 0);
    deliverPostedEvents();
    QCOMPARE(logouts, 0);
}

// Each row gives a search text and the entries expected to remain in each of the three lists. Row
// names tell which field the text is meant to match.
void TestShellState::searchFiltersEachList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("participants");
    QTest::addColumn<QStringList>("logbooks");
    QTest::addColumn<QStringList>("mentors");
    const QStringList allParticipants{QStringLiteral("Budi Santoso"),
                                      QStringLiteral("Siti Aminah")};
    const QStringList allLogbooks{QStringLiteral("Membuat API presensi"),
                                  QStringLiteral("Desain halaman profil")};
    const QStringList allMentors{QStringLiteral("Andi Wijaya"), QStringLiteral("Rina Kusuma")};
    QTest::newRow("empty") << QString() << allParticipants << allLogbooks << allMentors;
    QTest::newRow("blanks only") << QStringLiteral("   ") << allParticipants << allLogbooks
                                 << allMentors;
    QTest::newRow("name in capitals")
        << QStringLiteral("BUDI") << QStringList{QStringLiteral("Budi Santoso")}
        << QStringList{QStringLiteral("Membuat API presensi")} << QStringList{};
    QTest::newRow("school, trimmed")
        << QStringLiteral("  smk ") << QStringList{QStringLiteral("Budi Santoso")} << QStringList{}
        << QStringList{};
    QTest::newRow("major") << QStringLiteral("akuntan")
                           << QStringList{QStringLiteral("Siti Aminah")} << QStringList{}
                           << QStringList{};
    QTest::newRow("readable status")
        << QStringLiteral("menunggu review") << QStringList{}
        << QStringList{QStringLiteral("Membuat API presensi")} << QStringList{};
    QTest::newRow("division") << QStringLiteral("teknologi") << QStringList{} << QStringList{}
                              << QStringList{QStringLiteral("Andi Wijaya")};
    QTest::newRow("position") << QStringLiteral("ahli") << QStringList{} << QStringList{}
                              << QStringList{QStringLiteral("Rina Kusuma")};
    QTest::newRow("in both lists")
        << QStringLiteral("siti") << QStringList{QStringLiteral("Siti Aminah")}
        << QStringList{QStringLiteral("Desain halaman profil")} << QStringList{};
}

void TestShellState::searchFiltersEachList() {
    QFETCH(QString, text);
    QFETCH(QStringList, participants);
    QFETCH(QStringList, logbooks);
    QFETCH(QStringList, mentors);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    makeShell(storeSession(UserRole::mentor), false);
    awaitTask(state().refresh());

    state().setSearchText(text);
    // The query is the text trimmed and lowercased. For example "  smk " becomes "smk" and "BUDI"
    // becomes "budi"; blanks only become empty, which matches everything.
    QCOMPARE(state().query(), text.trimmed().toLower());
    QCOMPARE(namesOf(state().filteredParticipants()), participants);
    QCOMPARE(titlesOf(state().filteredLogbooks()), logbooks);
    QCOMPARE(namesOf(state().filteredMentors()), mentors);
    // The dashboard's lists are never filtered.
    QCOMPARE(state().participants().size(), 2);
}

void TestShellState::laterSessionKeepsPageSearchAndData() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    // The session is kept so a changed copy can be handed to the shell later.
    const AppSession session = storeSession(UserRole::mentor);
    makeShell(session);
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    // Visiting the profile page makes it, so its identity can be compared after the session
    // changes.
    state().selectPage(4); // Profil
    QWidget* profilePage = shell->page(PageId::profile);
    // Index 1 is the mentor's participants page, a searchable list.
    state().selectPage(1);
    state().setSearchText(QStringLiteral("budi"));
    const auto logbooksBefore = state().logbooks();

    AppSession changed = session;
    changed.user = changed.user.copyWith(QStringLiteral("Sari W. Putri"));
    changed.accessToken = QStringLiteral("akses-2");
    // Only the name and the access token differ from the first session.
    shell->setSession(changed);

    QCOMPARE(shell->session().user.name, QStringLiteral("Sari W. Putri"));
    QCOMPARE(state().token(), QStringLiteral("akses-2"));
    QCOMPARE(state().selectedIndex(), 1);
    QCOMPARE(state().searchText(), QStringLiteral("budi"));
    QCOMPARE(state().logbooks(), logbooksBefore);
    QCOMPARE(shell->sidebar()->profile()->nameLabel()->plainText(),
             QStringLiteral("Sari W. Putri"));
    // The profile page is the same one, kept.
    QCOMPARE(shell->page(PageId::profile), profilePage);
    // Three requests are the mentor's first load alone, so the new session loaded nothing again.
    QVERIFY(server->requests().size() == 3);
}

// The peserta and verifikator rows have no destinations, so that test ends after comparing the
// empty lists.
void TestShellState::pagesOfEachRole_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("admin") << int(UserRole::admin)
                           << QList<int>{int(PageId::dashboard), int(PageId::summary),
                                         int(PageId::profile)}
                           << QStringList{QStringLiteral("Dashboard"),
                                          QStringLiteral("Ringkasan Sistem"),
                                          QStringLiteral("Profil")};
    QTest::newRow("mentor") << int(UserRole::mentor)
                            << QList<int>{int(PageId::dashboard), int(PageId::participants),
                                          int(PageId::logbooks), int(PageId::mentors),
                                          int(PageId::profile)}
                            << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Peserta"),
                                           QStringLiteral("Review Logbook"),
                                           QStringLiteral("Daftar Mentor"),
                                           QStringLiteral("Profil")};
    QTest::newRow("guruPendamping")
        << int(UserRole::guruPendamping)
        << QList<int>{int(PageId::dashboard), int(PageId::participants), int(PageId::mentors),
                      int(PageId::profile)}
        << QStringList{QStringLiteral("Dashboard"), QStringLiteral("Peserta"),
                       QStringLiteral("Daftar Mentor"), QStringLiteral("Profil")};
    QTest::newRow("peserta") << int(UserRole::peserta) << QList<int>{} << QStringList{};
    QTest::newRow("verifikator") << int(UserRole::verifikator) << QList<int>{} << QStringList{};
}

void TestShellState::pagesOfEachRole() {
    QFETCH(int, role);
    QFETCH(QList<int>, pages);
    QFETCH(QStringList, titles);
    // Each destination's title and icon must match shellPage's entry for the same id.
    const QList<Destination> destinations = destinationsFor(UserRole(role));
    QList<int> ids;
    QStringList shown;
    for (const Destination& destination : destinations) {
        ids << int(destination.id);
        shown << destination.title;
        QCOMPARE(destination.title, shellPage(destination.id).title);
        QVERIFY(destination.icon == shellPage(destination.id).icon);
    }
    QCOMPARE(ids, pages);
    QCOMPARE(shown, titles);
    if (destinations.isEmpty()) {
        return;
    }

    // Each page is made by its own kind, kept, and searchable only when it is a list.
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    makeApi(server->settings());
    // No replies are scripted and no load runs, so every page is built without data.
    makeShell(storeSession(UserRole(role)), false);
    for (int index = 0; index < destinations.size(); ++index) {
        const PageId id = destinations.at(index).id;
        state().selectPage(index);
        QCOMPARE(state().currentPage(), std::optional<PageId>(id));
        QCOMPARE(state().currentTitle(), titles.at(index));
        const bool searchable =
            id == PageId::participants || id == PageId::logbooks || id == PageId::mentors;
        QCOMPARE(state().pageIsSearchable(), searchable);
        // focusSearch reports whether the search took focus, which happens only on list pages.
        QCOMPARE(state().focusSearch(), searchable);
        QWidget* page = shell->page(id);
        QVERIFY(page);
        // A second lookup returns the same widget: each page is made once and then kept.
        QCOMPARE(shell->page(id), page);
        switch (id) {
        case PageId::logbooks:
            QVERIFY(qobject_cast<LogbookPage*>(page));
            break;
        case PageId::summary:
            QVERIFY(qobject_cast<SummaryPage*>(page));
            break;
        case PageId::profile:
            QVERIFY(qobject_cast<ProfilePage*>(page));
            break;
        case PageId::dashboard:
            QVERIFY(qobject_cast<DashboardPage*>(page));
            break;
        case PageId::participants:
            QVERIFY(qobject_cast<ParticipantPage*>(page));
            break;
        case PageId::mentors:
            QVERIFY(qobject_cast<MentorPage*>(page));
            break;
        }
    }
}

// When the sign-out fails, the shown message is the sign-out error's message behind a fixed
// prefix.
void TestShellState::failedSignOutOfABackgroundLoadIsShown_data() {
    QTest::addColumn<bool>("signOutFails");
    QTest::addColumn<QString>("message");
    QTest::newRow("sign-out completes") << false << QString();
    QTest::newRow("sign-out fails")
        << true << QStringLiteral("Data gagal dimuat: Sesi tidak dapat dihapus.");
}

void TestShellState::failedSignOutOfABackgroundLoadIsShown() {
    QFETCH(bool, signOutFails);
    QFETCH(QString, message);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    // Both the token and its renewal are refused, so the load ends in a sign-out.
    server->on("GET", summaryPath, ScriptedReply::json(401, R"({"message":"Token kedaluwarsa."})"));
    server->on("POST", refreshTokenPath,
               ScriptedReply::json(401, R"({"message":"Refresh token tidak valid."})"));
    makeApi(server->settings());
    makeShell(storeSession(UserRole::admin), false);
    logoutFails = signOutFails;

    // A background load, started and left: nobody awaits it to take the failure.
    state().refreshTimerTick();
    QVERIFY(state().refreshing());
    QTRY_VERIFY(!state().refreshing());
    QCOMPARE(logouts, 1);
    QCOMPARE(logoutFinished, !signOutFails);
    if (message.isEmpty()) {
        QVERIFY(!state().errorMessage());
        return;
    }
    // Still signed in: the failure replaces the page, and "Coba lagi" tries again.
    QCOMPARE(state().errorMessage(), std::optional<QString>(message));
    ErrorState* error = shell->content()->errorState();
    QCOMPARE(shell->content()->current(), error);
    QCOMPARE(error->notice()->message(), message);
    // The retry meets the same two 401 replies, so it signs out a second time.
    error->retryButton()->click();
    QVERIFY(state().refreshing());
    QTRY_VERIFY(!state().refreshing());
    QCOMPARE(logouts, 2);
}

// The state alone, with no shell view: it loads, and its actions come out as requests that
// nothing has to answer; a confirmed sign-out goes to the gate's action.
void TestShellState::stateRunsWithoutAView() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    makeApi(server->settings());
    int signOuts = 0;
    // The lambda stands in for the gate's sign-out action and only counts calls.
    MacosShellState alone(storeSession(UserRole::mentor), *api, [&signOuts]() -> QCoro::Task<void> {
        ++signOuts;
        co_return;
    });
    awaitTask(alone.refresh());
    QVERIFY(alone.lastUpdated());
    QVERIFY(!alone.logbooks().isEmpty());

    QSignalSpy reviews(&alone, &MacosShellState::reviewRequested);
    QSignalSpy editors(&alone, &MacosShellState::profileEditorRequested);
    QSignalSpy confirmations(&alone, &MacosShellState::logoutConfirmationRequested);
    // The start actions only emit request signals; nothing is waiting to answer them, and the
    // confirmation request does not sign anyone out.
    alone.startReviewLogbook(alone.logbooks().at(1));
    alone.startEditProfile();
    alone.startConfirmLogout();
    QCOMPARE(reviews.size(), 1);
    QCOMPARE(reviews.at(0).at(0).value<WindowsLogbook>().id, alone.logbooks().at(1).id);
    QCOMPARE(editors.size(), 1);
    QCOMPARE(confirmations.size(), 1);
    QCOMPARE(signOuts, 0);

    QSignalSpy saved(&alone, &MacosShellState::gradeSaved);
    // gradeSavedAndClosed emits gradeSaved once.
    awaitTask(alone.gradeSavedAndClosed());
    QCOMPARE(saved.size(), 1);
    // signOut runs the action given to the constructor.
    awaitTask(alone.signOut());
    QCOMPARE(signOuts, 1);
}

// In the time-out row a 200 reply is delayed 2000 ms. A status of 0 makes the server unreachable
// instead of scripting a reply.
void TestShellState::unreachableServerKeepsThePage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("a 503") << 503 << 0;
    QTest::newRow("a 500") << 500 << 0;
    QTest::newRow("time-out") << 200 << 2000;
    QTest::newRow("server gone") << 0 << 0;
}

// A load that cannot reach the server keeps the data on screen under the offline bar, signs
// nothing out, tries again on its own with a growing wait, and the first load that succeeds
// ends it.
void TestShellState::unreachableServerKeepsThePage() {
    QFETCH(int, status);
    QFETCH(int, delayMs);
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
    makeApi(server->settings(), HttpTimeouts{2000ms, 300ms});
    makeShell(storeSession(UserRole::admin));
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    const QDateTime loadedAt = *state().lastUpdated();
    QVERIFY(shell->offlineBar()->isHidden());
    QVERIFY(!state().retryTimer());

    if (status == 0) {
        server->becomeUnreachable();
    } else {
        server->on("GET", summaryPath,
                   ScriptedReply::json(status, R"({"message":"Server sedang sibuk."})")
                       .after(std::chrono::milliseconds(delayMs)));
    }
    // "Muat ulang" while offline-to-be: the page stays on screen throughout.
    awaitTask(state().refresh());
    // Unreachable is not an error: offline is set, errorMessage stays empty and nobody is signed
    // out.
    QVERIFY(state().offline());
    QVERIFY(!state().errorMessage());
    QCOMPARE(logouts, 0);
    QCOMPARE(state().lastUpdated(), std::optional<QDateTime>(loadedAt));
    QCOMPARE(state().summary().value("total_participants", 0), 42);
    QVERIFY(qobject_cast<PageColumn*>(shell->content()->current()));
    QVERIFY(shell->offlineBar()->isVisible());
    // The bar shows the time of the last success, formatted by dayMonthClock.
    QCOMPARE(shell->offlineBar()->message(),
             QStringLiteral("Tidak ada koneksi ke server. Data terakhir: ") +
                 dayMonthClock(loadedAt));

    // The tries of their own: 30 s, then twice as long each time up to 5 minutes; the
    // 60-second ticks wait meanwhile.
    QVERIFY(state().retryTimer()->isActive());
    QCOMPARE(state().retryTimer()->interval(), 30'000);
    const qsizetype before = server->requests().size();
    // A tick while offline starts no load; refreshing stays false.
    state().refreshTimerTick();
    QVERIFY(!state().refreshing());
    // Each failed refresh doubles the wait, capped at 300 000 ms: 30 000 → 60 000 → 120 000 → 240
    // 000 → 300 000 → 300 000.
    for (const int expected : {60'000, 120'000, 240'000, 300'000, 300'000}) {
        awaitTask(state().refresh());
        QVERIFY(!state().loading());
        QCOMPARE(state().retryTimer()->interval(), expected);
    }
    // An unreachable server records no requests; otherwise each of the five refreshes records one.
    QCOMPARE(server->requests().size(), status == 0 ? before : before + 5);

    // "Coba lagi" on the bar: the server answers again, and the bar goes.
    server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody(43)));
    if (status == 0) {
        QVERIFY(server->becomeReachable());
    }
    // The bar's retry is silent: loading stays false while it runs.
    QTest::mouseClick(shell->offlineBar()->retryButton(), Qt::LeftButton);
    QVERIFY(!state().loading());
    QTRY_VERIFY(!state().refreshing());
    QVERIFY(!state().offline());
    // A success stops the retry timer, hides the bar and stores the new total of 43.
    QVERIFY(!state().retryTimer()->isActive());
    QVERIFY(shell->offlineBar()->isHidden());
    QCOMPARE(state().summary().value("total_participants", 0), 43);
}

// QTEST_MAIN generates main(), which runs the private slots. The member defined after it still
// belongs to the class declared above.
QTEST_MAIN(TestShellState)
// A session renewed while the grading sheet is open (the gate hands the shell the new tokens)
// is the one the grade goes out with: the old token would be refused, and a second renewal
// with the rotated refresh token would end the session.
void TestShellState::gradeUsesTheTokenRenewedWhileTheSheetWasOpen() {
    server = std::make_unique<TestServer>();
    QVERIFY(server->start());
    scriptMentor();
    // The grade is posted to this path, and its reply is scripted to succeed.
    const QString gradePath = TestServer::apiPath(QStringLiteral("logbook/nilai/"));
    server->on("POST", gradePath, ScriptedReply::json(200, R"({"success":true})"));
    makeApi(server->settings());
    const AppSession opened = storeSession(UserRole::mentor);
    makeShell(opened);
    // The window must be exposed before a sheet can open on it.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(state().lastUpdated());
    QTRY_VERIFY(!state().refreshing());
    QVERIFY(!state().logbooks().isEmpty());

    // The review keeps running as a captured task while the sheet is filled in and saved.
    auto review = captureTask(shell->reviewLogbook(state().logbooks().first()));
    ReviewSheet* sheet = nullptr;
    // Polls until the review's sheet exists, keeping the pointer it finds.
    QTRY_VERIFY((sheet = window->findChild<ReviewSheet*>()));
    AppSession renewed = opened;
    renewed.accessToken = QStringLiteral("akses-2");
    renewed.refreshToken = QStringLiteral("segar-2");
    // The renewed session is handed to the state directly, while the sheet is still open.
    state().setSession(renewed);

    sheet->noteEdit()->setPlainText(QStringLiteral("Rapi dan lengkap."));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(awaitTask(std::move(review)).succeeded());

    const QList<RecordedRequest> grades = server->requestsTo(gradePath);
    QCOMPARE(grades.size(), 1);
    // The grade went out once, with the renewed access token.
    QCOMPARE(grades.first().header("Authorization"), QByteArray("Bearer akses-2"));
}

#include "tst_shell_state.moc"
