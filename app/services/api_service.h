#pragma once

#include "services/http_client.h"
#include "services/server_settings.h"
#include "services/session_service.h"
#include "services/shared_result.h"
#include "windows/windows_reply.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

// A sign-in reply as the client reads it: "data" with "token", "refresh_token", "user" and
// "expires_in".
struct SignInReply {
    QString accessToken;
    QString refreshToken; // empty when absent or null
    AppUser user;
    // "expires_in" in whole seconds (an hour when absent or null); read only for an account of
    // a served role, since a refused account's reply is not read further.
    qint64 lifetimeSeconds = 3600;
};

// A sign-in reply without the shape the client reads. Described the way the login screen has
// always shown it: "FormatException: " and the message.
class SignInReplyError : public FormatError {
public:
    using FormatError::FormatError;
    QString description() const override { return QStringLiteral("FormatException: ") + message(); }
};

// "expires_in" of a sign-in or renewal reply's "data" as whole seconds: absent or null is one
// hour; a number is cut towards zero and saturated; anything else is a TypeError.
qint64 lifetimeSeconds(const Json& data);

// How the stored session came back at start-up (ApiService::restoreStoredSession).
struct SessionRestore {
    enum class Outcome {
        // Nothing usable is stored, or the server refused the renewal (the session has ended
        // and the store is cleared): sign in again.
        signedOut,
        // `session` is the stored one with a fresh access token, renewed first when needed.
        restored,
        // The access token was stale and the server could not be reached to renew it
        // (isServerUnreachable): `session` is the stored one as it stands, still stored, and
        // `failure` says why; the workspace starts offline and renews once the server answers.
        unreachable,
    };
    Outcome outcome = Outcome::signedOut;
    std::optional<AppSession> session;
    std::exception_ptr failure;
};

// Reads a sign-in reply (see SignInReply); throws SignInReplyError for a reply without "data",
// without a token or without a user object.
SignInReply readSignInReply(const Json& reply);

// The application's only way to the monitoring server. Owns two HTTP clients with one
// configuration: `client` carries every request made for the signed-in user and, when one is
// rejected with 401, renews the access token once and repeats the request; `refreshClient`
// carries the renewal and the sign-out and never renews or repeats anything.
//
// Runs the token lifecycle on top of SessionService: restores the stored session at start-up,
// renews a stale token, lets every concurrent caller join the one renewal in flight, stores the
// renewed tokens, and ends the session when the server refuses the refresh token.
//
// Every request and renewal carries the session epoch it was made in (SessionService::epoch).
// One that finishes after its session ended (sign-out, expiry, another sign-in) changes
// nothing: a renewal stores and announces nothing and revokes the refresh token it was given,
// a 401 is neither renewed nor repeated with another session's token, and a read leaves no
// memory of its reply behind.
class ApiService : public QObject {
    Q_OBJECT
public:
    ApiService(SessionService& sessionService, ServerSettings settings, HttpTimeouts timeouts = {},
               QObject* parent = nullptr);
    ~ApiService() override;

    HttpClient& client() { return *client_; }
    SessionService& sessionService() { return sessionService_; }
    // True while a token renewal is in flight.
    bool hasPendingRefresh() const { return pendingRefresh_ != nullptr; }

    // The configuration of `client`: base URL, time-outs, "Accept": "application/json" and the
    // trusted certificates.
    HttpClientOptions baseOptions() const;

    // Sign-in: POST "auth/login/" with {"email", "password"}; the reply is given back unread.
    // A 401 here is the caller's to show; it is never renewed.
    QCoro::Task<HttpReply> login(QString email, QString password);
    // Sign-in with the reply read (readSignInReply). Stores nothing: the caller decides about
    // the role and saves the session.
    QCoro::Task<SignInReply> signIn(QString email, QString password);
    // The session to start with: the stored one, renewed first when its access token is stale.
    // A renewal that fails for any reason other than the server's refusal ends with its error.
    QCoro::Task<std::optional<AppSession>> restoreSession();
    // The same, but a renewal that failed because the server could not be reached gives the
    // stored session as it stands (Outcome::unreachable) instead of an error, so that the
    // workspace can start offline. A refusal (401, 403, 422) still ends the session; any other
    // failure (a malformed reply, an untrusted certificate, another status) still throws.
    QCoro::Task<SessionRestore> restoreStoredSession();
    // Revokes the refresh token on the server where possible and always clears the store.
    // Ends the session's epoch first, then lets a renewal in flight end (within its own
    // time-outs), so that the refresh token it revokes is the newest one the server knows.
    QCoro::Task<void> logoutCurrentSession();

    // "Authorization": "Bearer <token>", "Cache-Control": "no-cache, no-store,
    // must-revalidate" and "Pragma": "no-cache", in this order.
    static RequestOptions liveGetOptions(const QString& token);
    // "_refresh" with the current time in microseconds since the epoch; strictly increasing
    // within the process, so no two live reads share a URL.
    static HttpQuery freshQuery();

