/*
 * Runs the client's API layer against one DemoServer, started for the whole case with a 120-second
 * token lifetime. Each test gets a fresh temporary session store, SessionService and ApiService
 * through init and cleanup. signIn logs in as a demo account and saves the session, which every
 * test starts from. Each call is awaited through awaitTask before the next, except where tasks are
 * started together on purpose. The renewal tests move the server's clock forward instead of
 * waiting for tokens to expire.
 */
#include "demo_server/demo_server.h"
#include "models/internship_mentor.h"
#include "services/api_service.h"
#include "support/session_fixture.h"
#include "support/test_support.h"
#include "windows/windows_models.h"

#include <QTest>
#include <QTimer>

// The client's API layer against the demo server, end to end over real HTTPS: sign-in per
// staff role, each role's reads, the two writes seen in the next read, and a token that
// expires during use and is renewed exactly once.
class TestApiEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // One server serves every test, so data written by one test, such as a grade or a profile,
    // stays for the later ones. A non-positive result from start fails the whole case.
    void initTestCase() {
        DemoServerOptions options;
        options.tokenLifetime = 120;
        server = std::make_unique<DemoServer>(options);
        QVERIFY(server->start() > 0);
    }

    // A session saved in one test is not seen by the next, since each test gets its own store.
    void init() {
        store = std::make_unique<TemporarySessionStore>();
        sessions = store->makeService();
        api = std::make_unique<ApiService>(*sessions, server->settings());
    }
    void cleanup() {
        // api is built on *sessions, so it is released first.
        api.reset();
        sessions.reset();
        store.reset();
    }

    void eachStaffRoleReadsItsData_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("admin") << QStringLiteral("admin");
        QTest::newRow("mentor") << QStringLiteral("mentor");
        QTest::newRow("guru_pendamping") << QStringLiteral("guru_pendamping");
    }
    // Each role reads only its own endpoints, then every role reads the active mentor list.
    void eachStaffRoleReadsItsData() {
        QFETCH(QString, role);
        const QString token = signIn(role);
        QVERIFY(!token.isEmpty());
        if (role == QLatin1String("admin")) {
            const HttpReply summary = awaitTask(api->adminSummary(token));
            QVERIFY(!dataMap(summary.data).empty());
            QVERIFY(!readWindowsAttendanceTrend(summary.data).isEmpty());
        } else if (role == QLatin1String("mentor")) {
            QVERIFY(!readWindowsLogbooks(awaitTask(api->assignedLogbooks(token)).data).isEmpty());
            const HttpReply participants = awaitTask(api->mentorParticipants(token));
            QVERIFY(!readWindowsParticipants(participants.data).isEmpty());
            QVERIFY(!readWindowsAttendanceTrend(participants.data).isEmpty());
        } else {
            const HttpReply participants = awaitTask(api->companionParticipants(token));
            QVERIFY(!readWindowsParticipants(participants.data).isEmpty());
            QVERIFY(dataMap(participants.data).size() > 2); // summary members besides the lists
        }
        QVERIFY(!readWindowsMentors(awaitTask(api->activeMentors(token)).data).isEmpty());
    }

    // Grades the first logbook whose status is not "dinilai" in any letter case. The server keeps
    // the grade for the rest of the run, so that logbook is not pending afterwards.
    void gradeAndProfileShowInTheNextRead() {
        const QString token = signIn(QStringLiteral("mentor"));
        QVERIFY(!token.isEmpty());
        const QList<WindowsLogbook> before =
            readWindowsLogbooks(awaitTask(api->assignedLogbooks(token)).data);
        const auto pending = std::find_if(before.cbegin(), before.cend(), [](const auto& logbook) {
            return logbook.status.toLower() != QLatin1String("dinilai");
        });
        QVERIFY(pending != before.cend());

        awaitTask(api->gradeLogbook(token, pending->id, QStringLiteral("A"), 5,
                                    QStringLiteral("Rapi dan lengkap.")));
        const QList<WindowsLogbook> after =
            readWindowsLogbooks(awaitTask(api->assignedLogbooks(token)).data);
        const auto graded = std::find_if(after.cbegin(), after.cend(), [&](const auto& logbook) {
            return logbook.id == pending->id;
        });
        QVERIFY(graded != after.cend());
        // Compared exactly here, although the search above ignored case.
        QCOMPARE(graded->status, QStringLiteral("Dinilai"));
        QCOMPARE(graded->grade, std::optional<QString>(QStringLiteral("A")));
        QCOMPARE(graded->fieldRating, std::optional<qint64>(5));
        QCOMPARE(graded->note, std::optional<QString>(QStringLiteral("Rapi dan lengkap.")));

        // The account's own email is sent back unchanged, so only the other fields change.
        const DemoAccount mentor = server->account(QStringLiteral("mentor"));
        FormFields fields{
            {QStringLiteral("name"), QStringLiteral("Bambang S. Wibowo")},
            {QStringLiteral("email"), mentor.email},
            {QStringLiteral("phone"), QStringLiteral("081299990000")},
            {QStringLiteral("nip"), QStringLiteral("198503122010011004")},
            {QStringLiteral("bidang"), QStringLiteral("Bidang Statistik")},
            {QStringLiteral("posisi_jabatan"), QStringLiteral("Statistisi Ahli Muda")}};
        const HttpReply updated = awaitTask(api->updateProfile(fields, token));
        const Json data = dataMap(updated.data);
        // Accepts the user either wrapped in a "user" object or as the data itself.
        const Json& userObject =
            data.contains("user") && data["user"].is_object() ? data["user"] : data;
        QCOMPARE(AppUser::fromJson(userObject).name, QStringLiteral("Bambang S. Wibowo"));
        const QList<InternshipMentor> mentors =
            readWindowsMentors(awaitTask(api->activeMentors(token)).data);
        // The new name and division must show in the mentor list, not only in the update reply.
        const bool listed = std::any_of(mentors.cbegin(), mentors.cend(), [](const auto& entry) {
            return entry.name == QLatin1String("Bambang S. Wibowo") &&
                   entry.division == QLatin1String("Bidang Statistik");
        });
        QVERIFY(listed);
    }

    void expiredTokenIsRenewedOnceForParallelReads() {
        const QString token = signIn(QStringLiteral("mentor"));
        QVERIFY(!token.isEmpty());
        // Moves the server clock 5 seconds past the token lifetime, so the token from signIn is
        // expired for all three reads.
        server->advanceClock(server->tokenLifetime() + 5);
        // Counted here so refreshes from earlier tests do not matter.
        const int renewalsBefore = server->requestCount(QStringLiteral("auth/refresh/"));

        // The shell's three reads go out together with the expired token.
        auto logbooks = api->assignedLogbooks(token);
        auto participants = api->mentorParticipants(token);
        auto mentors = api->activeMentors(token);
        // All three tasks were started before any is awaited, so they are in flight together.
        QVERIFY(!readWindowsLogbooks(awaitTask(std::move(logbooks)).data).isEmpty());
        QVERIFY(!readWindowsParticipants(awaitTask(std::move(participants)).data).isEmpty());
        QVERIFY(!readWindowsMentors(awaitTask(std::move(mentors)).data).isEmpty());

        // One refresh for three reads; the stored session then holds a new, fresh access token.
        QCOMPARE(server->requestCount(QStringLiteral("auth/refresh/")), renewalsBefore + 1);
        const std::optional<AppSession> stored = awaitTask(sessions->load());
        QVERIFY(stored && stored->accessToken);
        QVERIFY(*stored->accessToken != token);
        QVERIFY(stored->hasFreshAccessToken());
    }

    // A sign-out right after a read with an expired token started its renewal: whichever
    // reply comes first, no refresh token of the session is left that the server would renew,
    // and nothing of it is stored.
    void signOutDuringARenewalLeavesNoUsableToken() {
        // A baseline, since earlier tests may leave their own refresh tokens usable.
        const int usableBefore = server->usableRefreshTokens();
        const QString token = signIn(QStringLiteral("mentor"));
        QVERIFY(!token.isEmpty());
        QCOMPARE(server->usableRefreshTokens(), usableBefore + 1);
        server->advanceClock(server->tokenLifetime() + 5);
        // The sign-out starts in the first turn of the event loop that finds the renewal on
        // its way.
        std::optional<QCoro::Task<TaskOutcome<void>>> logout;
        // A zero-interval timer fires on each turn of the event loop while the read is awaited, so
        // the check runs between the read's steps.
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (api->hasPendingRefresh()) {
                watch.stop();
                // captureTask starts the logout without awaiting it; emplace keeps the task to
                // await after the read.
                logout.emplace(captureTask(api->logoutCurrentSession()));
            }
        });
        watch.start();
        awaitTask(captureTask(api->assignedLogbooks(token)));
        QVERIFY(logout);
        QVERIFY(awaitTask(std::move(*logout)).succeeded());
        // Waits, since the renewal may still be settling after the logout.
        QTRY_VERIFY(!api->hasPendingRefresh());

        // Back to the baseline: the session's refresh token, old or renewed, is no longer usable,
        // and the store holds no session.
        QCOMPARE(server->usableRefreshTokens(), usableBefore);
        QCOMPARE(awaitTask(sessions->load()), std::nullopt);
    }

private:
    // Signs in as the login screen does and stores the session; gives the access token.
    QString signIn(const QString& role) {
        const DemoAccount account = server->account(role);
        const HttpReply reply = awaitTask(api->login(account.email, account.password));
        const Json data = dataMap(reply.data);
        const QString token = jsonText(data.value("token", Json()));
        const QString refreshToken = jsonText(data.value("refresh_token", Json()));
        // On a failed check, returns an empty token, which the callers' QVERIFY on the token
        // catches.
        CHECK_OR_RETURN(QVERIFY(!token.isEmpty() && !refreshToken.isEmpty()), QString());
        // expires_in falls back to 3600 when the reply lacks it.
        awaitTask(sessions->save(data.value("expires_in", 3600), refreshToken, token,
                                 AppUser::fromJson(data["user"])));
        return token;
    }

    std::unique_ptr<DemoServer> server;
    std::unique_ptr<TemporarySessionStore> store;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> api;
};

// Runs without a GUI application object; the moc include supplies the Q_OBJECT code for this
// class, which is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestApiEndToEnd)
#include "tst_api_end_to_end.moc"
