/*
 * Tests ApiService and SessionService against a local scripted TestServer. Each test stores a
 * session through SessionService and drives ApiService coroutines with captureTask, awaitTask or
 * waitOutcome. It then checks the requests the server recorded and the session left in file
 * storage. For every test, init builds a fresh server, a temporary session directory, a
 * SessionService and an ApiService built on them. It also scripts three protected GET routes and a
 * delayed refresh reply, and cleanup releases everything again. The tests cover one shared renewal
 * after 401 replies, start-up restore and its outcomes, logout, error texts, no-cache live reads,
 * record reads that reuse identical reply bytes, and requests outlived by their session.
 */
#include "macos/common/request_error_message.h"
#include "services/api_service.h"
#include "services/session_service.h"
#include "services/session_storage_factory_io.h"
#include "support/task_outcome.h"
#include "support/test_server.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// These four tokens are what store() saves and what the Authorization headers and refresh bodies
// are compared against. Literals such as "Bearer akses-baru" and the JSON bodies below repeat the
// same values, so a change here must be made there too.
const QString oldToken = QStringLiteral("akses-lama");
const QString newToken = QStringLiteral("akses-baru");
const QString oldRefresh = QStringLiteral("segar-lama");
const QString newRefresh = QStringLiteral("segar-baru");

// Route registration and requestsTo lookups both go through this helper, so they use exactly the
// same full path string.
QString api(const char* relative) {
    return TestServer::apiPath(QString::fromLatin1(relative));
}

// store() writes this user with every session. The renewal tests check that its name stays when a
// refresh reply brings no usable "user".
AppUser storedUser() {
    AppUser user;
    user.id = 7;
    user.name = QStringLiteral("Sari");
    user.email = QStringLiteral("sari@example.id");
    user.role = UserRole::mentor;
    return user;
}

// An account other than the stored one, signing in on the same computer.
AppUser otherUser() {
    AppUser user;
    // The id differs from storedUser's, so renewalOutlivedByItsSession can tell the two accounts
    // apart through stored->user.id.
    user.id = 9;
    user.name = QStringLiteral("Budi");
    user.role = UserRole::admin;
    return user;
}

// Puts a renewal payload into the success envelope with status 200. For example,
// renewalReply(R"({"token":"a"})") gives the body {"success":true,"data":{"token":"a"}}.
ScriptedReply renewalReply(const QByteArray& data) {
    return ScriptedReply::json(200, R"({"success":true,"data":)" + data + "}");
}

// Carries newToken and newRefresh, a lifetime of 3600 seconds, and a user with the stored id but a
// changed name, so a test can see that the stored user was replaced by the renewal.
const QByteArray fullRenewal = R"({"token":"akses-baru","refresh_token":"segar-baru",)"
                               R"("expires_in":3600,"user":{"id":7,"name":"Sari Baru","role":3}})";

// Strips the optional whitespace that an HTTP parser may drop at the end of a header value.
QByteArray trimmed(const QByteArray& value) {
    return value.trimmed();
}

} // namespace

// Registers both types with Qt's meta-type system so they can be used as QTest::addColumn columns
// and read back with QFETCH.
Q_DECLARE_METATYPE(HttpFailure)
Q_DECLARE_METATYPE(ScriptedReply)

