#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/kestrel_app.h"
#include "macos/login/login.h"
#include "macos/overlays/dialogs.h"
#include "macos/overlays/modal_overlay.h"
#include "macos/session_gate.h"
#include "macos/shell/platform_menu.h"
#include "macos/shell/shell.h"
#include "macos/style/accessibility_settings.h"
#include "main_macos.h"
#include "support/session_fixture.h"
#include "support/test_server.h"
#include "support/widget_lookup.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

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
    auto service = store.makeService();
    awaitTask(service->save(lifetime, refreshToken, QStringLiteral("akses-1"), userWithRole(role)));
}

} // namespace

// The gate decides between the loading view, the login screen and the shell, and follows
// every stored and expired session. Everything runs against real session files and a real
// TLS server on 127.0.0.1.
class TestSessionGate : public QObject {
    Q_OBJECT
private slots:
    void init() {
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        store = std::make_unique<TemporarySessionStore>();
    }
    void cleanup() {
        root.reset();
        server.reset();
        store.reset();
    }

    void emptyStoreShowsLoadingThenLogin() {
        start();
        QCOMPARE(gate().state(), MacosSessionGate::State::loading);
        QVERIFY(gate().currentView()->findChild<Spinner*>());
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        QVERIFY(gate().currentView()->findChild<MacosLogin*>());
        QVERIFY(!gate().currentView()->findChild<Spinner*>());
        QVERIFY(server->requests().isEmpty());
    }

    void unusableStoredSessionsShowLoginAndStayStored_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("withAccessToken");
        QTest::newRow("peserta with a fresh token") << int(UserRole::peserta) << true;
        QTest::newRow("verifikator with a fresh token") << int(UserRole::verifikator) << true;
        QTest::newRow("mentor without access token") << int(UserRole::mentor) << false;
    }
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

        // ...and a new sign-in (announced by the store) builds a new shell.
        awaitTask(gate().sessionService().save(3600, QStringLiteral("segar-2"),
                                               QStringLiteral("akses-2"),
                                               userWithRole(UserRole::guruPendamping)));
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        auto* second = gate().currentView()->findChild<MacosShell*>();
        QVERIFY(second);
        QCOMPARE(second->session().user.role, UserRole::guruPendamping);
        QCOMPARE(second->session().accessToken, std::optional<QString>(QStringLiteral("akses-2")));
    }

    void announcedSessionOfRefusedRoleChangesNothing() {
        storeSession(*store, UserRole::admin);
        start();
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedIn);
        QSignalSpy rendered(&gate(), &MacosSessionGate::rendered);
        awaitTask(gate().sessionService().updateUser(userWithRole(UserRole::peserta)));
        QTest::qWait(50);
        QCOMPARE(rendered.count(), 0);
        QCOMPARE(gate().session()->user.role, UserRole::admin);
    }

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

    void unreachableServerWithStaleTokenShowsLoginWithTheReason() {
        // A token that expires now needs a renewal; nothing listens on the server's port.
        const quint16 closedPort = reserveClosedPort();
        storeSession(*store, UserRole::mentor, 0);
        ServerSettings settings = server->settings();
        settings.host = QStringLiteral("127.0.0.1:%1").arg(closedPort);
        start(settings);
        QTRY_COMPARE(gate().state(), MacosSessionGate::State::signedOut);
        auto* notice = gate().currentView()->findChild<InlineNotice*>();
        QVERIFY(notice);
        QVERIFY2(notice->message().startsWith(QStringLiteral("The connection errored: ")),
                 qPrintable(notice->message()));
        for (const char* key : {"active_session_token", "active_session_refresh_token",
                                "active_session_token_expires_at", "active_session_user"}) {
            QVERIFY2(store->holds(QString::fromLatin1(key)), key);
        }
    }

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

    void confirmationAnswers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected"); // -1: no answer
        QTest::newRow("Batal") << QStringLiteral("Batal") << 0;
        QTest::newRow("Keluar") << QStringLiteral("Keluar") << 1;
        QTest::newRow("Esc") << QString() << -1;
        QTest::newRow("Return answers with the rightmost button") << QStringLiteral("\n") << 1;
    }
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

        auto sheet = showKeyboardShortcuts(root.get());
        overlay = ModalOverlay::topmost(root.get());
        QVERIFY(overlay);
        QCOMPARE(overlay->panel()->width(), 430);
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(ModalOverlay::topmost(root.get()), overlay);
        auto* header = overlay->findChild<SheetHeader*>();
        QVERIFY(header);
        QTest::mouseClick(header->closeButton(), Qt::LeftButton);
        awaitTask(std::move(sheet));
        QCOMPARE(keyboardShortcutRows().size(), 6);
    }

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

private:
    void start(std::optional<ServerSettings> settings = std::nullopt) {
        root = std::make_unique<MacosKestrelApp>(settings.value_or(server->settings()),
                                                 store->makeService());
    }
    MacosSessionGate& gate() { return root->gate(); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TemporarySessionStore> store;
    std::unique_ptr<MacosKestrelApp> root;
};

QTEST_MAIN(TestSessionGate)
#include "tst_session_gate.moc"
