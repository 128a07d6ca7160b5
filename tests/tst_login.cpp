/*
 * Drives the login screen end to end through simulated keys and clicks, against two local HTTPS
 * servers: a demo server that knows real accounts, and a TestServer whose reply to each path is
 * scripted per test. For each test, init makes a fresh session store in a temporary directory.
 * show() then builds the session service, the API service and the screen inside an accessibility
 * scope, and records each session the screen hands on in loggedIn. runAttempt types credentials,
 * presses Return and waits until the screen is no longer busy; tests then check the error text,
 * the stored session and the store's files. cleanup deletes the scope, and with it the screen,
 * before the services the screen refers to.
 */
#include "demo_server/demo_server.h"
#include "macos/components/buttons.h"
#include "macos/components/cards.h"
#include "macos/components/components.h"
#include "macos/components/spinner.h"
#include "macos/login/login.h"
#include "macos/login/login_hero.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/theme.h"
#include "services/api_service.h"
#include "services/session_service.h"
#include "support/session_fixture.h"
#include "support/test_server.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;

// Lets ScriptedReply be a QTest data column, so unusableReply_data can add it with addColumn and
// unusableReply can read it with QFETCH.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Used both to script the reply on the TestServer and to filter its recorded requests, so the two
// always agree on the path.
const QString loginPath = TestServer::apiPath(QStringLiteral("auth/login/"));
// The file the session store keeps the refresh token in; replyBecomesSession plants one beforehand
// and checks whether it is still there afterwards.
const QString refreshTokenFile = QStringLiteral("active_session_refresh_token");
// Compared character for character with the screen's state, so any change of wording in the screen
// must be made here too.
const QString emptyFieldsMessage = QStringLiteral("Email dan password wajib diisi.");
const QString refusedRoleMessage =
    QStringLiteral("Versi macOS hanya untuk Admin, Mentor, dan Guru / Dosen Pendamping.");

// A user with a numeric id and an accepted role, spliced into most scripted replies so that only
// the part under test is wrong.
const QByteArray mentorUser = R"({"id":5,"name":"Sari","email":"sari@contoh.id","role":"mentor"})";

// Wraps a data member in the success envelope; for example loginReply("[]") gives
// {"success":true,"data":[]}.
QByteArray loginReply(const QByteArray& data) {
    return R"({"success":true,"data":)" + data + "}";
}

} // namespace