class TestApiService : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so recorded requests, routes and stored
    // sessions never carry over from one test to the next.
    void init() {
        server = std::make_unique<TestServer>();
        QVERIFY(server->start());
        // The temporary directory is deleted when cleanup resets it, so each test starts with no
        // stored session.
        directory = std::make_unique<QTemporaryDir>();
        const QString sessionDirectory = directory->filePath(QStringLiteral("session"));
        // The storage receives its directory from a coroutine that hands back the fixed path at
        // once.
        auto storage = std::make_unique<MacosFileSessionStorage>(
            [sessionDirectory]() -> QCoro::Task<QString> { co_return sessionDirectory; });
        sessions = std::make_unique<SessionService>(std::move(storage));
        // Two-second limits keep a failing test from hanging. The time-out row builds its own
        // service with a one-second receive limit.
        HttpTimeouts timeouts;
        timeouts.connect = 2s;
        timeouts.receive = 2s;
        service = std::make_unique<ApiService>(*sessions, server->settings(), timeouts);
        // The protected reads accept only the renewed token.
        for (const char* path : {"logbook/assigned/", "mobile/mentor/participants/", "mentors/"}) {
            // Chooses the reply per request. The first attempt with the old token gets 401, and
            // only a repetition carrying the renewed token gets 200.
            server->on("GET", api(path), [](const RecordedRequest& request) {
                return request.header("Authorization") == "Bearer akses-baru"
                           ? ScriptedReply::json(200, R"({"data":{}})")
                           : ScriptedReply::json(401, R"({"message":"Token tidak valid"})");
            });
        }
        // The 100 ms delay keeps the first renewal in flight while the other rejected reads
        // arrive, so they have a running renewal to join.
        server->on("POST", api("auth/refresh/"), renewalReply(fullRenewal).after(100ms));
    }
    // The service was constructed from *sessions, so it is released before the session service;
    // the server goes last.
    void cleanup() {
        service.reset();
        sessions.reset();
        directory.reset();
        server.reset();
    }

    // Three requests rejected at the same moment: one renewal, each repeated once with the new
    // token and its own "_refresh" value, all succeed.
    void concurrentRejectionsShareOneRenewal() {
        // The spy is attached before store(), so the sign-in's own save is counted too. That is
        // why two emissions are expected below.
        QSignalSpy updated(sessions.get(), &SessionService::onSessionUpdated);
        store(oldToken, oldRefresh, 3600);
        // captureTask starts each read without waiting. All three are in flight and get their 401
        // before the delayed renewal answers.
        auto logbooks = captureTask(service->assignedLogbooks(oldToken));
        auto participants = captureTask(service->mentorParticipants(oldToken));
        auto mentors = captureTask(service->activeMentors(oldToken));
        QVERIFY(awaitTask(std::move(logbooks)).value);
        QVERIFY(awaitTask(std::move(participants)).value);
        QVERIFY(awaitTask(std::move(mentors)).value);

        // A single refresh request proves the three rejections shared one renewal. Its JSON body
        // carries the old refresh token, and it has no Authorization header.
        const auto renewals = server->requestsTo(api("auth/refresh/"));
        QCOMPARE(renewals.size(), qsizetype(1));
        QCOMPARE(renewals[0].body, QByteArray(R"({"refresh_token":"segar-lama"})"));
        QCOMPARE(renewals[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(renewals[0].header("Accept"), QByteArray("application/json"));
        QVERIFY(renewals[0].header("Authorization").isNull());
        // For each path, the repetition repeats the first query string and header names exactly;
        // only the token changes.
        for (const char* path : {"logbook/assigned/", "mobile/mentor/participants/", "mentors/"}) {
            const auto sent = server->requestsTo(api(path));
            QCOMPARE(sent.size(), qsizetype(2));
            QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer akses-lama"));
            QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer akses-baru"));
            QCOMPARE(sent[1].rawQuery, sent[0].rawQuery);
            QCOMPARE(sent[1].headerNames(), sent[0].headerNames());
        }
        // Reads back what the renewal saved: both new tokens and the user's name taken from
        // fullRenewal.
        const auto session = awaitTask(sessions->load());
        QVERIFY(session);
        QCOMPARE(session->accessToken, std::optional<QString>(newToken));
        QCOMPARE(session->refreshToken, std::optional<QString>(newRefresh));
        QCOMPARE(session->user.name, QStringLiteral("Sari Baru"));
        // The sign-in's store, then the renewal's: the gate and the shell learn the new token.
        QTRY_COMPARE(updated.size(), 2);
        // The second emission carries exactly the session now in storage.
        QCOMPARE(updated.at(1).at(0).value<AppSession>(), *session);
        // After all three reads have finished, no renewal is left waiting.
        QVERIFY(!service->hasPendingRefresh());
    }

    // The start-up restore and a rejected request at the same time join one renewal.
    void restoreAndRejectionJoinOneRenewal() {
        // A 30-second lifetime makes the restore renew. The read sent with the old token gets a
        // 401 meanwhile and joins that same renewal, so only one refresh request is counted.
        store(oldToken, oldRefresh, 30);
        auto restore = captureTask(service->restoreSession());
        auto read = captureTask(service->assignedLogbooks(oldToken));
        const auto restored = awaitTask(std::move(restore));
        // The restore result is an optional wrapping an optional session; both levels must be set
        // for a restored session.
        QVERIFY(restored.value && *restored.value);
        QCOMPARE((*restored.value)->accessToken, std::optional<QString>(newToken));
        QVERIFY(awaitTask(std::move(read)).value);
        QCOMPARE(server->requestsTo(api("auth/refresh/")).size(), qsizetype(1));
    }

    // Whatever happens to the repetition, the caller hears its own first 401, and the
    // repetition is not renewed again.
    void failedRepetitionGivesTheFirst401_data() {
        // Each row scripts only the reply to the repetition. The first attempt always gets 401
        // with message "pertama".
        QTest::addColumn<ScriptedReply>("repetitionReply");
        QTest::newRow("401 again") << ScriptedReply::json(401, R"({"message":"lagi"})");
        QTest::newRow("500") << ScriptedReply::json(500, R"({"message":"rusak"})");
        // The 3-second delay is longer than the one-second receive limit set below, so the
        // repetition fails as a time-out.
        QTest::newRow("time-out") << ScriptedReply::json(200, "{}").after(3s);
    }
    void failedRepetitionGivesTheFirst401() {
        QFETCH(ScriptedReply, repetitionReply);
        store(oldToken, oldRefresh, 3600);
        // [=] copies the fetched row reply into the handler. This route replaces the one
        // registered in init.
        server->on("GET", api("logbook/assigned/"), [=](const RecordedRequest& request) {
            return request.header("Authorization") == "Bearer akses-baru"
                       ? repetitionReply
                       : ScriptedReply::json(401, R"({"message":"pertama"})");
        });
        // Unlike init's route, this renewal answers without delay.
        server->on("POST", api("auth/refresh/"), renewalReply(fullRenewal));
        HttpTimeouts timeouts;
        timeouts.receive = 1s;
        // Replaces init's service so the one-second receive limit applies.
        service = std::make_unique<ApiService>(*sessions, server->settings(), timeouts);

        const HttpOutcome outcome = waitOutcome(service->assignedLogbooks(oldToken));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->statusCode(), std::optional<int>(401));
        // requestErrorMessage returns the server's "message", so "pertama" proves that the first
        // 401 is the one reported.
        QCOMPARE(requestErrorMessage(*outcome.failure), QStringLiteral("pertama"));
        // One renewal and two reads: a failed repetition triggers no second renewal and no third
        // attempt.
        QCOMPARE(server->requestsTo(api("auth/refresh/")).size(), qsizetype(1));
        QCOMPARE(server->requestsTo(api("logbook/assigned/")).size(), qsizetype(2));
        // The renewal itself succeeded: the new tokens stay stored.
        QCOMPARE(awaitTask(sessions->load())->accessToken, std::optional<QString>(newToken));
    }

    // A rejected sign-in is the login screen's to show: no renewal, no repetition.
    void rejectedLoginIsNotRenewed() {
        // A session with a refresh token is stored, so a renewal would be possible. The test
        // proves login does not use it.
        store(oldToken, oldRefresh, 3600);
        server->on("POST", api("auth/login/"),
                   ScriptedReply::json(401, R"({"message":"Email atau password salah"})"));
        const HttpOutcome outcome =
            waitOutcome(service->login(QStringLiteral("a@b.id"), QStringLiteral(" rahasia ")));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->statusCode(), std::optional<int>(401));
        QVERIFY(server->requestsTo(api("auth/refresh/")).isEmpty());
        const auto logins = server->requestsTo(api("auth/login/"));
        QCOMPARE(logins.size(), qsizetype(1));
        QCOMPARE(logins[0].body, QByteArray(R"({"email":"a@b.id","password":" rahasia "})"));
        QVERIFY(logins[0].header("Authorization").isNull());
    }

    // Renewal replies that cannot be used fail the renewal and leave the store as it was.
    void unusableRenewalRepliesKeepTheSession_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        // Envelope faults all give this text: success false or not a boolean, data not an object,
        // a body that is not an object. An empty or missing token gives the other message.
        const QString invalid = QStringLiteral("Response refresh token tidak valid.");
        QTest::newRow("success false")
            << QByteArray(R"({"success":false,"data":{"token":"x","refresh_token":"y"}})")
            << invalid;
        QTest::newRow("data an array") << QByteArray(R"({"success":true,"data":[]})") << invalid;
        QTest::newRow("success as text")
            << QByteArray(R"({"success":"true","data":{"token":"x","refresh_token":"y"}})")
            << invalid;
        QTest::newRow("not an object") << QByteArray(R"([1])") << invalid;
        QTest::newRow("empty token")
            << QByteArray(R"({"success":true,"data":{"token":"","refresh_token":"y"}})")
            << QStringLiteral("Token sesi baru kosong.");
        QTest::newRow("missing refresh token")
            << QByteArray(R"({"success":true,"data":{"token":"x"}})")
            << QStringLiteral("Token sesi baru kosong.");
    }
    void unusableRenewalRepliesKeepTheSession() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        // Replaces init's delayed renewal route with this row's reply.
        server->on("POST", api("auth/refresh/"), ScriptedReply::json(200, reply));
        // A 30-second lifetime makes restoreSession renew, so the row's reply is consumed.
        store(oldToken, oldRefresh, 30);
        const auto before = awaitTask(sessions->load());
        const auto restored = waitOutcome(service->restoreSession());
        QCOMPARE(restored.errorText, std::optional<QString>(error));
        // The whole stored session, with tokens, user and expiry, is compared against the snapshot
        // taken before.
        QCOMPARE(awaitTask(sessions->load()), before);
    }

    // Without "expires_in" the new token lasts an hour; without "user" the stored user stays;
    // a fractional lifetime is cut to whole seconds.
    void renewalFillsInWhatTheReplyLeavesOut_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("lifetime");
        QTest::addColumn<QString>("userName");
        QTest::newRow("no expires_in, no user")
            << QByteArray(R"({"token":"akses-baru","refresh_token":"segar-baru"})") << qint64(3600)
            << QStringLiteral("Sari");
        // A null expires_in counts as absent (one hour), and a "user" that is an array leaves the
        // stored user in place.
        QTest::newRow("null expires_in, user not an object")
            << QByteArray(R"({"token":"akses-baru","refresh_token":"segar-baru",)"
                          R"("expires_in":null,"user":[]})")
            << qint64(3600) << QStringLiteral("Sari");
        // 120.9 seconds becomes 120: the fraction is cut, not rounded.
        QTest::newRow("fractional expires_in, new user")
            << QByteArray(R"({"token":"akses-baru","refresh_token":"segar-baru",)"
                          R"("expires_in":120.9,"user":{"id":7,"name":"Sari Baru"}})")
            << qint64(120) << QStringLiteral("Sari Baru");
    }
    void renewalFillsInWhatTheReplyLeavesOut() {
        QFETCH(QByteArray, data);
        QFETCH(qint64, lifetime);
        QFETCH(QString, userName);
        server->on("POST", api("auth/refresh/"), renewalReply(data));
        store(oldToken, oldRefresh, 30);
        // before and after bracket the call, so the expiry must lie between before+lifetime and
        // after+lifetime, with 1 ms of slack. For example, 3600 s with a call from 10:00:00.000 to
        // 10:00:00.200 allows 10:59:59.999 through 11:00:00.201.
        const QDateTime before = QDateTime::currentDateTime();
        const auto restored = waitOutcome(service->restoreSession());
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY2(restored.value && *restored.value,
                 qPrintable(restored.errorText.value_or(QString())));
        const AppSession& session = **restored.value;
        QCOMPARE(session.accessToken, std::optional<QString>(newToken));
        QCOMPARE(session.user.name, userName);
        QVERIFY(session.expiresAt);
        QVERIFY(*session.expiresAt >= before.addSecs(lifetime).addMSecs(-1));
        QVERIFY(*session.expiresAt <= after.addSecs(lifetime).addMSecs(1));
    }

    void nonNumericLifetimeFailsTheRenewal() {
        // expires_in is sent as the string "3600". The renewal rejects it instead of converting
        // it.
        server->on("POST", api("auth/refresh/"),
                   renewalReply(R"({"token":"a","refresh_token":"b","expires_in":"3600"})"));
        store(oldToken, oldRefresh, 30);
        const auto before = awaitTask(sessions->load());
        const auto restored = waitOutcome(service->restoreSession());
        // error is set while failure is empty, so the renewal failed on the reply's content, not
        // as an HTTP failure.
        QVERIFY(restored.error && !restored.failure);
        QCOMPARE(awaitTask(sessions->load()), before);
    }

    // A refused refresh token ends the session: announced during use, silent at start-up.
    // The request that was rejected reports its own 401.
    void refusedRenewalEndsTheSession_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("duringUse");
        // Every refusal status is tried in both modes: rejected during use and renewed at
        // start-up.
        for (int status : {401, 403, 422}) {
            QTest::addRow("%d during use", status) << status << true;
            QTest::addRow("%d at start-up", status) << status << false;
        }
    }
    void refusedRenewalEndsTheSession() {
        QFETCH(int, status);
        QFETCH(bool, duringUse);
        server->on("POST", api("auth/refresh/"), ScriptedReply::json(status, "{}"));
        // An hour's lifetime means no restore renewal, so the 401 on the read triggers it. Thirty
        // seconds makes the restore renew.
        store(oldToken, oldRefresh, duringUse ? 3600 : 30);
        QSignalSpy expired(sessions.get(), &SessionService::onSessionExpired);
        if (duringUse) {
            const HttpOutcome outcome = waitOutcome(service->assignedLogbooks(oldToken));
            QVERIFY(outcome.failure);
            QCOMPARE(outcome.failure->statusCode(), std::optional<int>(401));
            // QTRY_COMPARE keeps processing events while it polls, because the expiry signal may
            // be delivered after the read has already returned.
            QTRY_COMPARE(expired.size(), 1);
        } else {
            const auto restored = waitOutcome(service->restoreSession());
            // At start-up, a refused renewal is not an error. The restore succeeds with no
            // session, and no expiry is announced.
            QVERIFY(restored.value && !*restored.value);
            deliverPostedEvents(); // every announcement made so far has been heard
            QCOMPARE(expired.size(), 0);
        }
        // In both modes the stored session is cleared.
        QCOMPARE(awaitTask(sessions->load()), std::nullopt);
    }

    void missingRefreshTokenEndsTheSessionWithoutARequest() {
        // The refresh token is left empty. The read's 401 then ends the session without sending
        // any refresh request.
        store(oldToken, QString(), 3600);
        QSignalSpy expired(sessions.get(), &SessionService::onSessionExpired);
        const HttpOutcome outcome = waitOutcome(service->mentorParticipants(oldToken));
        QCOMPARE(outcome.failure->statusCode(), std::optional<int>(401));
        QVERIFY(server->requestsTo(api("auth/refresh/")).isEmpty());
        QTRY_COMPARE(expired.size(), 1);
        QCOMPARE(awaitTask(sessions->load()), std::nullopt);
    }

    void restoreSession_data() {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<int>("lifetime");
        QTest::addColumn<QString>("restoredToken"); // empty: nothing restored
        QTest::addColumn<int>("renewals");
        QTest::addColumn<QString>("storedAccessAfter");
        QTest::addColumn<QString>("storedRefreshAfter");
        // Both tokens are empty, so the test body skips store() and storage starts empty.
        QTest::newRow("nothing stored")
            << QString() << QString() << 0 << QString() << 0 << QString() << QString();
        QTest::newRow("access without refresh: cleared")
            << oldToken << QString() << 3600 << QString() << 0 << QString() << QString();
        // With no access token nothing is restored or renewed, and the lone refresh token stays in
        // storage untouched.
        QTest::newRow("refresh without access: left alone")
            << QString() << oldRefresh << 3600 << QString() << 0 << QString() << oldRefresh;
        // A 120-second lifetime is used as stored, while 30 and -600 seconds are renewed. The
        // renewal threshold therefore lies between 30 and 120 seconds.
        QTest::newRow("expires in 2 minutes: as stored")
            << oldToken << oldRefresh << 120 << oldToken << 0 << oldToken << oldRefresh;
        QTest::newRow("expires in 30 seconds: renewed")
            << oldToken << oldRefresh << 30 << newToken << 1 << newToken << newRefresh;
        QTest::newRow("expired: renewed")
            << oldToken << oldRefresh << -600 << newToken << 1 << newToken << newRefresh;
    }
    void restoreSession() {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(int, lifetime);
        QFETCH(QString, restoredToken);
        QFETCH(int, renewals);
        QFETCH(QString, storedAccessAfter);
        QFETCH(QString, storedRefreshAfter);
        // Stores only when a token is given, so the "nothing stored" row really starts from an
        // empty store.
        if (!access.isEmpty() || !refresh.isEmpty()) {
            store(access, refresh, lifetime);
        }
        const auto restored = waitOutcome(service->restoreSession());
        QVERIFY2(restored.value, qPrintable(restored.errorText.value_or(QString())));
        if (restoredToken.isEmpty()) {
            QVERIFY(!*restored.value);
        } else {
            QVERIFY(*restored.value);
            QCOMPARE((*restored.value)->accessToken, std::optional<QString>(restoredToken));
        }
        QCOMPARE(server->requestsTo(api("auth/refresh/")).size(), qsizetype(renewals));
        // Reads the raw storage keys through SyncStorage, checking exactly what the file store
        // holds for each token.
        QCOMPARE(storage().read(QStringLiteral("active_session_token")),
                 storedAccessAfter.isEmpty() ? std::nullopt
                                             : std::optional<QString>(storedAccessAfter));
        QCOMPARE(storage().read(QStringLiteral("active_session_refresh_token")),
                 storedRefreshAfter.isEmpty() ? std::nullopt
                                              : std::optional<QString>(storedRefreshAfter));
    }

    void restoreWithoutNetworkKeepsTheSession() {
        ServerSettings unreachable = server->settings();
        // reserveClosedPort gives a port with nothing listening on it, so the connection is
        // refused rather than timing out.
        unreachable.host = QStringLiteral("127.0.0.1:%1").arg(reserveClosedPort());
        service = std::make_unique<ApiService>(*sessions, unreachable);
        store(oldToken, oldRefresh, 30);
        const auto before = awaitTask(sessions->load());
        const auto restored = waitOutcome(service->restoreSession());
        QVERIFY(restored.failure);
        QCOMPARE(restored.failure->kind(), HttpFailureKind::connectionError);
        // The message begins with the connection-error text, as in the "connection refused" row of
        // errorMessages.
        QVERIFY(requestErrorMessage(*restored.failure)
                    .startsWith(QStringLiteral("The connection errored: ")));
        QCOMPARE(awaitTask(sessions->load()), before);
    }

    // The start-up restore tells the three ends apart: renewed, refused (the session ends) and
    // a server that cannot be reached (the stored session is kept as it stands, for an
    // offline start). Any other failure of the renewal is still an error, the store untouched.
    void restoreStoredSessionTellsItsOutcome_data() {
        QTest::addColumn<QString>("renewal"); // "stopped", "fresh token" or a status
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome"); // SessionRestore::Outcome, -1: an error
        QTest::addColumn<QString>("tokenAfter");
        using Outcome = SessionRestore::Outcome;
        // Rows marked "reply" have the refresh route answer with the row's status.
        const QString reply = QStringLiteral("reply");
        QTest::newRow("renewed") << reply << 200 << int(Outcome::restored) << newToken;
        // "fresh token" stores an hour's lifetime, so no renewal is sent and the old token comes
        // back. Its status is never used.
        QTest::newRow("fresh token")
            << QStringLiteral("fresh token") << 0 << int(Outcome::restored) << oldToken;
        QTest::newRow("server stopped")
            << QStringLiteral("stopped") << 0 << int(Outcome::unreachable) << oldToken;
        // 502 and 503 are treated like a stopped server: unreachable, with the stored session
        // kept.
        QTest::newRow("502") << reply << 502 << int(Outcome::unreachable) << oldToken;
        QTest::newRow("503") << reply << 503 << int(Outcome::unreachable) << oldToken;
        QTest::newRow("401 refused") << reply << 401 << int(Outcome::signedOut) << QString();
        QTest::newRow("403 refused") << reply << 403 << int(Outcome::signedOut) << QString();
        QTest::newRow("422 refused") << reply << 422 << int(Outcome::signedOut) << QString();
        // A 400, or a 200 whose body is "{}", yields an error rather than an outcome.
        QTest::newRow("400: an error") << reply << 400 << -1 << oldToken;
        QTest::newRow("malformed 200: an error")
            << QStringLiteral("malformed") << 200 << -1 << oldToken;
    }
    void restoreStoredSessionTellsItsOutcome() {
        QFETCH(QString, renewal);
        QFETCH(int, status);
        QFETCH(int, outcome);
        QFETCH(QString, tokenAfter);
        // Picks the refresh route per row: the full renewal for 200, an empty object for
        // "malformed", otherwise the row's status with a message.
        if (renewal == u"reply" && status == 200) {
            server->on("POST", api("auth/refresh/"), renewalReply(fullRenewal));
        } else if (renewal == u"malformed") {
            server->on("POST", api("auth/refresh/"), ScriptedReply::json(200, "{}"));
        } else {
            server->on("POST", api("auth/refresh/"),
                       ScriptedReply::json(status, R"({"message":"x"})"));
        }
        // The token expired 600 seconds ago, so the restore must renew, except in the "fresh
        // token" row.
        store(oldToken, oldRefresh, renewal == u"fresh token" ? 3600 : -600);
        if (renewal == u"stopped") {
            // Takes the server out of reach after routes are set, so the renewal cannot connect.
            server->becomeUnreachable();
        }
        const auto before = awaitTask(sessions->load());
        QSignalSpy expired(sessions.get(), &SessionService::onSessionExpired);
        const auto restored = waitOutcome(service->restoreStoredSession());
        // After all posted events are delivered, no row has announced an expiry, not even the
        // refused ones that sign out.
        deliverPostedEvents();
        QCOMPARE(expired.size(), 0);
        QCOMPARE(storage().read(QStringLiteral("active_session_token")),
                 tokenAfter.isEmpty() ? std::nullopt : std::optional<QString>(tokenAfter));
        // Error rows must not be classified as unreachable and must leave the store as it was.
        if (outcome < 0) {
            QVERIFY(restored.error);
            QVERIFY(!isServerUnreachable(restored.error));
            QCOMPARE(awaitTask(sessions->load()), before);
            return;
        }
        QVERIFY2(restored.value, qPrintable(restored.errorText.value_or(QString())));
        QCOMPARE(int(restored.value->outcome), outcome);
        // Converts the row's int back to the enum so each outcome gets its own checks.
        switch (SessionRestore::Outcome(outcome)) {
        case SessionRestore::Outcome::signedOut:
            QVERIFY(!restored.value->session);
            break;
        case SessionRestore::Outcome::restored:
            QCOMPARE(restored.value->session->accessToken, std::optional<QString>(tokenAfter));
            QVERIFY(!restored.value->failure);
            break;
        case SessionRestore::Outcome::unreachable:
            // The stored session, user and tokens as they were, and still stored.
            QCOMPARE(restored.value->session, before);
            QVERIFY(isServerUnreachable(restored.value->failure));
            QCOMPARE(awaitTask(sessions->load()), before);
            break;
        }
    }

    void logoutRevokesAndAlwaysClears_data() {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("server reachable") << true;
        QTest::newRow("no network") << false;
    }
    void logoutRevokesAndAlwaysClears() {
        QFETCH(bool, reachable);
        if (!reachable) {
            ServerSettings unreachable = server->settings();
            unreachable.host = QStringLiteral("127.0.0.1:%1").arg(reserveClosedPort());
            service = std::make_unique<ApiService>(*sessions, unreachable);
        }
        // The revoke is answered with 500, yet logout still succeeds and clears the session.
        server->on("POST", api("auth/logout/"), ScriptedReply::json(500, "{}"));
        store(oldToken, oldRefresh, 3600);
        QVERIFY(waitOutcome(service->logoutCurrentSession()).succeeded());
        QCOMPARE(awaitTask(sessions->load()), std::nullopt);
        const auto logouts = server->requestsTo(api("auth/logout/"));
        // Without a network no revoke reaches the server, and the local session is still cleared.
        QCOMPARE(logouts.size(), qsizetype(reachable ? 1 : 0));
        if (reachable) {
            // The revoke sends the old refresh token in its body and no Authorization header.
            QCOMPARE(logouts[0].body, QByteArray(R"({"refresh_token":"segar-lama"})"));
            QVERIFY(logouts[0].header("Authorization").isNull());
        }
    }

    void errorMessages_data() {
        QTest::addColumn<HttpFailure>("failure");
        QTest::addColumn<QString>("message");
        // Builds a badResponse failure carrying a reply with the status and parsed body; an empty
        // body gives a default Json(). Its description comes from describeRejectedStatus.
        auto rejected = [](int status, const QByteArray& body) {
            HttpReply reply;
            reply.statusCode = status;
            reply.data = body.isEmpty() ? Json() : parseJson(body);
            return HttpFailure(HttpFailureKind::badResponse, {}, reply,
                               describeRejectedStatus(status));
        };
        QTest::newRow("server message") << rejected(400, R"({"message":"Email sudah dipakai"})")
                                        << QStringLiteral("Email sudah dipakai");
        // A numeric "message" is shown as its text, "12".
        QTest::newRow("numeric message")
            << rejected(400, R"({"message":12})") << QStringLiteral("12");
        // An empty or null "message" falls back to the failure's description.
        QTest::newRow("empty message")
            << rejected(422, R"({"message":""})") << describeRejectedStatus(422);
        QTest::newRow("null message")
            << rejected(401, R"({"message":null})") << describeRejectedStatus(401);
        QTest::newRow("500 without body") << rejected(500, {}) << describeRejectedStatus(500);
        const QString noAnswer = QStringLiteral("Server tidak merespons. Periksa koneksi lalu "
                                                "coba lagi.");
        // Both time-out kinds map to one fixed text and ignore their own description "x".
        QTest::newRow("connect time-out")
            << HttpFailure(HttpFailureKind::connectTimeout, {}, std::nullopt, QStringLiteral("x"))
            << noAnswer;
        QTest::newRow("receive time-out")
            << HttpFailure(HttpFailureKind::receiveTimeout, {}, std::nullopt, QStringLiteral("x"))
            << noAnswer;
        const QString refused = QStringLiteral("The connection errored: Connection refused This "
                                               "indicates an error which most likely cannot be "
                                               "solved by the library.");
        // For a connection error, the failure's own description is passed through unchanged.
        QTest::newRow("connection refused")
            << HttpFailure(HttpFailureKind::connectionError, {}, std::nullopt, refused) << refused;
        // A failure of kind other with no description gets a fixed generic text.
        QTest::newRow("nothing to say")
            << HttpFailure(HttpFailureKind::other, {}, std::nullopt, QString())
            << QStringLiteral("Permintaan ke server gagal.");
    }
    void errorMessages() {
        QFETCH(HttpFailure, failure);
        QFETCH(QString, message);
        QCOMPARE(requestErrorMessage(failure), message);
    }

    void rejectedStatusNamesItsClass_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("statusClass");
        QTest::newRow("1xx") << 101 << QStringLiteral("informational");
        QTest::newRow("2xx") << 250 << QStringLiteral("success");
        QTest::newRow("3xx") << 304 << QStringLiteral("redirection");
        QTest::newRow("4xx") << 404 << QStringLiteral("client error");
        QTest::newRow("5xx") << 503 << QStringLiteral("server error");
        QTest::newRow("other") << 700 << QStringLiteral("non-standard");
    }
    void rejectedStatusNamesItsClass() {
        QFETCH(int, status);
        QFETCH(QString, statusClass);
        const QString text = describeRejectedStatus(status);
        QVERIFY(text.contains(QString::number(status)));
        // The class name must appear in double quotes. For example, the text for 404 must contain
        // "client error" with its quotes.
        QVERIFY2(text.contains(QStringLiteral("\"%1\"").arg(statusClass)), qPrintable(text));
    }

    void freshQueryNeverRepeats() {
        // Microseconds since the epoch, taken before the first call, serve as the lower bound for
        // every value.
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        qint64 previous = 0;
        for (int i = 0; i < 3; ++i) {
            const HttpQuery query = ApiService::freshQuery();
            QCOMPARE(query.size(), qsizetype(1));
            QCOMPARE(query[0].first, QStringLiteral("_refresh"));
            bool isNumber = false;
            const qint64 value = query[0].second.toLongLong(&isNumber);
            QVERIFY(isNumber);
            // Successive values must strictly increase, so two calls within the same microsecond
            // must still differ.
            QVERIFY(value > previous);
            QVERIFY(value >= now && value < now + 60'000'000); // microseconds, not milliseconds
            previous = value;
        }
    }

    // The five live reads: GET, their path, the no-cache headers in order after "Accept",
    // a numeric "_refresh", no body.
    void liveReadsGoOutUncached_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("call");
        // Each row's call index selects a member of the calls array below, in the same order.
        QTest::newRow("companionParticipants") << api("mobile/guru/participants/") << 0;
        QTest::newRow("mentorParticipants") << api("mobile/mentor/participants/") << 1;
        QTest::newRow("assignedLogbooks") << api("logbook/assigned/") << 2;
        QTest::newRow("activeMentors") << api("mentors/") << 3;
        QTest::newRow("adminSummary") << api("mobile/admin/summary/") << 4;
    }
    void liveReadsGoOutUncached() {
        QFETCH(QString, path);
        QFETCH(int, call);
        server->on("GET", path, ScriptedReply::json(200, R"({"data":{"x":1}})"));
        // An array of member pointers in the row order; all five share the signature
        // Task<HttpReply>(QString).
        QCoro::Task<HttpReply> (ApiService::*calls[])(QString) = {
            &ApiService::companionParticipants, &ApiService::mentorParticipants,
            &ApiService::assignedLogbooks, &ApiService::activeMentors, &ApiService::adminSummary};
        const HttpOutcome outcome = waitOutcome(((*service).*calls[call])(newToken));
        QVERIFY(outcome.value);
        QVERIFY(outcome.value->data == parseJson(R"({"data":{"x":1}})"));
        const auto sent = server->requests();
        QCOMPARE(sent.size(), qsizetype(1));
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].path, path);
        QVERIFY(sent[0].body.isEmpty());
        QCOMPARE(sent[0].query.size(), qsizetype(1));
        // rawQuery has the form "_refresh=<number>", and mid(9) skips the nine characters of
        // "_refresh=".
        QVERIFY(sent[0].rawQuery.startsWith("_refresh="));
        QVERIFY(sent[0].rawQuery.mid(9).toLongLong() > 0);
        const QList<QByteArray> names = sent[0].headerNames();
        // Only the order from Accept onward is fixed; headers sent before Accept are not checked.
        const qsizetype accept = names.indexOf("Accept");
        QVERIFY(accept >= 0);
        // The four headers must follow each other in this order, starting at Accept.
        QCOMPARE(names.mid(accept, 4),
                 (QList<QByteArray>{"Accept", "Authorization", "Cache-Control", "Pragma"}));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer akses-baru"));
        QCOMPARE(sent[0].header("Cache-Control"),
                 QByteArray("no-cache, no-store, must-revalidate"));
        QCOMPARE(sent[0].header("Pragma"), QByteArray("no-cache"));
    }

    // The workspace's reads as records: the same request as the plain reads, and the records
    // the readers make of the reply the plain read gives; a reply that says JSON but is not
    // fails the same way.
    void recordReadsGiveTheReadersRecords_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<ScriptedReply>("reply");
        // The list mixes a bare 7 with objects and adds fields no reader names. The expected
        // records come from readWindowsReply itself, so the test fixes sameness, not contents.
        const QByteArray participants =
            R"({"data":{"participants":[{"id":1,"name":"Ani","school":"SMK 1"},7,)"
            R"({"id":2,"name":"Budi","school":"SMK 1"}],"attendance_trend":[{"date":)"
            R"("2024-05-01","avg_check_in_time":"07:10"}],"total_peserta":2,"rata":4.0}})";
        QTest::newRow("companionParticipants") << 0 << ScriptedReply::json(200, participants);
        QTest::newRow("mentorParticipants") << 1 << ScriptedReply::json(200, participants);
        QTest::newRow("assignedLogbooks")
            << 2
            << ScriptedReply::json(200, R"({"data":{"logbooks":[{"id":3,)"
                                        R"("title":"Kerja","status":"dinilai"}]}})");
        QTest::newRow("activeMentors")
            << 3 << ScriptedReply::json(200, R"({"data":{"mentors":[{"name":"Joko"}]}})");
        QTest::newRow("adminSummary") << 4 << ScriptedReply::json(200, participants);
        // Rows with a non-JSON type, an empty body, truncated JSON or a 500 make the plain read
        // fail, and the record read must fail the same way.
        QTest::newRow("reply of no JSON kind")
            << 2 << ScriptedReply::text(200, R"({"data":{"logbooks":[{"id":3}]}})");
        QTest::newRow("empty reply") << 1 << ScriptedReply::json(200, QByteArray());
        QTest::newRow("declared JSON but is not")
            << 3 << ScriptedReply::json(200, R"({"data":{"mentors":[{"name":"Joko"})");
        QTest::newRow("rejected") << 2 << ScriptedReply::json(500, R"({"message":"Rusak"})");
    }
    void recordReadsGiveTheReadersRecords() {
        QFETCH(int, call);
        QFETCH(ScriptedReply, reply);
        const QString paths[] = {api("mobile/guru/participants/"),
                                 api("mobile/mentor/participants/"), api("logbook/assigned/"),
                                 api("mentors/"), api("mobile/admin/summary/")};
        // Reply parts per call, in path order. They say which parts readWindowsReply builds for
        // comparison.
        const WindowsReplyParts parts[] = {
            WindowsReplyPart::participants | WindowsReplyPart::attendanceTrend |
                WindowsReplyPart::data,
            WindowsReplyPart::participants | WindowsReplyPart::attendanceTrend,
            WindowsReplyPart::logbooks, WindowsReplyPart::mentors,
            WindowsReplyPart::attendanceTrend | WindowsReplyPart::data};
        QCoro::Task<HttpReply> (ApiService::*plainCalls[])(QString) = {
            &ApiService::companionParticipants, &ApiService::mentorParticipants,
            &ApiService::assignedLogbooks, &ApiService::activeMentors, &ApiService::adminSummary};
        // Record calls take the token and a WindowsReplyRecords value; the test passes an empty
        // one.
        QCoro::Task<WindowsReplyRecords> (ApiService::*recordCalls[])(QString,
                                                                      WindowsReplyRecords) = {
            &ApiService::companionParticipantRecords, &ApiService::mentorParticipantRecords,
            &ApiService::assignedLogbookRecords, &ApiService::activeMentorRecords,
            &ApiService::adminSummaryRecords};
        server->on("GET", paths[call], reply);

        // The plain call and the record call go to the same route, so exactly two requests are
        // recorded.
        const HttpOutcome plain = waitOutcome(((*service).*plainCalls[call])(newToken));
        const TaskOutcome<WindowsReplyRecords> records =
            waitOutcome(((*service).*recordCalls[call])(newToken, {}));
        const auto sent = server->requestsTo(paths[call]);
        QCOMPARE(sent.size(), qsizetype(2));
        QCOMPARE(sent[1].headerNames(), sent[0].headerNames());
        QCOMPARE(sent[1].header("Authorization"), sent[0].header("Authorization"));
        QVERIFY(sent[1].rawQuery.startsWith("_refresh="));

        // Both calls succeed or both fail; neither may differ from the other.
        QCOMPARE(records.value.has_value(), plain.value.has_value());
        if (plain.value) {
            // The expected records are made by running readWindowsReply on the plain read's reply
            // data with this call's parts.
            const WindowsReplyRecords expected = readWindowsReply(plain.value->data, parts[call]);
            QCOMPARE(records.value->participants, expected.participants);
            QCOMPARE(records.value->logbooks, expected.logbooks);
            QCOMPARE(records.value->mentors, expected.mentors);
            QCOMPARE(records.value->attendanceTrend, expected.attendanceTrend);
            QCOMPARE(compactJson(records.value->data), compactJson(expected.data));
            return;
        }
        QVERIFY(plain.failure);
        QVERIFY(records.failure);
        // On failure every visible field must match: kind, description, status, reply data and
        // request path.
        QCOMPARE(records.failure->kind(), plain.failure->kind());
        QCOMPARE(records.failure->description(), plain.failure->description());
        QCOMPARE(records.failure->statusCode(), plain.failure->statusCode());
        QVERIFY(records.failure->reply()->data == plain.failure->reply()->data);
        QCOMPARE(records.failure->request().path, plain.failure->request().path);
    }

    // A reply with the bytes of the read's last reply gives that reply's records again, the
    // very lists, without reading them; other bytes are read; signing out forgets them.
    void sameBytesGiveTheRecordsReadBefore() {
        QByteArray body = R"({"data":{"logbooks":[{"id":3,"title":"Kerja"},{"id":4}]}})";
        // body is captured by reference, so reassigning it below changes the next reply.
        server->on("GET", api("logbook/assigned/"),
                   [&body](const RecordedRequest&) { return ScriptedReply::json(200, body); });
        const auto first = waitOutcome(service->assignedLogbookRecords(newToken));
        const auto again = waitOutcome(service->assignedLogbookRecords(newToken));
        QVERIFY(first.value && again.value);
        // The same constData pointer shows the second result shares the first list's storage
        // instead of building a new one.
        QCOMPARE(again.value->logbooks.constData(), first.value->logbooks.constData());

        // One added field changes the bytes, so the reply is read afresh into new storage.
        body = R"({"data":{"logbooks":[{"id":3,"title":"Kerja"},{"id":4,"grade":"A"}]}})";
        const auto changed = waitOutcome(service->assignedLogbookRecords(newToken));
        QVERIFY(changed.value);
        QCOMPARE(changed.value->logbooks.size(), qsizetype(2));
        QCOMPARE(changed.value->logbooks.at(1).grade, std::optional(QStringLiteral("A")));
        QVERIFY(changed.value->logbooks.constData() != first.value->logbooks.constData());

        // Stores a session so logout has a refresh token to revoke.
        store(newToken, newRefresh, 3600);
        server->on("POST", api("auth/logout/"), ScriptedReply::json(200, R"({"success":true})"));
        awaitTask(service->logoutCurrentSession());
        const auto afterLogout = waitOutcome(service->assignedLogbookRecords(newToken));
        QVERIFY(afterLogout.value);
        QCOMPARE(afterLogout.value->logbooks, changed.value->logbooks);
        // After logout the contents are equal but the storage differs: signing out dropped the
        // remembered records.
        QVERIFY(afterLogout.value->logbooks.constData() != changed.value->logbooks.constData());
        // Four GETs in all: every call still goes to the server, and reuse only skips reading an
        // identical reply.
        QCOMPARE(server->requestsTo(api("logbook/assigned/")).size(), qsizetype(4));
    }

    // A record read rejected with 401 is renewed and repeated like every other read.
    void recordReadsAreRenewed() {
        store(oldToken, oldRefresh, 3600);
        // The mentors route answers 401 to anything but the renewed token, so the record read must
        // be renewed and repeated to succeed.
        server->on("GET", api("mentors/"), [](const RecordedRequest& request) {
            return request.header("Authorization") == "Bearer akses-baru"
                       ? ScriptedReply::json(200, R"({"data":{"mentors":[{"name":"Joko"}]}})")
                       : ScriptedReply::json(401, R"({"message":"Token tidak valid"})");
        });
        const TaskOutcome<WindowsReplyRecords> read =
            waitOutcome(service->activeMentorRecords(oldToken));
        QVERIFY(read.value);
        QCOMPARE(read.value->mentors.size(), qsizetype(1));
        QCOMPARE(read.value->mentors.at(0).name, QStringLiteral("Joko"));
        QCOMPARE(server->requestsTo(api("mentors/")).size(), qsizetype(2));
        QCOMPARE(server->requestsTo(api("auth/refresh/")).size(), qsizetype(1));
    }

    // Without a token the header is "Bearer " and nothing more; the 401 leads to a renewal
    // with the stored refresh token and one repetition.
    void emptyTokenIsRenewedFromTheStore() {
        // Stores an empty access token next to a valid refresh token.
        store(QString(), oldRefresh, 3600);
        const HttpOutcome outcome = waitOutcome(service->assignedLogbooks(QString()));
        QVERIFY(outcome.value);
        const auto sent = server->requestsTo(api("logbook/assigned/"));
        QCOMPARE(sent.size(), qsizetype(2));
        // Trimmed, because the trailing space after "Bearer" may be dropped by the server's header
        // parser.
        QCOMPARE(trimmed(sent[0].header("Authorization")), QByteArray("Bearer"));
        QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer akses-baru"));
        QCOMPARE(server->requestsTo(api("auth/refresh/")).size(), qsizetype(1));
    }

    void gradeSendsFourTypedMembers() {
        server->on("POST", api("logbook/nilai/"), ScriptedReply::json(201, R"({"success":true})"));
        const HttpOutcome outcome = waitOutcome(
            service->gradeLogbook(newToken, 42, QStringLiteral("B"), 4, QStringLiteral("Rapi ★")));
        QVERIFY(outcome.value);
        const auto sent = server->requests();
        QCOMPARE(sent.size(), qsizetype(1));
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].path, api("logbook/nilai/"));
        QCOMPARE(
            sent[0].body,
            QByteArray(R"({"logbook_id":42,"nilai":"B","rating_lapangan":4,"catatan":"Rapi ★"})"));
        const QList<QByteArray> names = sent[0].headerNames();
        const qsizetype accept = names.indexOf("Accept");
        // Content-Type follows Authorization right after Accept. The POST carries no "_refresh"
        // query.
        QCOMPARE(names.mid(accept, 3),
                 (QList<QByteArray>{"Accept", "Authorization", "Content-Type"}));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        QVERIFY(sent[0].query.isEmpty());
    }

    // A profile update sends one plain part per field, in order; repeated after a renewal it
    // sends the same fields again in a fresh form.
    void profileUpdateSendsTheFieldsInOrder_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("administrator or teacher") << QStringList{
            QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("phone")};
        QTest::newRow("mentor") << QStringList{
            QStringLiteral("name"), QStringLiteral("email"),  QStringLiteral("phone"),
            QStringLiteral("nip"),  QStringLiteral("bidang"), QStringLiteral("posisi_jabatan")};
    }
    void profileUpdateSendsTheFieldsInOrder() {
        QFETCH(QStringList, names);
        // The route rejects anything but the renewed token, so each row's form is sent twice.
        server->on("POST", api("profile/"), [](const RecordedRequest& request) {
            return request.header("Authorization") == "Bearer akses-baru"
                       ? ScriptedReply::json(200, R"({"data":{"user":{}}})")
                       : ScriptedReply::json(401, "{}");
        });
        store(oldToken, oldRefresh, 3600);
        FormFields fields;
        for (const QString& name : names) {
            // Each value is the field name plus a non-ASCII suffix, to check that the text
            // survives the multipart encoding.
            fields.append({name, name + QStringLiteral(" nilai ★")});
        }
        const HttpOutcome outcome = waitOutcome(service->updateProfile(fields, oldToken));
        QVERIFY(outcome.value);
        const auto sent = server->requestsTo(api("profile/"));
        QCOMPARE(sent.size(), qsizetype(2));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer akses-lama"));
        QCOMPARE(sent[1].header("Authorization"), QByteArray("Bearer akses-baru"));
        for (const RecordedRequest& request : sent) {
            const QByteArray contentType = request.header("Content-Type");
            QVERIFY(contentType.startsWith("multipart/form-data; boundary="));
            // Each part must carry exactly one header and match the field's name and value, in
            // order.
            const QList<FormPart> parts = parseMultipartForm(contentType, request.body);
            QCOMPARE(parts.size(), fields.size());
            for (qsizetype i = 0; i < parts.size(); ++i) {
                QCOMPARE(QString::fromUtf8(parts[i].name), fields[i].first);
                QCOMPARE(QString::fromUtf8(parts[i].value), fields[i].second);
                QCOMPARE(parts[i].headers.size(), qsizetype(1));
            }
        }
        // The Content-Type values differ because each attempt builds a new form with its own
        // boundary.
        QVERIFY(sent[0].header("Content-Type") != sent[1].header("Content-Type"));
    }

    // A renewal whose reply comes after its session ended (signed out, or another account
    // signed in) stores and announces nothing, and the refresh token it brings is revoked; the
    // request that needed it fails with its own 401 and is not repeated.
    void renewalOutlivedByItsSession_data() {
        QTest::addColumn<bool>("signOut"); // else another account signs in
        QTest::newRow("sign-out") << true;
        QTest::newRow("another account signs in") << false;
    }
    void renewalOutlivedByItsSession() {
        QFETCH(bool, signOut);
        // The renewal reply is held in group "renewal" until the test releases it with arrive.
        // This lets the session end while the refresh request waits.
        server->on("POST", api("auth/refresh/"),
                   renewalReply(fullRenewal).inGroup(u"renewal"_s).heldUntil(2, 10s));
        server->on("POST", api("auth/logout/"), ScriptedReply::json(200, R"({"success":true})"));
        store(oldToken, oldRefresh, 3600);
        QSignalSpy updated(sessions.get(), &SessionService::onSessionUpdated);
        QSignalSpy expired(sessions.get(), &SessionService::onSessionExpired);
        auto read = captureTask(service->assignedLogbooks(oldToken));
        // Waits until the refresh request has actually reached the server before ending the
        // session.
        QTRY_COMPARE(server->arrivals(u"renewal"_s), 1);

        std::optional<QCoro::Task<TaskOutcome<void>>> logout;
        if (signOut) {
            // Sign-out runs concurrently without being awaited. The other row saves a second
            // account directly.
            logout.emplace(captureTask(service->logoutCurrentSession()));
        } else {
            awaitTask(sessions->save(3600, u"segar-lain"_s, u"akses-lain"_s, otherUser()));
        }
        // Releases the held renewal reply only after the session has ended.
        server->arrive(u"renewal"_s);
        const HttpOutcome outcome = awaitTask(std::move(read));
        if (logout) {
            QVERIFY(awaitTask(std::move(*logout)).succeeded());
        }

        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->statusCode(), std::optional<int>(401));
        // The read is not repeated, and the renewal was sent only once.
        QCOMPARE(server->requestsTo(api("logbook/assigned/")).size(), qsizetype(1));
        QCOMPARE(server->requestsTo(api("auth/refresh/")).size(), qsizetype(1));
        QStringList revoked;
        // Waits until the pending renewal has finished, so its revoke is among the logout requests
        // collected next.
        QTRY_VERIFY(!service->hasPendingRefresh());
        // Collects the refresh token from every logout request. In the sign-out row the old token
        // is revoked too, hence contains rather than equality.
        for (const RecordedRequest& request : server->requestsTo(api("auth/logout/"))) {
            revoked << QString::fromStdString(request.json().value("refresh_token", ""));
        }
        QVERIFY2(revoked.contains(newRefresh), qPrintable(revoked.join(u',')));
        const std::optional<AppSession> stored = awaitTask(sessions->load());
        if (signOut) {
            QCOMPARE(stored, std::nullopt);
        } else {
            QVERIFY(stored);
            QCOMPARE(stored->accessToken, std::optional<QString>(u"akses-lain"_s));
            QCOMPARE(stored->refreshToken, std::optional<QString>(u"segar-lain"_s));
            QCOMPARE(stored->user.id, otherUser().id);
            // The other account's refresh token must never be revoked.
            QVERIFY(!revoked.contains(u"segar-lain"_s));
        }
        // Whatever was announced is the new account's sign-in, never the renewed session.
        deliverPostedEvents(); // every announcement made so far has been heard
        // No emitted session may carry the renewed token.
        for (const QList<QVariant>& event : std::as_const(updated)) {
            QVERIFY(event.at(0).value<AppSession>().accessToken != newToken);
        }
        QCOMPARE(expired.size(), 0);
    }

    // A request of an ended session rejected with 401 is not repeated with the token of the
    // session signed in now: a grade sent for one account is never stored as another's.
    void rejectionOfAnEndedSessionIsNotRepeated() {
        // The grade's 401 is held until the test has switched accounts.
        server->on("POST", api("logbook/nilai/"),
                   ScriptedReply::json(401, R"({"message":"Token tidak valid"})")
                       .inGroup(u"grade"_s)
                       .heldUntil(2, 10s));
        store(oldToken, oldRefresh, 3600);
        auto grade = captureTask(
            service->gradeLogbook(oldToken, 42, QStringLiteral("A"), 5, QStringLiteral("Baik")));
        QTRY_COMPARE(server->arrivals(u"grade"_s), 1);
        // Another account signs in while the grade's rejection is still on its way.
        awaitTask(sessions->save(3600, u"segar-lain"_s, u"akses-lain"_s, otherUser()));
        server->arrive(u"grade"_s);
        const HttpOutcome outcome = awaitTask(std::move(grade));
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->statusCode(), std::optional<int>(401));
        QCOMPARE(server->requestsTo(api("logbook/nilai/")).size(), qsizetype(1));
        // No refresh request is sent at all: the ended session is not renewed.
        QVERIFY(server->requestsTo(api("auth/refresh/")).isEmpty());
    }

    // A read whose session ended while it was on its way leaves no memory of its reply: the
    // same bytes read for the next session are read afresh.
    void readOfAnEndedSessionIsNotRemembered() {
        const QByteArray body = R"({"data":{"logbooks":[{"id":3,"title":"Kerja"}]}})";
        // The read's reply is held so the account can change before it is delivered.
        server->on("GET", api("logbook/assigned/"),
                   ScriptedReply::json(200, body).inGroup(u"read"_s).heldUntil(2, 10s));
        store(newToken, newRefresh, 3600);
        auto first = captureTask(service->assignedLogbookRecords(newToken));
        QTRY_COMPARE(server->arrivals(u"read"_s), 1);
        // A different account is saved while the first read waits.
        awaitTask(sessions->save(3600, u"segar-lain"_s, u"akses-lain"_s, otherUser()));
        server->arrive(u"read"_s);
        const auto ended = awaitTask(std::move(first));
        QVERIFY(ended.value);
        const auto again = waitOutcome(service->assignedLogbookRecords(u"akses-lain"_s));
        QVERIFY(again.value);
        // Equal contents but different storage: the ended session's reply was not remembered for
        // the next one.
        QCOMPARE(again.value->logbooks, ended.value->logbooks);
        QVERIFY(again.value->logbooks.constData() != ended.value->logbooks.constData());
    }

private:
    // Reorders arguments for save, which takes lifetime, refresh, access and user, and blocks
    // until the save completes.
    void store(const QString& access, const QString& refresh, qint64 lifetime) {
        awaitTask(sessions->save(lifetime, refresh, access, storedUser()));
    }
    // Wraps the coroutine storage read into a blocking call so tests can compare raw stored values
    // directly.
    struct SyncStorage {
        SessionStorage& storage;
        std::optional<QString> read(const QString& key) { return awaitTask(storage.read(key)); }
    };
    SyncStorage storage() { return SyncStorage{sessions->storage()}; }

    // init recreates these for every test, and cleanup releases them in dependency order.
    std::unique_ptr<TestServer> server;
    std::unique_ptr<QTemporaryDir> directory;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<ApiService> service;
};

// Runs the tests under a QCoreApplication, whose event loop drives the network replies, coroutines
// and signals. The .moc include is needed because the Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