    // The failure handler of `client`: passes the failure on (rethrows it) unless it is a 401
    // that a renewed token can cure, in which case the request is repeated once and the
    // repetition's reply is returned. Any trouble on the way gives the caller the first failure.
    QCoro::Task<HttpReply> handleUnauthorized(HttpFailure failure);
    // A token for repeating a request rejected with `failedAuthorization`: the stored one when
    // another renewal already replaced it, otherwise a renewal's. None once the session the
    // request was made for (`epoch`) has ended.
    QCoro::Task<std::optional<QString>>
    recoverAccessToken(std::optional<QString> failedAuthorization, quint64 epoch);
    // Joins the renewal of the current session in flight or starts one. None, without a
    // request, while a sign-out is running.
    QCoro::Task<std::optional<QString>> refreshAccessToken(bool notifyExpiration = true);
    // One renewal for the current session: "auth/refresh/" through `refreshClient`, then the
    // store. When the session ends while it is on its way, it stores and ends nothing, revokes
    // the new refresh token and gives none.
    QCoro::Task<std::optional<QString>> performTokenRefresh(bool notifyExpiration);

    // Live reads of the workspace.
    QCoro::Task<HttpReply> companionParticipants(QString token);
    QCoro::Task<HttpReply> mentorParticipants(QString token);
    QCoro::Task<HttpReply> assignedLogbooks(QString token);
    QCoro::Task<HttpReply> activeMentors(QString token);
    QCoro::Task<HttpReply> adminSummary(QString token);
    // The same reads as records, for the workspace: sent the same way (the same request, the
    // same renewal on 401), and the reply's bytes read into the records on a thread of Qt's
    // pool, never on the UI thread (readWindowsReply). `held` is what the caller holds from
    // the read before: what did not change is given back as held (keepHeldRecords), decided
    // on that thread too. A reply whose bytes are those of the read's last reply (a
    // fingerprint of them) gives that reply's records again without reading them; that
    // memory of the last replies is forgotten when the session ends. A reply declared as JSON
    // that is not fails as the reads above fail it.
    // participants, attendance trend and the "data" object
    QCoro::Task<WindowsReplyRecords> companionParticipantRecords(QString token,
                                                                 WindowsReplyRecords held = {});
    // participants and attendance trend
    QCoro::Task<WindowsReplyRecords> mentorParticipantRecords(QString token,
                                                              WindowsReplyRecords held = {});
    QCoro::Task<WindowsReplyRecords> assignedLogbookRecords(QString token,
                                                            WindowsReplyRecords held = {});
    QCoro::Task<WindowsReplyRecords> activeMentorRecords(QString token,
                                                         WindowsReplyRecords held = {});
    // attendance trend and the "data" object
    QCoro::Task<WindowsReplyRecords> adminSummaryRecords(QString token,
                                                         WindowsReplyRecords held = {});
    // Writes.
    QCoro::Task<HttpReply> gradeLogbook(QString token, qint64 logbookId, QString grade,
                                        qint64 fieldRating, QString note);
    QCoro::Task<HttpReply> updateProfile(FormFields fields, QString token);

private:
    // The request options of a call made for the session now: its epoch travels as a mark.
    RequestOptions sessionOptions(const QString& token) const;
    // Whether the session `request` was made for is still the current one and not being
    // signed out.
    bool madeForCurrentSession(const HttpRequest& request) const;
    // "auth/logout/" with `refreshToken` through `refreshClient`; failures are ignored.
    QCoro::Task<void> revokeRefreshToken(QString refreshToken);
    HttpRequest liveRequest(QString path, const QString& token) const;
    QCoro::Task<HttpReply> liveRead(QString path, QString token);
    QCoro::Task<WindowsReplyRecords> liveRecords(QString path, QString token,
                                                 WindowsReplyParts parts, WindowsReplyRecords held);
    QCoro::Task<void> runRefresh(std::shared_ptr<SharedResult<std::optional<QString>>> pending,
                                 bool notifyExpiration);

    SessionService& sessionService_;
    ServerSettings settings_;
    HttpTimeouts timeouts_;
    HttpClient* client_;
    HttpClient* refreshClient_;
    std::shared_ptr<SharedResult<std::optional<QString>>> pendingRefresh_;
    // The epoch `pendingRefresh_` was started in: only callers of that epoch join it.
    quint64 pendingRefreshEpoch_ = 0;
    // Sign-outs running now; no renewal starts meanwhile.
    int signingOut_ = 0;

    // The last reply of each live read by path (reads without the "data" object): a
    // fingerprint of its bytes and the records read from them.
    struct LastRead {
        RecordFingerprint fingerprint{};
        WindowsReplyParts parts;
        WindowsReplyRecords records;
    };
    std::map<QString, LastRead> lastReads_;
    // The epoch `lastReads_` belongs to: the memory is of the current session only.
    quint64 lastReadsEpoch_ = 0;
};
