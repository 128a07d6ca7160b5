/*
 * Tests how the macOS session gate moves between its loading view, the login screen and the shell
 * as a stored session is read, renewed, changed, expired or signed out. Each slot builds the app
 * under test through start(), over a session store and a TLS test server that init() creates anew.
 * The slot then drives the app with awaitTask, QTRY_* polling and scripted server replies. The
 * anonymous-namespace helpers write sessions the way a sign-in does, build token replies and read
 * back menus, sidebar titles and revoked tokens. cleanup() destroys the app before the server and
 * store it was built over.
 */
#include "macos/common/text_format.h"
#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/kestrel_app.h"
#include "macos/login/login.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/overlays/photo_viewer.h"
#include "macos/overlays/toast.h"
#include "macos/session_gate.h"
#include "macos/sheets/edit_profile_sheet.h"
#include "macos/sheets/review_sheet.h"
#include "macos/shell/platform_menu.h"
#include "macos/shell/shell.h"
#include "macos/shell/shell_menus.h"
#include "macos/shell/shell_offline_bar.h"
#include "macos/shell/shell_sidebar.h"
#include "macos/shell/shell_state.h"
#include "macos/shell/shell_toolbar.h"
#include "macos/style/accessibility_settings.h"
#include "main_macos.h"
#include "services/api_service.h"
#include "services/workspace_cache.h"
#include "support/session_fixture.h"
#include "support/shell_fixture.h"
#include "support/test_server.h"
#include "support/test_support.h"
#include "support/widget_lookup.h"

#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Builds the one account these tests use. Its id 7 matches tokenReply's default id, and the
// offline test compares a shown shell's user against a fresh call, so these fields must stay
// fixed.
AppUser userWithRole(UserRole role, const QString& name = QStringLiteral("Sari Wulandari")) {
    AppUser user;
    user.id = 7;
    user.name = name;
    user.email = QStringLiteral("sari@kestrel.test");
    user.role = role;
    return user;
}

// Stores a session the way a sign-in does; `lifetime` decides whether its token is fresh.
void storeSession(const TemporarySessionStore& store, UserRole role, qint64 lifetime = 3600,
                  const QString& refreshToken = QStringLiteral("segar-1")) {
    // Each call makes its own service over the store, so the session sits in the store's files
    // before any gate is started. awaitTask waits for the save to finish, so a later start() reads
    // it.
    auto service = store.makeService();
    // Arguments go in this order: lifetime, refresh token, access token, user. The tests later
    // expect the access token "akses-1" on the shell and "segar-1" among the revoked refresh
    // tokens.
    awaitTask(service->save(lifetime, refreshToken, QStringLiteral("akses-1"), userWithRole(role)));
}

// The titles in the menu "Navigasi" of `bar`, each with its shortcut.
QStringList navigationMenu(const QMenuBar* bar) {
    // Returns an empty list when the bar has no "Navigasi" menu, which the sign-out row of
    // menusFollowTheRoleOfEachSession checks. PortableText gives text such as "Dashboard Ctrl+1",
    // the form the expected lists use.
    QStringList items;
    for (QAction* menu : bar->actions()) {
        if (menu->text() != u"Navigasi") {
            continue;
        }
        for (QAction* item : menu->menu()->actions()) {
            items << item->text() + QLatin1Char(' ') +
                         item->shortcut().toString(QKeySequence::PortableText);
        }
    }
    return items;
}

// Titles come back in sidebar order. Tests compare either the whole list or only its first entry.
QStringList sidebarTitles(const MacosShell* shell) {
    QStringList titles;
    for (const SidebarItem* item : shell->sidebar()->items()) {
        titles << item->title();
    }
    return titles;
}

// Built once, before any test runs. The same strings both script replies and filter recorded
// requests, so a scripted path and a checked path cannot drift apart.
const QString gradePath = TestServer::apiPath(QStringLiteral("logbook/nilai/"));
const QString profilePath = TestServer::apiPath(QStringLiteral("profile/"));
const QString logoutPath = TestServer::apiPath(QStringLiteral("auth/logout/"));
const QString loginPath = TestServer::apiPath(QStringLiteral("auth/login/"));

// The reply of a sign-in or a renewal: {"success": true, "data": {...}} with the two tokens and
// a user of `role` ("role" as the server sends it) and `id`.
QByteArray tokenReply(const QByteArray& token, const QByteArray& refreshToken,
                      const QByteArray& role, int id = 7) {
    // `role` goes in without quotes, so callers pass the JSON value itself. For example,
    // tokenReply("akses-2", "segar-2", "4") yields
    // {"success":true,"data":{"token":"akses-2","refresh_token":"segar-2","expires_in":3600,"user":{"id":7,"name":"Sari
    // Wulandari","role":4}}}.
    return R"({"success":true,"data":{"token":")" + token + R"(","refresh_token":")" +
           refreshToken + R"(","expires_in":3600,"user":{"id":)" + QByteArray::number(id) +
           R"(,"name":"Sari Wulandari","role":)" + role + "}}}";
}