// The screen as the gate shows it: inside an accessibility scope, over a session store in a
// temporary directory, signing in against a real HTTPS server on 127.0.0.1.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // The servers start once for all tests. Only the TestServer's start is checked. The light
    // palette is the baseline that looks() switches away from and then restores.
    void initTestCase() {
        QApplication::setPalette(lightPalette());
        demo = std::make_unique<DemoServer>();
        demo->start();
        odd = std::make_unique<TestServer>();
        QVERIFY(odd->start());
    }

    // A new store per test keeps files from one test out of the next. The directory path is read
    // before anything creates it, so storeFailure can put a plain file there instead.
    void init() {
        odd->clearRequests();
        store = std::make_unique<TemporarySessionStore>();
        sessionDirectory = store->directory();
        loggedIn.clear();
    }

    // The scope goes first, and the screen goes with it as its child, while the API and session
    // services it refers to still exist. scope is a QPointer, so it reads null once deleted, and a
    // test that never called show deletes nothing.
    void cleanup() {
        delete scope;
        api.reset();
        sessions.reset();
        store.reset();
    }

    void cleanupTestCase() {
        odd.reset();
        demo.reset();
    }

    // The button, Return in the e-mail field and Return in the password field all run the
    // same attempt: busy while it waits, then the session is stored and handed on.
    void signsIn_data() {
        // Names the way the attempt is started: button click, Return in the e-mail field or Return
        // in the password field.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("Return in e-mail") << QStringLiteral("email");
        QTest::newRow("Return in password") << QStringLiteral("password");
    }
    void signsIn() {
        QFETCH(QString, trigger);
        MacosLogin* login = show(demo->settings());
        const DemoAccount account = demo->account(QStringLiteral("mentor"));
        // The demo server counts requests across the whole run, so the count is taken now and the
        // end expects exactly one more.
        const int before = demo->requestCount(QStringLiteral("auth/login/"));
        QTest::keyClicks(login->emailField(), account.email);
        QTest::keyClicks(login->passwordField(), account.password);
        if (trigger == u"button") {
            QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        } else {
            QLineEdit* field = trigger == u"email" ? login->emailField() : login->passwordField();
            QTest::keyClick(field, Qt::Key_Return);
        }

        // Checked straight after the trigger, before the event loop runs, so the screen must enter
        // the busy state synchronously.
        QVERIFY(login->state().busy());
        QVERIFY(!login->submitButton()->isEnabled());
        QCOMPARE(login->submitButton()->text(), QStringLiteral("Masuk..."));
        // The spinner is a child of the button while busy; the check further down finds no spinner
        // anywhere, so it is removed afterwards, not merely hidden.
        QVERIFY(login->submitButton()->findChild<Spinner*>()->isVisible());

        // QTRY keeps processing events until the reply has arrived and the session has been handed
        // on.
        QTRY_COMPARE(loggedIn.size(), 1);
        QCOMPARE(loggedIn.first().user.email, account.email);
        QCOMPARE(loggedIn.first().user.role, UserRole::mentor);
        const std::optional<AppSession> stored = storedSession();
        QVERIFY(stored);
        // What the store holds must equal what was handed on.
        QCOMPARE(*stored, loggedIn.first());
        // Busy may end only after the hand-over, so this is waited for too.
        QTRY_VERIFY(!login->state().busy());
        QVERIFY(login->submitButton()->isEnabled());
        QCOMPARE(login->submitButton()->text(), QStringLiteral("Masuk"));
        QVERIFY(!login->findChild<Spinner*>());
        QVERIFY(!login->errorNotice()->isVisibleTo(login));
        QCOMPARE(demo->requestCount(QStringLiteral("auth/login/")), before + 1);
    }

    // The three staff roles are let in; participants and verifiers are refused and nothing of
    // theirs is stored.
    void roleDecides_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("admin") << QStringLiteral("admin") << true;
        QTest::newRow("guru pendamping") << QStringLiteral("guru_pendamping") << true;
        QTest::newRow("peserta") << QStringLiteral("peserta") << false;
        QTest::newRow("verifikator") << QStringLiteral("verifikator") << false;
    }
    void roleDecides() {
        QFETCH(QString, role);
        QFETCH(bool, accepted);
        MacosLogin* login = show(demo->settings());
        // The demo server has one account per role, so the role alone decides the outcome.
        const DemoAccount account = demo->account(role);
        runAttempt(login, account.email, account.password);
        if (accepted) {
            QCOMPARE(loggedIn.size(), 1);
            QVERIFY(storedSession());
            QVERIFY(!login->state().errorText());
        } else {
            QVERIFY(loggedIn.isEmpty());
            QCOMPARE(login->state().errorText(), std::optional<QString>(refusedRoleMessage));
            QCOMPARE(login->errorNotice()->message(), refusedRoleMessage);
            QVERIFY(login->errorNotice()->isVisibleTo(login));
            // Not a single file, hidden ones included, may be left by a refused sign-in.
            QCOMPARE(storeFiles(), QStringList());
            // The fields keep what was typed.
            QCOMPARE(login->emailField()->text(), account.email);
            QCOMPARE(login->passwordField()->text(), account.password);
        }
    }

    // A blank e-mail or an empty password is answered at once, without a request.
    void emptyFieldsSendNothing_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("e-mail of blanks") << QStringLiteral("   ") << QStringLiteral("rahasia");
        QTest::newRow("password empty") << QStringLiteral("sari@contoh.id") << QString();
    }
    void emptyFieldsSendNothing() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        MacosLogin* login = show(odd->settings());
        // A success is scripted even though no request is expected: if one were sent, it would
        // show up in loggedIn.
        odd->on("POST", loginPath,
                ScriptedReply::json(200, loginReply(R"({"token":"t","user":)" + mentorUser + "}")));
        QTest::keyClicks(login->emailField(), email);
        QTest::keyClicks(login->passwordField(), password);
        // Return in the e-mail field, even when the password is the empty field, still runs the
        // same checks.
        QTest::keyClick(login->emailField(), Qt::Key_Return);
        // The refusal is immediate, so busy is never set and no waiting is needed.
        QVERIFY(!login->state().busy());
        QCOMPARE(login->state().errorText(), std::optional<QString>(emptyFieldsMessage));
        QVERIFY(login->errorNotice()->isVisibleTo(login));
        // Nothing is on its way, so nothing can arrive later.
        QCOMPARE(api->client().transfersInFlight(), 0);
        QVERIFY(odd->requests().isEmpty());
        QVERIFY(loggedIn.isEmpty());
    }

    // The e-mail goes out trimmed, the password exactly as typed (blanks are a password).
    void credentialsAsSent() {
        MacosLogin* login = show(odd->settings());
        odd->on("POST", loginPath,
                ScriptedReply::json(200, loginReply(R"({"token":"t","user":)" + mentorUser + "}")));
        // Two blanks on each side of the e-mail, and a password of three blanks.
        runAttempt(login, QStringLiteral("  sari@contoh.id  "), QStringLiteral("   "));
        QCOMPARE(odd->requestsTo(loginPath).size(), 1);
        const Json body = odd->requestsTo(loginPath).first().json();
        QCOMPARE(qtText(body.at("email").get<std::string>()), QStringLiteral("sari@contoh.id"));
        QCOMPARE(qtText(body.at("password").get<std::string>()), QStringLiteral("   "));
        QCOMPARE(loggedIn.size(), 1);
        // Trimming happens only in what is sent; the field still shows what was typed.
        QCOMPARE(login->emailField()->text(), QStringLiteral("  sari@contoh.id  "));
    }

    // What the reply holds becomes the stored session: no refresh token deletes its file, no
    // lifetime means one hour, a real lifetime is cut to whole seconds.
    void replyBecomesSession_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("lifetime");
        QTest::addColumn<QString>("refreshToken");
        // Without refresh_token and expires_in, the lifetime defaults to 3600 seconds and no
        // refresh token is kept.
        QTest::newRow("token and user only")
            << QByteArray(R"({"token":"akses","user":)" + mentorUser + "}") << qint64(3600)
            << QString();
        // Explicit nulls count as absent, with the same results as the row above.
        QTest::newRow("null members")
            << QByteArray(R"({"token":"akses","refresh_token":null,"expires_in":null,"user":)" +
                          mentorUser + "}")
            << qint64(3600) << QString();
        // A fractional 7200.9 is cut down to 7200 seconds, not rounded up.
        QTest::newRow("everything")
            << QByteArray(
                   R"({"token":"akses","refresh_token":"segar","expires_in":7200.9,"user":)" +
                   mentorUser + "}")
            << qint64(7200) << QStringLiteral("segar");
        // A numeric token is still accepted; the final check only asks for a non-empty access
        // token.
        QTest::newRow("numeric token")
            << QByteArray(R"({"token":12345,"expires_in":90,"user":)" + mentorUser + "}")
            << qint64(90) << QString();
    }
    void replyBecomesSession() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, lifetime);
        QFETCH(QString, refreshToken);
        // A refresh token from an earlier session must not survive a sign-in without one.
        QVERIFY(QDir().mkpath(sessionDirectory));
        writeStoreFile(refreshTokenFile, QStringLiteral("lama"));

        MacosLogin* login = show(odd->settings());
        odd->on("POST", loginPath, ScriptedReply::json(200, loginReply(data)));
        // before and after bracket the attempt, so the expected expiry lies between before plus
        // lifetime and after plus lifetime.
        const QDateTime before = QDateTime::currentDateTime();
        runAttempt(login, QStringLiteral("sari@contoh.id"), QStringLiteral("rahasia"));
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(loggedIn.size(), 1);
        const std::optional<AppSession> stored = storedSession();
        QVERIFY(stored);
        QVERIFY(stored->expiresAt);
        // The store keeps milliseconds; the expiry lies between the two readings.
        QVERIFY(*stored->expiresAt >= before.addSecs(lifetime).addMSecs(-1));
        QVERIFY(*stored->expiresAt <= after.addSecs(lifetime).addMSecs(1));
        // The planted file must be gone exactly when the reply carries no refresh token, and
        // present otherwise.
        QCOMPARE(QFile::exists(QDir(sessionDirectory).filePath(refreshTokenFile)),
                 !refreshToken.isEmpty());
        QCOMPARE(stored->refreshToken.value_or(QString()), refreshToken);
        QVERIFY(stored->accessToken && !stored->accessToken->isEmpty());
    }

    // Replies the screen cannot use: nothing stored, nobody signed in, the reason shown.
    void unusableReply_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        const QString invalid =
            QStringLiteral("Login gagal: FormatException: Respons login tidak valid.");
        const QString empty =
            QStringLiteral("Login gagal: FormatException: Token atau profil pengguna kosong.");
        // Replies whose data is missing, not an object, or not JSON at all give the invalid-reply
        // message.
        QTest::newRow("data is a list") << ScriptedReply::json(200, loginReply("[]")) << invalid;
        QTest::newRow("no data") << ScriptedReply::json(200, R"({"success":true})") << invalid;
        QTest::newRow("text body") << ScriptedReply::text(200, "OK") << invalid;
        // An empty token, a missing token or a user that is not an object gives the
        // empty-token-or-profile message instead.
        QTest::newRow("empty token")
            << ScriptedReply::json(200, loginReply(R"({"token":"","user":)" + mentorUser + "}"))
            << empty;
        QTest::newRow("no token") << ScriptedReply::json(
                                         200, loginReply(R"({"user":)" + mentorUser + "}"))
                                  << empty;
        QTest::newRow("user is a list")
            << ScriptedReply::json(200, loginReply(R"({"token":"t","user":[]})")) << empty;
        // An id of "5" as text is refused even though it holds a number.
        QTest::newRow("user id is text")
            << ScriptedReply::json(200,
                                   loginReply(R"({"token":"t","user":{"id":"5","role":"mentor"}})"))
            << QStringLiteral("Login gagal: ID pengguna bukan angka.");
        // A lifetime given as text is refused with its own message naming the member.
        QTest::newRow("lifetime is text")
            << ScriptedReply::json(200, loginReply(R"({"token":"t","expires_in":"3600","user":)" +
                                                   mentorUser + "}"))
            << QStringLiteral("Login gagal: Nilai \"expires_in\" dari server bukan angka.");
        // The role is refused before the lifetime is read.
        QTest::newRow("participant with text lifetime")
            << ScriptedReply::json(
                   200,
                   loginReply(R"({"token":"t","expires_in":"x","user":{"id":9,"role":"peserta"}})"))
            << refusedRoleMessage;
        // A role the screen does not know is refused like the participant and verifier roles.
        QTest::newRow("unknown role")
            << ScriptedReply::json(200,
                                   loginReply(R"({"token":"t","user":{"id":9,"role":"kepala"}})"))
            << refusedRoleMessage;
    }
    void unusableReply() {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        MacosLogin* login = show(odd->settings());
        // The scripted reply from the data row replaces any earlier script for this path.
        odd->on("POST", loginPath, reply);
        runAttempt(login, QStringLiteral("sari@contoh.id"), QStringLiteral("rahasia"));
        QCOMPARE(login->state().errorText(), std::optional<QString>(message));
        QCOMPARE(login->errorNotice()->message(), message);
        QVERIFY(login->errorNotice()->isVisibleTo(login));
        QVERIFY(loggedIn.isEmpty());
        // No reply that is refused may leave any file in the store.
        QCOMPARE(storeFiles(), QStringList());
    }

    // A failed request shows the server's own message, or the client's text when there is none.
    void failedRequest() {
        MacosLogin* login = show(demo->settings());
        const DemoAccount account = demo->account(QStringLiteral("mentor"));
        // A wrong password at the demo server; the expected text is the server's own message, not
        // one made by the client.
        runAttempt(login, account.email, QStringLiteral("salah sekali"));
        QCOMPARE(login->state().errorText(),
                 std::optional<QString>(QStringLiteral("Email atau password salah.")));
        QVERIFY(loggedIn.isEmpty());
        QCOMPARE(storeFiles(), QStringList());
    }

    void unreachableServer() {
        ServerSettings settings = odd->settings();
        // Points the host at a port that is reserved but closed, so the connection fails and the
        // client's own error text is shown.
        settings.host = QStringLiteral("127.0.0.1:%1").arg(reserveClosedPort());
        MacosLogin* login = show(settings);
        runAttempt(login, QStringLiteral("sari@contoh.id"), QStringLiteral("rahasia"));
        QVERIFY(login->state().errorText());
        QVERIFY2(login->state().errorText()->startsWith(u"The connection errored: "),
                 qPrintable(*login->state().errorText()));
        // The button has left its busy label, which is the only one with an ellipsis.
        QVERIFY(!login->submitButton()->text().contains(u"..."));
    }

    // A store that cannot be written: the failure is shown after "Login gagal: " and the user
    // can try again.
    void storeFailure() {
        // A file where the session directory should be.
        QFile blocker(sessionDirectory);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        MacosLogin* login = show(odd->settings());
        odd->on("POST", loginPath,
                ScriptedReply::json(200, loginReply(R"({"token":"t","user":)" + mentorUser + "}")));
        runAttempt(login, QStringLiteral("sari@contoh.id"), QStringLiteral("rahasia"));
        QVERIFY(login->state().errorText());
        // The prefix "Login gagal: " is 13 characters long, so a length above 13 proves that a
        // reason follows it.
        QVERIFY2(login->state().errorText()->startsWith(u"Login gagal: ") &&
                     login->state().errorText()->size() > 13,
                 qPrintable(*login->state().errorText()));
        QVERIFY(loggedIn.isEmpty());
        // The button is enabled again, so the user can retry.
        QVERIFY(login->submitButton()->isEnabled());
    }

    // The error stays while the password is shown and hidden again, and goes when the next
    // attempt starts. The toggle switches bullets, icon and its accessible name.
    void errorStaysAcrossPasswordToggle() {
        MacosLogin* login = show(odd->settings());
        odd->on("POST", loginPath,
                ScriptedReply::json(401, R"({"message":"Email atau password salah."})"));
        runAttempt(login, QStringLiteral("sari@contoh.id"), QStringLiteral("abc"));
        const std::optional<QString> error = QStringLiteral("Email atau password salah.");
        QCOMPARE(login->state().errorText(), error);

        IconButton* toggle = login->passwordToggle();
        QLineEdit* password = login->passwordField();
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // Three bullets, one for each character of the typed password.
        QCOMPARE(password->displayText(), QString(3, QChar(0x2022)));
        QCOMPARE(toggle->icon(), Icon::eye);
        QCOMPARE(accessibleName(toggle), QStringLiteral("Tampilkan password"));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!login->state().obscurePassword());
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->displayText(), QStringLiteral("abc"));
        QCOMPARE(toggle->icon(), Icon::eyeSlash);
        QCOMPARE(accessibleName(toggle), QStringLiteral("Sembunyikan password"));
        // Toggling the password's visibility leaves the error in place and the notice visible.
        QCOMPARE(login->state().errorText(), error);
        QVERIFY(login->errorNotice()->isVisibleTo(login));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(password->displayText(), QString(3, QChar(0x2022)));
        QCOMPARE(login->state().errorText(), error);

        // The 100 ms delay keeps the attempt running long enough to see its start clear the error.
        odd->on("POST", loginPath,
                ScriptedReply::json(200, loginReply(R"({"token":"t","user":)" + mentorUser + "}"))
                    .after(100ms));
        // Starts the attempt directly, without a key or a click.
        login->submit();
        QVERIFY(login->state().busy());
        QVERIFY(!login->state().errorText());
        QVERIFY(!login->errorNotice()->isVisibleTo(login));
        QTRY_COMPARE(loggedIn.size(), 1);
    }

    // Return while an attempt runs starts nothing: one request, one hand-over.
    void returnWhileBusy() {
        MacosLogin* login = show(odd->settings());
        // The 200 ms delay keeps the first attempt running while the extra triggers below are
        // sent.
        odd->on("POST", loginPath,
                ScriptedReply::json(200, loginReply(R"({"token":"t","user":)" + mentorUser + "}"))
                    .after(200ms));
        QTest::keyClicks(login->emailField(), QStringLiteral("sari@contoh.id"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("rahasia"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QVERIFY(login->state().busy());
        // Return in the e-mail field, Enter in the password field and a click on the button are
        // all ignored while busy.
        QTest::keyClick(login->emailField(), Qt::Key_Return);
        QTest::keyClick(login->passwordField(), Qt::Key_Enter);
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!login->state().busy());
        QCOMPARE(api->client().transfersInFlight(), 0);
        // Exactly one request reached the server and exactly one session was handed on.
        QCOMPARE(odd->requestsTo(loginPath).size(), 1);
        QCOMPARE(loggedIn.size(), 1);
    }

    // The gate replaces the screen as soon as the session is stored: the attempt still hands
    // the session on, and nothing touches the screen that is gone.
    void screenEndsDuringAttempt() {
        MacosLogin* login = show(odd->settings());
        odd->on("POST", loginPath,
                ScriptedReply::json(200, loginReply(R"({"token":"t","user":)" + mentorUser + "}"))
                    .after(100ms));
        QTest::keyClicks(login->emailField(), QStringLiteral("sari@contoh.id"));
        QTest::keyClicks(login->passwordField(), QStringLiteral("rahasia"));
        // The delayed reply guarantees the request is still outstanding when the screen is deleted
        // below.
        login->submit();
        QVERIFY(login->state().busy());
        // The scope stays alive; only the screen goes. The attempt must finish without using the
        // deleted widget.
        delete login;
        QTRY_COMPARE(loggedIn.size(), 1);
        QVERIFY(storedSession());
    }

    // Below 760 of width for the content the compact hero stands above the form, which takes
    // the whole width; from 760 on they stand side by side with a form 390 wide. The content
    // is at most 960 wide and centred.
    void layoutFollowsWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("narrow");
        // 80 is two margins of 40, so an 839-wide window leaves 759 for the content and is narrow;
        // 840 leaves 760 and is wide.
        QTest::newRow("759 available") << 759 + 80 << true;
        QTest::newRow("760 available") << 760 + 80 << false;
        // 1180 minus 80 is 1100, which is capped to 960.
        QTest::newRow("wide window") << 1180 << false;
        QTest::newRow("small window") << 560 << true;
    }
    void layoutFollowsWidth() {
        QFETCH(int, windowWidth);
        QFETCH(bool, narrow);
        MacosLogin* login = show(demo->settings(), QSize(windowWidth, 1000));
        // The switch between layouts may follow the resize only after events are processed, hence
        // QTRY.
        QTRY_COMPARE(login->narrowLayout(), narrow);
        LoginHero* hero = login->hero();
        SolidCard* card = login->formCard();
        QCOMPARE(hero->isCompact(), narrow);
        QVERIFY(hero->isVisibleTo(login));
        QCOMPARE(hero->logo()->logoSize(), narrow ? 68.0 : 84.0);
        const QRect heroBox(hero->mapTo(login, QPoint()), hero->size());
        const QRectF cardBox = card->cardRect().translated(card->mapTo(login, QPoint()));
        // For example, a 1180 window gives min(960, 1100) = 960, and the content's left edge is
        // (1180 - 960) / 2 = 110.
        const int available = std::min(960, windowWidth - 80);
        if (narrow) {
            QCOMPARE(heroBox.width(), available);
            QCOMPARE(heroBox.left(), (windowWidth - available) / 2);
            QCOMPARE(card->width(), available);
            QVERIFY(heroBox.bottom() < cardBox.top());
            // A vertical gap of 28 between hero and card in the narrow layout.
            QCOMPARE(card->y() - (hero->y() + hero->height()), 28);
            QCOMPARE(hero->description()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        } else {
            QCOMPARE(cardBox.width(), 390.0);
            QVERIFY(heroBox.right() < cardBox.left());
            // A horizontal gap of 56 in the wide layout, with hero and card together spanning
            // exactly the available width.
            QCOMPARE(card->x() - (hero->x() + hero->width()), 56);
            QCOMPARE(heroBox.left(), (windowWidth - available) / 2);
            QCOMPARE(card->x() + card->width() - hero->x(), available);
        }
        // The content stays inside the 40 margin.
        QVERIFY(heroBox.left() >= 40);
        QVERIFY(cardBox.right() <= windowWidth - 40);
    }

    // The focus goes to the e-mail field once the screen is shown; the fields are named by
    // their labels and the texts are real labels.
    void focusAndAccessibility() {
        MacosLogin* login = show(demo->settings());
        // Focus is given only after the screen is shown, so this waits for it.
        QTRY_COMPARE(login->focusWidget(), login->emailField());
        QCOMPARE(accessibleName(login->emailField()), QStringLiteral("Email"));
        QCOMPARE(accessibleName(login->passwordField()), QStringLiteral("Password"));
        QCOMPARE(login->passwordField()->placeholderText(), QStringLiteral("Password"));
        QVERIFY(login->emailField()->placeholderText().contains(u'@'));
        QStringList texts;
        // Only labels visible in the screen count, so hidden texts cannot satisfy the expected
        // list.
        for (const QLabel* label : login->findChildren<QLabel*>()) {
            if (label->isVisibleTo(login)) {
                texts << label->text();
            }
        }
        for (const char* expected :
             {"Login", "Gunakan akun Kestrel yang telah aktif.", "Email", "Password",
              "Tekan Return untuk masuk", "Kestrel:", "The Internship Workspace",
              "Monitoring peserta magang, review logbook, dan berikan feedback.", "Admin", "Mentor",
              "Pembimbing"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        // Tab goes round the controls only: the scrolling area is no invisible stop.
        QWidget* start = login->emailField();
        QWidget* stop = start;
        // At most 12 Tab presses; the loop ends as soon as focus returns to the e-mail field, and
        // the comparison after it fails if the cycle is longer or never comes back.
        for (int step = 0; step < 12; ++step) {
            QTest::keyClick(stop, Qt::Key_Tab);
            // Read from the window, because focus may land on any widget inside it.
            stop = login->window()->focusWidget();
            QVERIFY(stop);
            QVERIFY2(!qobject_cast<QScrollArea*>(stop), stop->metaObject()->className());
            if (stop == start) {
                break;
            }
        }
        QCOMPARE(stop, start);
    }

    // The gate's message from a failed restore shows like a failed attempt.
    void errorFromTheGate() {
        MacosLogin* login = show(demo->settings());
        // Sets the error from outside, with no attempt, as the gate does after a failed restore.
        login->setErrorText(
            QStringLiteral("Server tidak merespons. Periksa koneksi lalu coba lagi."));
        QVERIFY(login->errorNotice()->isVisibleTo(login));
        QCOMPARE(login->errorNotice()->message(),
                 QStringLiteral("Server tidak merespons. Periksa koneksi lalu coba lagi."));
    }

    // The screen in both themes, wide and narrow, with and without an error: the canvas fills
    // the window and the form (with its error) lies whole inside it. KESTREL_RENDER_DIR
    // keeps the pictures for review.
    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("moment");
        // Two themes times two sizes times three moments make 12 rows, tagged for example
        // "dark-700x780-busy".
        for (const bool dark : {false, true}) {
            for (const QSize size : {QSize(1180, 780), QSize(700, 780)}) {
                for (const QString& moment :
                     {QStringLiteral("fresh"), QStringLiteral("error"), QStringLiteral("busy")}) {
                    const QString name = QStringLiteral("%1-%2x%3-%4")
                                             .arg(dark ? u"dark" : u"light")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(moment);
                    QTest::newRow(qPrintable(name)) << dark << size << moment;
                }
            }
        }
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        QFETCH(QString, moment);
        const bool withError = moment == u"error";
        // Set before show, so the widgets are built with the chosen theme.
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        MacosLogin* login = show(odd->settings(), size);
        odd->on("POST", loginPath,
                ScriptedReply::json(401, R"({"message":"Salah."})").after(500ms));
        if (moment != u"fresh") {
            QTest::keyClicks(login->emailField(), QStringLiteral("sari@contoh.id"));
            QTest::keyClicks(login->passwordField(), QStringLiteral("rahasia"));
        }
        if (withError) {
            login->setErrorText(
                QStringLiteral("Login gagal: FormatException: Token atau profil pengguna kosong."));
        } else if (moment == u"busy") {
            // In the busy shot the password is also shown in clear text.
            QTest::mouseClick(login->passwordToggle(), Qt::LeftButton);
            login->submit();
        }
        QTest::qWait(50);
        const QImage image = login->grab().toImage();
        // The light palette is restored before waiting, so later tests start in the light theme
        // even if this one fails below.
        QApplication::setPalette(lightPalette());
        // Waits out the busy row's attempt, so its reply arrives before cleanup removes the
        // services.
        QTRY_VERIFY(!login->state().busy());
        const QString directory = qEnvironmentVariable("KESTREL_RENDER_DIR");
        // Pictures are saved only when the variable names a directory, under a file named after
        // the row's tag.
        if (!directory.isEmpty()) {
            image.save(QDir(directory).filePath(
                QStringLiteral("login-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        }

        // Pixels near the top-left and bottom-left corners must have the theme's canvas colour,
        // showing that the canvas fills the window.
        const QRgb canvas = dark ? 0xFF1C1C1E : 0xFFF5F5F7;
        QCOMPARE(image.pixel(2, 2), canvas);
        QCOMPARE(image.pixel(2, image.height() - 3), canvas);
        const QRect window = login->rect();
        SolidCard* card = login->formCard();
        const QRect cardBox =
            card->cardRect().toAlignedRect().translated(card->mapTo(login, QPoint()));
        QVERIFY(window.contains(cardBox));
        const QRect buttonBox(login->submitButton()->mapTo(login, QPoint()),
                              login->submitButton()->size());
        QVERIFY(cardBox.contains(buttonBox));
        if (withError) {
            InlineNotice* notice = login->errorNotice();
            const QRect noticeBox(notice->mapTo(login, QPoint()), notice->size());
            QVERIFY(notice->isVisibleTo(login));
            QVERIFY(cardBox.contains(noticeBox));
            // The notice lies above the button inside the card.
            QVERIFY(noticeBox.bottom() < buttonBox.top());
        }
    }

private:
    MacosLogin* show(const ServerSettings& server, QSize size = QSize(1180, 780)) {
        // Each call builds new services on the test's store; each test calls show once.
        sessions = store->makeService();
        HttpTimeouts timeouts;
        // Short connect and receive timeouts keep a stuck request well inside runAttempt's
        // 10-second wait.
        timeouts.connect = 3s;
        timeouts.receive = 3s;
        api = std::make_unique<ApiService>(*sessions, server, timeouts);
        // The scope takes the accessibility settings member, which lives for the whole test case
        // and so outlives every scope.
        scope = new MacosAccessibilityScope(&accessibility);
        auto* layout = new QVBoxLayout(scope);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* login = new MacosLogin(
            *api, *sessions, [this](const AppSession& session) { loggedIn.append(session); });
        layout->addWidget(login);
        scope->resize(size);
        scope->show();
        // A window that is never exposed only gives a warning; the checks that follow then decide
        // the test.
        if (!QTest::qWaitForWindowExposed(scope)) {
            qWarning("login window not exposed");
        }
        return login;
    }

    // Types both fields, presses Return in the password field and waits for the end.
    void runAttempt(MacosLogin* login, const QString& email, const QString& password) {
        QTest::keyClicks(login->emailField(), email);
        QTest::keyClicks(login->passwordField(), password);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        // A synchronous refusal, such as empty fields, fails here. QVERIFY only leaves this
        // helper, but the failure is still recorded for the test.
        QVERIFY(login->state().busy());
        QTRY_VERIFY_WITH_TIMEOUT(!login->state().busy(), 10000);
    }

    // Blocks until the store's load task finishes and returns its result, which is empty when
    // nothing is stored.
    std::optional<AppSession> storedSession() { return awaitTask(sessions->load()); }

    QStringList storeFiles() const {
        // Hidden is included, so files whose names begin with a dot are counted too.
        return QDir(sessionDirectory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    void writeStoreFile(const QString& name, const QString& value) {
        // The file is closed when it goes out of scope at the end of the method.
        QFile file(QDir(sessionDirectory).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(value.toUtf8());
    }

    static QString accessibleName(QWidget* widget) {
        // Returns an empty name when the widget has no accessible interface.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    }

    std::unique_ptr<DemoServer> demo;
    // The scripted TestServer: tests set its reply per path and read back the requests it
    // received.
    std::unique_ptr<TestServer> odd;
    std::unique_ptr<TemporarySessionStore> store;
    QString sessionDirectory;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> api;
    MacosAccessibilitySettings accessibility;
    // A QPointer, so it reads null once the scope is deleted, whether by cleanup or otherwise.
    QPointer<MacosAccessibilityScope> scope;
    // Sessions handed on by the screen in this test, cleared in init.
    QList<AppSession> loggedIn;
};

// Generates main for the test; the widgets used here need a QApplication.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