// The refresh tokens the server was asked to revoke.
QStringList revokedTokens(const TestServer& server) {
    // Each logout request adds one entry; a body without "refresh_token" adds an empty string. The
    // list is therefore as long as the number of logout requests the server recorded.
    QStringList revoked;
    for (const RecordedRequest& request : server.requestsTo(logoutPath)) {
        revoked << QString::fromStdString(request.json().value("refresh_token", ""));
    }
    return revoked;
}

} // namespace

// The gate decides between the loading view, the login screen and the shell, and follows
// every stored and expired session. Everything runs against real session files and a real
// TLS server on 127.0.0.1.
class TestSessionGate : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function, and once more before each data row. A failed
    // QVERIFY here fails that test before its body runs.
    void init() {
        // The workspaces, drafts and outboxes of this test's accounts stay in a folder of its
        // own.
        dataHome = std::make_unique<QTemporaryDir>();
        QVERIFY(dataHome->isValid());
        // Set before any app exists in this test. Every workspace cache built later in the test
        // then resolves under the new folder.
        qputenv("XDG_DATA_HOME", dataHome->path().toUtf8());
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        store = std::make_unique<TemporarySessionStore>();
    }
    // The app goes first, so its gate and shell are torn down while the server and store still
    // exist. dataHome is left alone here; the next init() replaces it, and the old QTemporaryDir
    // removes its folder when destroyed.
    void cleanup() {
        root.reset();
        server.reset();
        store.reset();
    }

    // The first state check runs before the event loop turns, so the loading view is still up. An
    // empty store needs no renewal, so no request ever reaches the server.
    void emptyStoreShowsLoadingThenLogin() {
        start();
        QCOMPARE(gate().state(), MacosSessionGate::State::loading);
        QVERIFY(gate().currentView()->findChild<Spinner*>());
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QVERIFY(gate().currentView()->findChild<MacosLogin*>());
        QVERIFY(!gate().currentView()->findChild<Spinner*>());
        QVERIFY(server->requests().isEmpty());
    }

    // The peserta and verifikator rows hold a complete, fresh session yet must land on login. The
    // mentor row deletes the access-token file, so the session is incomplete.
    void unusableStoredSessionsShowLoginAndStayStored_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("withAccessToken");
        QTest::newRow("peserta with a fresh token") << int(UserRole::peserta) << true;
        QTest::newRow("verifikator with a fresh token") << int(UserRole::verifikator) << true;
        QTest::newRow("mentor without access token") << int(UserRole::mentor) << false;
    }
    // Beyond showing login, the gate must delete nothing. In the mentor row the token file stays
    // absent only because the test removed it.
    void unusableStoredSessionsShowLoginAndStayStored() {
        QFETCH(int, role);
        QFETCH(bool, withAccessToken);
        storeSession(*store, UserRole(role));
        if (!withAccessToken) {
            QVERIFY(QFile::remove(store->fileOf(QStringLiteral("active_session_token"))));
        }
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QVERIFY(gate().currentView()->findChild<MacosLogin*>());
        QVERIFY(store->holds(QStringLiteral("active_session_user")));
        QCOMPARE(store->holds(QStringLiteral("active_session_token")), withAccessToken);
        QVERIFY(store->holds(QStringLiteral("active_session_refresh_token")));
    }

    // The QPointer clears itself when the shell is deleted, which lets QTRY_VERIFY wait for that
    // deletion. Calling expire() on the gate's own service is enough to bring back the login
    // screen.
    void storedSessionShowsShellUntilItExpires() {
        storeSession(*store, UserRole::mentor);
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QPointer<MacosShell> first = gate().currentView()->findChild<MacosShell*>();
        QVERIFY(first);
        QCOMPARE(first->session().user.role, UserRole::mentor);

        // An ended session returns to the login screen...
        awaitTask(gate().sessionService().expire());
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QTRY_VERIFY(!first);

        // ...and a new sign-in builds a new shell.
        signIn(tokenReply("akses-2", "segar-2", "4"));
        auto* second = gate().currentView()->findChild<MacosShell*>();
        QVERIFY(second);
        QCOMPARE(second->session().user.role, UserRole::guruPendamping);
        QCOMPARE(second->session().accessToken, std::optional<QString>(QStringLiteral("akses-2")));
    }

    // The spy is attached before the update, so any re-render would be counted. The announced
    // peserta role must neither re-render the gate nor replace the admin role it shows.
    void announcedSessionOfRefusedRoleChangesNothing() {
        storeSession(*store, UserRole::admin);
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QSignalSpy rendered(&gate(), &MacosSessionGate::rendered);
        awaitTask(gate().sessionService().updateUser(userWithRole(UserRole::peserta)));
        deliverPostedEvents(); // the announcement has been heard
        QCOMPARE(rendered.count(), 0);
        QCOMPARE(gate().session()->user.role, UserRole::admin);
    }

    // setSession must update the existing shell in place rather than rebuild it. It must also
    // write the change through to the user file on disk.
    void changedSessionKeepsTheShellAndIsStored() {
        storeSession(*store, UserRole::mentor);
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QPointer<MacosShell> shell = gate().currentView()->findChild<MacosShell*>();

        AppSession changed = *gate().session();
        changed.user = changed.user.copyWith(QStringLiteral("Sari W. Putri"));
        awaitTask(gate().setSession(changed));

        QVERIFY(shell);
        QCOMPARE(gate().currentView()->findChild<MacosShell*>(), shell.data());
        QCOMPARE(shell->session().user.name, QStringLiteral("Sari W. Putri"));
        QFile userFile(store->fileOf(QStringLiteral("active_session_user")));
        QVERIFY(userFile.open(QIODevice::ReadOnly));
        QVERIFY(userFile.readAll().contains("Sari W. Putri"));
    }

    // A stale token that cannot be renewed: a server that cannot be reached (gone, or
    // answering 503) starts the shell of the stored account offline with the session kept; a
    // refusal ends the session as always; a server that is there but not trusted shows the
    // login screen with the reason, the session kept.
    void staleTokenThatCannotBeRenewed_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("kept");
        // The enum values travel as ints, so each row compares directly with int(gate().state()).
        const int shell = int(MacosSessionGate::State::signedIn);
        const int login = int(MacosSessionGate::State::signedOut);
        QTest::newRow("nothing listens") << QStringLiteral("closed port") << shell << true;
        QTest::newRow("stopped") << QStringLiteral("stopped") << shell << true;
        QTest::newRow("503") << QStringLiteral("503") << shell << true;
        QTest::newRow("refused") << QStringLiteral("401") << login << false;
        QTest::newRow("untrusted certificate") << QStringLiteral("untrusted") << login << true;
    }
    // The local `server` string shadows the member, so the member is reached through this->server
    // throughout.
    void staleTokenThatCannotBeRenewed() {
        QFETCH(QString, server);
        QFETCH(int, state);
        QFETCH(bool, kept);
        // A token that expires now needs a renewal.
        storeSession(*store, UserRole::mentor, 0);
        ServerSettings settings = this->server->settings();
        const QString refreshPath = TestServer::apiPath(QStringLiteral("auth/refresh/"));
        // A closed port refuses the connection, and "stopped" makes the test server itself
        // unreachable. "untrusted" clears the extra CA certificates, so the client rejects the
        // test server's certificate. Otherwise the row string is a status code: "503" or "401"
        // goes through toInt and is scripted for the renewal with body "{}".
        if (server == u"closed port") {
            settings.host = QStringLiteral("127.0.0.1:%1").arg(reserveClosedPort());
        } else if (server == u"stopped") {
            this->server->becomeUnreachable();
        } else if (server == u"untrusted") {
            settings.extraCaCertificates.clear();
        } else {
            this->server->on("POST", refreshPath, ScriptedReply::json(server.toInt(), "{}"));
        }
        start(settings);
        // The test waits for loading to end rather than for a set state, because the expected
        // state differs by row.
        QTRY_VERIFY(!gate().loading());
        QCOMPARE(int(gate().state()), state);
        // All four keys are checked in every row and must match `kept`; QVERIFY2 names the failing
        // key.
        for (const char* key : {"active_session_token", "active_session_refresh_token",
                                "active_session_token_expires_at", "active_session_user"}) {
            QVERIFY2(store->holds(QString::fromLatin1(key)) == kept, key);
        }
        // In an offline start the shell keeps the stored, unrenewed token "akses-1" and the stored
        // user. return ends the row before the login checks.
        if (state == int(MacosSessionGate::State::signedIn)) {
            QVERIFY(gate().startedOffline());
            MacosShell* shown = gate().shell();
            QVERIFY(shown);
            QVERIFY(shown->state().offline());
            QCOMPARE(shown->session().user, userWithRole(UserRole::mentor));
            QCOMPARE(shown->session().accessToken,
                     std::optional<QString>(QStringLiteral("akses-1")));
            QCOMPARE(sidebarTitles(shown).first(), QStringLiteral("Dashboard"));
            return;
        }
        // Only the untrusted row must show a notice, and its message must begin with the handshake
        // error. The 401 row checks only the state and the files.
        QVERIFY(!gate().startedOffline());
        auto* notice = gate().currentView()->findChild<InlineNotice*>();
        if (server == u"untrusted") {
            QVERIFY(notice);
            QVERIFY2(notice->message().startsWith(
                         QStringLiteral("The connection errored: SSL handshake failed")),
                     qPrintable(notice->message()));
        }
    }

    // An offline start shows the account's last workspace under the bar; signing out deletes
    // it.
    void offlineStartShowsTheLastWorkspace() {
        storeSession(*store, UserRole::mentor, 0);
        const AppUser user = userWithRole(UserRole::mentor);
        // One hour back. The offline bar's message must end with dayMonthClock of this same time.
        const QDateTime loadedAt = QDateTime::currentDateTime().addSecs(-3600);
        QString file;
        {
            WorkspaceCache cache;
            WorkspaceRecords records;
            records.user = user;
            WindowsLogbook logbook;
            logbook.id = 31;
            logbook.title = QStringLiteral("Instalasi jaringan");
            logbook.participant = QStringLiteral("Budi Santoso");
            logbook.status = QStringLiteral("menunggu_review");
            records.logbooks = {logbook};
            records.loadedAt = loadedAt;
            cache.store(records);
            cache.flush();
            awaitTask(cache.settled());
            file = cache.fileFor(user.id);
            QVERIFY(QFile::exists(file));
        }
        // The renewal of the zero-lifetime token now fails to connect, so the shell starts
        // offline.
        server->becomeUnreachable();
        start();
        QTRY_VERIFY(!gate().loading());
        MacosShell* shown = gate().shell();
        QVERIFY(shown);
        QVERIFY(shown->state().offline());
        // QTRY is used because the last workspace reaches the shell state only after start().
        QTRY_COMPARE(titlesOf(shown->state().logbooks()),
                     QStringList{QStringLiteral("Instalasi jaringan")});
        QVERIFY(!shown->offlineBar()->isHidden());
        QTRY_COMPARE(shown->offlineBar()->message(),
                     QStringLiteral("Tidak ada koneksi ke server. Data terakhir: ") +
                         dayMonthClock(loadedAt));

        // The server comes back and logout is scripted, so the sign-out can reach it. After that,
        // the cache file must be gone once the cache has settled.
        QVERIFY(server->becomeReachable());
        server->on("POST", TestServer::apiPath(QStringLiteral("auth/logout/")),
                   ScriptedReply::json(200, R"({"success":true})"));
        awaitTask(gate().logout());
        QCOMPARE(gate().state(), MacosSessionGate::State::signedOut);
        awaitTask(gate().workspaceCache().settled());
        QVERIFY(!QFile::exists(file));
    }

    // A shell started with a fresh token is online.
    void freshSessionStartsOnline() {
        // A fresh token needs no renewal, so the gate must neither start offline nor mark the
        // shell offline.
        storeSession(*store, UserRole::mentor);
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QVERIFY(!gate().startedOffline());
        QVERIFY(!gate().shell()->state().offline());
    }

    // The logout reply is scripted before the app starts. Exactly one logout request must arrive,
    // carrying the stored refresh token "segar-1", and both the user and token files must be
    // removed.
    void logoutRevokesClearsAndShowsLogin() {
        server->on("POST", TestServer::apiPath(QStringLiteral("auth/logout/")),
                   ScriptedReply::json(200, R"({"success":true})"));
        storeSession(*store, UserRole::admin);
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        awaitTask(gate().logout());
        QCOMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QVERIFY(gate().currentView()->findChild<MacosLogin*>());
        const auto logouts =
            server->requestsTo(TestServer::apiPath(QStringLiteral("auth/logout/")));
        QCOMPARE(logouts.size(), 1);
        QCOMPARE(logouts.first().json().value("refresh_token", ""), std::string("segar-1"));
        QVERIFY(!store->holds(QStringLiteral("active_session_user")));
        QVERIFY(!store->holds(QStringLiteral("active_session_token")));
    }

    // The window is shown so the platform menu host builds its menu bar, and the current view
    // itself must be that host. When signed out, the bar holds only the "Kestrel" menu: "Tentang
    // Kestrel" first, a separator (listed as "|") second, and a last item with QuitRole.
    void signedOutWindowHasOnlyTheApplicationMenu() {
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        root->show();
        auto* host = qobject_cast<PlatformMenuHost*>(gate().currentView());
        QVERIFY(host);
        QTRY_VERIFY(host->menuBar());
        const auto menus = host->menuBar()->actions();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first()->text(), QStringLiteral("Kestrel"));
        const auto items = menus.first()->menu()->actions();
        QStringList labels;
        for (QAction* item : items) {
            labels << (item->isSeparator() ? QStringLiteral("|") : item->text());
        }
        QCOMPARE(labels.first(), QStringLiteral("Tentang Kestrel"));
        QCOMPARE(labels.at(1), QStringLiteral("|"));
        QCOMPARE(items.last()->menuRole(), QAction::QuitRole);
    }

    // An empty string means Esc, and "\n" means Return on the panel. Any other string is a button
    // title to click.
    void confirmationAnswers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected"); // -1: no answer
        QTest::newRow("Batal") << QStringLiteral("Batal") << 0;
        QTest::newRow("Keluar") << QStringLiteral("Keluar") << 1;
        QTest::newRow("Esc") << QString() << -1;
        QTest::newRow("Return answers with the rightmost button") << QStringLiteral("\n") << 1;
    }
    // The window is shown and exposed so the overlay has a real size and the clicks land. For
    // example, the Esc row has expected -1: the answer must be empty, so the value check is
    // skipped. The Return row has expected 1 and must answer true.
    void confirmationAnswers() {
        QFETCH(QString, button);
        QFETCH(int, expected);
        start();
        root->resize(900, 700);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));

        auto answer = showConfirmation(root.get());
        ModalOverlay* overlay = ModalOverlay::topmost(root.get());
        QVERIFY(overlay);
        QVERIFY(overlay->panel()->findChild<QLabel*>());
        // A click outside the dialog leaves it open.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ModalOverlay::topmost(root.get()), overlay);

        if (button.isEmpty()) {
            QTest::keyClick(overlay, Qt::Key_Escape);
        } else if (button == QLatin1String("\n")) {
            QTest::keyClick(overlay->panel(), Qt::Key_Return);
        } else {
            QPushButton* target = visibleButton(overlay, button);
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton);
        }
        const std::optional<bool> result = awaitTask(std::move(answer));
        QCOMPARE(result.has_value(), expected >= 0);
        if (result) {
            QCOMPARE(*result, expected == 1);
        }
        QTRY_VERIFY(!ModalOverlay::topmost(root.get()));
    }

    // The about overlay must show "Kestrel" and the version line and close through "Tutup". The
    // shortcuts sheet has one row plus dismissShortcutRow() and a 430-wide panel. A click at (3,
    // 3) must leave it open, and only its header's close button ends it.
    void aboutAndShortcutSheetClose() {
        start();
        root->resize(1000, 700);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));

        auto about = showAbout(root.get());
        ModalOverlay* overlay = ModalOverlay::topmost(root.get());
        QVERIFY(overlay);
        QStringList texts;
        for (QLabel* label : overlay->findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains(QStringLiteral("Kestrel")));
        QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Versi 1.0.6 (build 11)")));
        QTest::mouseClick(visibleButton(overlay, QStringLiteral("Tutup")), Qt::LeftButton);
        awaitTask(std::move(about));

        auto sheet = showKeyboardShortcuts(
            root.get(),
            {{QStringLiteral("⌘R"), QStringLiteral("Muat ulang data")}, dismissShortcutRow()});
        overlay = ModalOverlay::topmost(root.get());
        QVERIFY(overlay);
        QCOMPARE(overlay->panel()->width(), 430);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(ModalOverlay::topmost(root.get()), overlay);
        auto* header = overlay->findChild<SheetHeader*>();
        QVERIFY(header);
        QTest::mouseClick(header->closeButton(), Qt::LeftButton);
        awaitTask(std::move(sheet));
    }

    // Rows choose what is open when the session ends and whether it ends by expiry or by sign-out.
    void endedSessionTakesItsOverlaysAlong_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("expires"); // else the user signs out
        QTest::newRow("review sheet, sign-out") << u"review"_qs << false;
        QTest::newRow("review sheet, expiry") << u"review"_qs << true;
        QTest::newRow("review sheet saving, sign-out") << u"review saving"_qs << false;
        QTest::newRow("profile editor saving, sign-out") << u"profile saving"_qs << false;
        QTest::newRow("photo viewer over the review sheet, sign-out")
            << u"viewer over review"_qs << false;
        QTest::newRow("sign-out alert and toast, expiry") << u"alert and toast"_qs << true;
    }
    // Nothing the shell opened outlives its session: its sheets, alerts and toasts go at once
    // with it, an open sheet sends nothing afterwards, and a save still on its way when the
    // session ended changes nothing when its reply comes.
    void endedSessionTakesItsOverlaysAlong() {
        QFETCH(QString, open);
        QFETCH(bool, expires);
        server->on("POST", logoutPath, ScriptedReply::json(200, R"({"success":true})"));
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody()));
        server->on("GET", mentorParticipantsPath, ScriptedReply::json(200, participantsBody()));
        server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()));
        // A save's reply is held until the test sends one more request of its group, after
        // the session has ended.
        const ScriptedReply late =
            ScriptedReply::json(200, R"({"success":true,"data":{"name":"Sari Baru"}})")
                .inGroup(u"late"_qs)
                .heldUntil(2);
        server->on("POST", gradePath, late);
        server->on("POST", profilePath, late);
        server->on("GET", summaryPath, late);
        storeSession(*store, UserRole::mentor);
        start();
        root->resize(1100, 800);
        root->show();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QPointer<MacosShell> shell = gate().shell();
        QVERIFY(shell);
        // The first load must finish so logbooks().first() has an item to review.
        QTRY_VERIFY(shell->state().lastUpdated());

        // True only for "review saving" and "profile saving". The profile branch clicks save
        // unconditionally, and that row is its only use.
        const bool saving = open.endsWith(u" saving");
        if (open.contains(u"review")) {
            shell->state().startReviewLogbook(shell->state().logbooks().first());
            auto* sheet = root->findChild<ReviewSheet*>();
            QVERIFY(sheet);
            sheet->noteEdit()->setPlainText(QStringLiteral("Rapi dan teliti."));
            if (saving) {
                QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            }
            // "viewer over review" also contains "review", so the review sheet opens first and the
            // photo viewer then opens over it. The photo's path has no scripted reply.
            if (open.startsWith(u"viewer")) {
                showNetworkPhoto(sheet, server->url(QStringLiteral("/media/none.jpg")).toString());
            }
        } else if (open.contains(u"profile")) {
            shell->state().startEditProfile();
            auto* sheet = root->findChild<EditProfileSheet*>();
            QVERIFY(sheet);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        } else {
            QVERIFY(shell->showToast());
            shell->state().startConfirmLogout();
        }
        // The test waits until the save is held at the server, so its reply truly arrives after
        // the session has ended.
        if (saving) {
            QTRY_COMPARE(server->arrivals(u"late"_qs), 1);
        }
        // Each overlay and toast is kept as a QPointer, so the test can later see that each was
        // deleted and not merely hidden.
        QList<QPointer<QWidget>> opened;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (qobject_cast<ModalOverlay*>(widget) || qobject_cast<Toast*>(widget)) {
                QVERIFY(widget->isVisible());
                opened.append(widget);
            }
        }
        // Two items for the viewer row (sheet and viewer) and for the toast row (alert and toast),
        // one for every other row.
        QCOMPARE(opened.size(), open.contains(u"viewer") || open.contains(u"toast") ? 2 : 1);
        QVERIFY(ModalOverlay::topmost(&gate()));

        if (expires) {
            awaitTask(gate().sessionService().expire());
            QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        } else {
            awaitTask(gate().logout());
            QCOMPARE(gate().state(), MacosSessionGate::State::signedOut);
        }
        // At once: nothing of the old session is shown over the login screen.
        QVERIFY(gate().currentView()->findChild<MacosLogin*>());
        QVERIFY(!ModalOverlay::topmost(&gate()));
        for (const QPointer<QWidget>& widget : std::as_const(opened)) {
            QVERIFY(!widget || !widget->isVisible());
        }
        // Only requests made from here on are checked below.
        const qsizetype before = server->requests().size();

        if (saving) {
            // The reply of the save comes after the session has ended.
            auto* manager = gate().api().client().findChild<QNetworkAccessManager*>();
            QVERIFY(manager);
            QSignalSpy replies(manager, &QNetworkAccessManager::finished);
            awaitTask(gate().api().adminSummary(QStringLiteral("akses-1")));
            QTRY_COMPARE(replies.size(), 2);
        }
        for (const QPointer<QWidget>& widget : std::as_const(opened)) {
            QTRY_VERIFY(!widget);
        }
        QTRY_VERIFY(!shell);
        QVERIFY(root->findChildren<Toast*>().isEmpty());
        QCOMPARE(gate().state(), MacosSessionGate::State::signedOut);
        // The one request since is the test's own: no grade, no reload, no stored profile.
        const QList<RecordedRequest> after = server->requests().mid(before);
        // After the session ends, the only request is the test's own summary GET, and only in the
        // saving rows. The single grade request in "review saving" is the one sent before the
        // session ended.
        QCOMPARE(pathsOf(after), saving ? QStringList{summaryPath} : QStringList{});
        QCOMPARE(server->requestsTo(gradePath).size(), open == u"review saving" ? 1 : 0);
        // The user file is gone after both an expiry and a sign-out.
        QVERIFY(!store->holds(QStringLiteral("active_session_user")));
    }

    void menusFollowTheRoleOfEachSession_data() {
        QTest::addColumn<bool>("signOutFirst"); // else the role changes while signed in
        QTest::newRow("a mentor signs out, an admin signs in") << true;
        QTest::newRow("the signed-in account becomes an admin") << false;
    }
    // The pages, the sidebar, the menu "Navigasi" and its shortcuts are those of the role of
    // the session shown, also in a window whose menu bar outlives the shells.
    void menusFollowTheRoleOfEachSession() {
        QFETCH(bool, signOutFirst);
        server->on("POST", logoutPath, ScriptedReply::json(200, R"({"success":true})"));
        server->on("GET", logbooksPath, ScriptedReply::json(200, logbooksBody()));
        server->on("GET", mentorParticipantsPath, ScriptedReply::json(200, participantsBody()));
        server->on("GET", mentorsPath, ScriptedReply::json(200, mentorsBody()));
        server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
        storeSession(*store, UserRole::mentor);
        QMainWindow window;
        auto* app = new MacosKestrelApp(server->settings(), store->makeService());
        window.setCentralWidget(app);
        window.resize(1100, 760);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MacosSessionGate& gate = app->gate();
        // A mentor session gets five pages, on Ctrl+1 to Ctrl+5.
        QTRY_COMPARE(gate.state(), MacosSessionGate::State::signedIn);
        QPointer<MacosShell> mentorShell = gate.shell();
        QTRY_COMPARE(
            navigationMenu(window.menuBar()),
            (QStringList{u"Dashboard Ctrl+1"_qs, u"Peserta Ctrl+2"_qs, u"Review Logbook Ctrl+3"_qs,
                         u"Daftar Mentor Ctrl+4"_qs, u"Profil Ctrl+5"_qs}));
        // The window is wide enough for the sidebar beside the content's 500.
        QTRY_COMPARE(window.minimumWidth(), 238 + 1 + 500);

        AppUser admin = userWithRole(UserRole::admin);
        // After a sign-out, the bar falls back to one menu with no "Navigasi", and the width falls
        // back to leastWidth. The sign-in's role "1" is expected back as admin. In the other row
        // the role changes while signed in, and unlike the refused peserta role in
        // announcedSessionOfRefusedRoleChangesNothing, this change must bring a new shell.
        if (signOutFirst) {
            awaitTask(gate.logout());
            QCOMPARE(window.menuBar()->actions().size(), 1);
            QTRY_COMPARE(window.minimumWidth(), MacosKestrelApp::leastWidth);
            QVERIFY(navigationMenu(window.menuBar()).isEmpty());
            signIn(tokenReply("akses-2", "segar-2", "1"), &gate);
        } else {
            awaitTask(gate.sessionService().updateUser(admin));
        }
        // The new shell must be a different object from the mentor's.
        QTRY_VERIFY(gate.shell() && gate.shell() != mentorShell);
        MacosShell* shell = gate.shell();
        QCOMPARE(shell->session().user.role, UserRole::admin);
        const QStringList adminPages{u"Dashboard"_qs, u"Ringkasan Sistem"_qs, u"Profil"_qs};
        QTRY_COMPARE(navigationMenu(window.menuBar()),
                     (QStringList{u"Dashboard Ctrl+1"_qs, u"Ringkasan Sistem Ctrl+2"_qs,
                                  u"Profil Ctrl+3"_qs}));
        QCOMPARE(sidebarTitles(shell), adminPages);
        QCOMPARE(shell->state().destinations().size(), 3);
        QTRY_VERIFY(!mentorShell);

        // The shortcuts are the admin's: ⌘3 is "Profil", ⌘4 nothing.
        QTRY_VERIFY(!shell->state().refreshing());
        QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(shell->toolbar()->title(), u"Profil"_qs);
        QTest::keyClick(&window, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(shell->toolbar()->title(), u"Profil"_qs);
        QCOMPARE(server->requestsTo(summaryPath).last().header("Authorization"),
                 signOutFirst ? QByteArray("Bearer akses-2") : QByteArray("Bearer akses-1"));
    }

    // kestrelMain mounts the app as the central widget but returns before the window is shown. The
    // window then appears later with the size it was given before mounting.
    void entryPointMountsThenShowsAndFocuses() {
        QMainWindow window;
        window.setGeometry(100, 120, 1000, 700);
        const QRect frame = window.geometry();
        MacosKestrelApp* mounted = awaitTask(kestrelMain(&window, server->settings()));
        QVERIFY(mounted);
        QCOMPARE(window.centralWidget(), mounted);
        QVERIFY(!window.isVisible()); // shown only once the window is ready
        QTRY_VERIFY(window.isVisible());
        QCOMPARE(window.geometry().size(), frame.size());
    }

    // A sign-out while a renewal is on its way waits for it: the shell does not come back when
    // its reply lands, nothing is stored, and the refresh token the renewal brought is revoked.
    // An account that signs in while an ended session's renewal is on its way keeps its store
    // and its shell.
    void renewalOutlivedByItsSession_data() {
        QTest::addColumn<bool>("signOut"); // else the session expires and another signs in
        QTest::newRow("sign-out") << true;
        QTest::newRow("another account signs in") << false;
    }
    // The renewal reply is held in group "renewal" and released by server->arrive(). The three
    // list endpoints accept only "Bearer akses-baru" and answer 401 to anything else, so the
    // mentor shell's first load with "akses-1" triggers a renewal.
    void renewalOutlivedByItsSession() {
        QFETCH(bool, signOut);
        server->on("POST", logoutPath, ScriptedReply::json(200, R"({"success":true})"));
        server->on("POST", refreshTokenPath,
                   ScriptedReply::json(200, tokenReply("akses-baru", "segar-baru", "3"))
                       .inGroup(u"renewal"_qs)
                       .heldUntil(2, 10s));
        // The mentor's token has expired on the server: the shell's first load needs a renewal.
        const std::map<QString, QByteArray> bodies{{logbooksPath, logbooksBody()},
                                                   {mentorParticipantsPath, participantsBody()},
                                                   {mentorsPath, mentorsBody()}};
        for (const auto& [path, body] : bodies) {
            server->on("GET", path, [body](const RecordedRequest& request) {
                return request.header("Authorization") == "Bearer akses-baru"
                           ? ScriptedReply::json(200, body)
                           : ScriptedReply::json(401, R"({"message":"Token kedaluwarsa"})");
            });
        }
        server->on("GET", summaryPath, ScriptedReply::json(200, summaryBody()));
        storeSession(*store, UserRole::mentor);
        start();
        root->resize(1100, 800);
        root->show();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QPointer<MacosShell> mentorShell = gate().shell();
        // The renewal request has arrived and is held.
        QTRY_COMPARE(server->arrivals(u"renewal"_qs), 1);

        QPointer<MacosShell> adminShell;
        if (signOut) {
            // captureTask keeps the sign-out pending while the test runs. The 500 ms wait must
            // time out still signed in; the renewal is then released, and the sign-out must report
            // success.
            auto logout = captureTask(gate().logout());
            // The sign-out waits for the renewal; the reply lands after one that did not wait
            // would have ended.
            QVERIFY(!QTest::qWaitFor(
                [this] { return gate().state() == MacosSessionGate::State::signedOut; }, 500));
            server->arrive(u"renewal"_qs);
            QVERIFY(awaitTask(std::move(logout)).succeeded());
        } else {
            // The mentor session expires, an admin with id 9 signs in, and only then is the old
            // renewal released.
            awaitTask(gate().sessionService().expire());
            QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
            signIn(tokenReply("akses-admin", "segar-admin", "1", 9));
            adminShell = gate().shell();
            QVERIFY(adminShell);
            server->arrive(u"renewal"_qs);
        }
        // The test waits until no renewal is pending and any announcement it caused has been
        // delivered before checking what it left behind.
        QTRY_VERIFY(!gate().api().hasPendingRefresh());
        deliverPostedEvents(); // an announcement of the renewed session has been heard
        QTRY_VERIFY(!mentorShell);
        // Although the renewal returned new tokens after the sign-out began, none of the four
        // files may remain.
        if (signOut) {
            QCOMPARE(gate().state(), MacosSessionGate::State::signedOut);
            QVERIFY(gate().currentView()->findChild<MacosLogin*>());
            for (const char* key : {"active_session_token", "active_session_refresh_token",
                                    "active_session_token_expires_at", "active_session_user"}) {
                QVERIFY2(!store->holds(QString::fromLatin1(key)), key);
            }
        } else {
            QCOMPARE(gate().shell(), adminShell.data());
            QCOMPARE(gate().session()->accessToken, std::optional<QString>(u"akses-admin"_qs));
            const auto stored = awaitTask(gate().sessionService().load());
            QVERIFY(stored);
            QCOMPARE(stored->accessToken, std::optional<QString>(u"akses-admin"_qs));
            QCOMPARE(stored->refreshToken, std::optional<QString>(u"segar-admin"_qs));
            QCOMPARE(stored->user.id, 9);
            QVERIFY(!revokedTokens(*server).contains(u"segar-admin"_qs));
        }
        // In both rows, the refresh token the late renewal brought ends up revoked.
        QTRY_VERIFY(revokedTokens(*server).contains(u"segar-baru"_qs));
    }

    // A session announced by the store alone does not sign anybody in: that goes only through
    // the login screen.
    void storedSessionAloneSignsNobodyIn() {
        // The save goes through the gate's own service while signed out. The gate must neither
        // re-render nor leave signedOut.
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QSignalSpy rendered(&gate(), &MacosSessionGate::rendered);
        awaitTask(gate().sessionService().save(3600, QStringLiteral("segar-2"),
                                               QStringLiteral("akses-2"),
                                               userWithRole(UserRole::mentor)));
        deliverPostedEvents(); // the announcement has been heard
        QCOMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QCOMPARE(rendered.count(), 0);
    }

private:
    // Signs in through the login screen shown, as a user does; the server answers `reply`.
    void signIn(const QByteArray& reply, MacosSessionGate* on = nullptr) {
        // `on` lets a test sign in on a gate inside an app it built itself, such as the one in the
        // QMainWindow. Otherwise the root app's gate is used. The login reply is scripted before
        // submit.
        MacosSessionGate& shown = on ? *on : gate();
        server->on("POST", loginPath, ScriptedReply::json(200, reply));
        auto* login = shown.currentView()->findChild<MacosLogin*>();
        QVERIFY(login);
        login->emailField()->setText(QStringLiteral("sari@kestrel.test"));
        login->passwordField()->setText(QStringLiteral("rahasia"));
        login->submit();
        QTRY_COMPARE(shown.state(), MacosSessionGate::State::signedIn);
    }

    // Replacing root destroys any earlier app once the new one exists. Without settings, the test
    // server's own settings are used.
    void start(std::optional<ServerSettings> settings = std::nullopt) {
        root = std::make_unique<MacosKestrelApp>(settings.value_or(server->settings()),
                                                 store->makeService());
    }
    // Valid only after start(); before that, root is null.
    MacosSessionGate& gate() { return root->gate(); }

    std::unique_ptr<QTemporaryDir> dataHome;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TemporarySessionStore> store;
    // The app under test, null until start() and reset first in cleanup().
    std::unique_ptr<MacosKestrelApp> root;
};

// Creates the application object and runs each private slot, with init() and cleanup() around
// each.
QTEST_MAIN(TestSessionGate)
#include "tst_session_gate.moc"
