#include "services/api_service.h"

#include "services/errors.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// The stack of the reader thread. Reading a value that nests maximumJsonDepth levels deep
// (copying it, writing its text form) recurses once per level; the platform's default for a
// thread (512 KiB on macOS) is not room enough for that with margin, the main thread's 8 MiB is.
constexpr uint readerStackBytes = 8 * 1024 * 1024;

// The one thread that reads live replies into records. One for the whole process: replies are
// read one after another (two cores at most anyway), and the memory a reading needs is used
// again by the next instead of being held by several threads' allocators at once.
QThreadPool& readerPool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(1);
        made->setStackSize(readerStackBytes);
        return made;
    }();
    return *pool;
}

const QString authorizationHeader = QStringLiteral("Authorization");
const QString sessionRetryMark = QStringLiteral("session_retry");
// The session epoch a request was made in; kept with the request, never sent.
const QString sessionEpochMark = QStringLiteral("session_epoch");

// The live reads, relative to the API's base.
const QString companionParticipantsPath = QStringLiteral("mobile/guru/participants/");
const QString mentorParticipantsPath = QStringLiteral("mobile/mentor/participants/");
const QString assignedLogbooksPath = QStringLiteral("logbook/assigned/");
const QString activeMentorsPath = QStringLiteral("mentors/");
const QString adminSummaryPath = QStringLiteral("mobile/admin/summary/");

QString bearer(const QString& token) {
    return QStringLiteral("Bearer ") + token;
}

// Ending the session: announced (the gate returns to the login screen) or silent.
QCoro::Task<void> endSession(SessionService& sessions, bool notifyExpiration) {
    if (notifyExpiration) {
        co_await sessions.expire();
    } else {
        co_await sessions.clear();
    }
}

} // namespace

ApiService::ApiService(SessionService& sessionService, ServerSettings settings,
                       HttpTimeouts timeouts, QObject* parent)
    : QObject(parent), sessionService_(sessionService), settings_(std::move(settings)),
      timeouts_(timeouts), client_(new HttpClient(baseOptions(), this)), refreshClient_(nullptr) {
    // The renewal client shares the main client's base URL, trust and connect time-out, and
    // has no failure handler: a rejected renewal is never renewed.
    HttpClientOptions refreshOptions;
    refreshOptions.baseUrl = client_->options().baseUrl;
    refreshOptions.timeouts.connect = client_->options().timeouts.connect;
    refreshOptions.timeouts.receive = timeouts_.receive;
    refreshOptions.extraCaCertificates = client_->options().extraCaCertificates;
    refreshClient_ = new HttpClient(std::move(refreshOptions), this);

    client_->setFailureHandler(
        [this](HttpFailure failure) { return handleUnauthorized(std::move(failure)); });
    // The records of the last replies belong to the session.
    connect(&sessionService_, &SessionService::onSessionExpired, this,
            [this] { lastReads_.clear(); });
}

RequestOptions ApiService::sessionOptions(const QString& token) const {
    RequestOptions options;
    options.headers.append({authorizationHeader, bearer(token)});
    options.marks.insert(sessionEpochMark, QVariant::fromValue(sessionService_.epoch()));
    return options;
}

bool ApiService::madeForCurrentSession(const HttpRequest& request) const {
    const QVariant epoch = request.marks.value(sessionEpochMark);
    return signingOut_ == 0 && epoch.isValid() && epoch.value<quint64>() == sessionService_.epoch();
}

QCoro::Task<void> ApiService::revokeRefreshToken(QString refreshToken) {
    Json body = Json::object();
    body["refresh_token"] = utf8Text(refreshToken);
    HttpBody requestBody(std::move(body));
    try {
        co_await refreshClient_->post(QStringLiteral("auth/logout/"), std::move(requestBody));
    } catch (const std::exception&) {
        // Best effort: signing out locally must not depend on the server being reachable.
    }
}

ApiService::~ApiService() = default;

qint64 lifetimeSeconds(const Json& data) {
    const Json* value = presentMember(data, "expires_in");
    if (!value) {
        return 3600;
    }
    if (const std::optional<qint64> seconds = saturatedInteger(*value)) {
        return *seconds;
    }
    throw TypeError(QStringLiteral("Nilai \"expires_in\" dari server bukan angka."));
}

SignInReply readSignInReply(const Json& reply) {
    const Json* data = presentMember(reply, "data");
    if (!data || !data->is_object()) {
        throw SignInReplyError(QStringLiteral("Respons login tidak valid."));
    }
    SignInReply result;
    const Json* token = presentMember(*data, "token");
    result.accessToken = token ? jsonText(*token) : QString();
    const Json* refresh = presentMember(*data, "refresh_token");
    result.refreshToken = refresh ? jsonText(*refresh) : QString();
    const Json* userObject = presentMember(*data, "user");
    if (result.accessToken.isEmpty() || !userObject || !userObject->is_object()) {
        throw SignInReplyError(QStringLiteral("Token atau profil pengguna kosong."));
    }
    result.user = AppUser::fromJson(*userObject);
    if (isServedRole(result.user.role)) {
        result.lifetimeSeconds = lifetimeSeconds(*data);
    }
    return result;
}

QCoro::Task<SignInReply> ApiService::signIn(QString email, QString password) {
    const HttpReply reply = co_await login(std::move(email), std::move(password));
    co_return readSignInReply(reply.data);
}

HttpClientOptions ApiService::baseOptions() const {
    HttpClientOptions options;
    options.baseUrl = settings_.baseUrl();
    options.timeouts = timeouts_;
    options.extraCaCertificates = settings_.extraCaCertificates;
    return options;
}

RequestOptions ApiService::liveGetOptions(const QString& token) {
    RequestOptions options;
    options.headers = {
        {authorizationHeader, bearer(token)},
        {QStringLiteral("Cache-Control"), QStringLiteral("no-cache, no-store, must-revalidate")},
        {QStringLiteral("Pragma"), QStringLiteral("no-cache")},
    };
    return options;
}

HttpQuery ApiService::freshQuery() {
    // The clock may answer the same microsecond twice (or step back); the URL must still be new.
    static qint64 lastValue = 0;
    using namespace std::chrono;
    qint64 now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    if (now <= lastValue) {
        now = lastValue + 1;
    }
    lastValue = now;
    return {{QStringLiteral("_refresh"), QString::number(now)}};
}

QCoro::Task<HttpReply> ApiService::login(QString email, QString password) {
    Json body = Json::object();
    body["email"] = utf8Text(email);
    body["password"] = utf8Text(password);
    HttpBody requestBody(std::move(body));
    co_return co_await client_->post(QStringLiteral("auth/login/"), std::move(requestBody));
}

QCoro::Task<std::optional<AppSession>> ApiService::restoreSession() {
    SessionRestore restore = co_await restoreStoredSession();
    if (restore.outcome == SessionRestore::Outcome::unreachable) {
        std::rethrow_exception(restore.failure);
    }
    co_return restore.session;
}

QCoro::Task<SessionRestore> ApiService::restoreStoredSession() {
    using Outcome = SessionRestore::Outcome;
    // The session service outlives this service; `this` is checked after every wait.
    SessionService& sessions = sessionService_;
    const QPointer<ApiService> self(this);
    const quint64 epoch = sessions.epoch();
    const std::optional<AppSession> session = co_await sessions.load();
    if (!session) {
        co_return SessionRestore{};
    }
    if (session->accessToken.value_or(QString()).isEmpty()) {
        co_return SessionRestore{};
    }
    if (session->refreshToken.value_or(QString()).isEmpty()) {
        co_await sessions.clear();
        co_return SessionRestore{};
    }
    if (session->hasFreshAccessToken()) {
        co_return SessionRestore{Outcome::restored, session, {}};
    }
    if (!self) {
        co_return SessionRestore{};
    }
    std::optional<QString> token;
    try {
        token = co_await refreshAccessToken(false);
    } catch (const HttpFailure& failure) {
        if (!isServerUnreachable(failure)) {
            throw;
        }
        // Kept as it is stored: nothing was renewed, nothing was ended. A session that ended
        // meanwhile (a sign-in, a sign-out) is not this one to keep.
        if (epoch != sessions.epoch()) {
            co_return SessionRestore{};
        }
        co_return SessionRestore{Outcome::unreachable, session, std::current_exception()};
    }
    if (!token) {
        co_return SessionRestore{};
    }
    std::optional<AppSession> renewed = co_await sessions.load();
    if (!renewed) {
        co_return SessionRestore{};
    }
    co_return SessionRestore{Outcome::restored, std::move(renewed), {}};
}

QCoro::Task<void> ApiService::logoutCurrentSession() {
    SessionService& sessions = sessionService_;
    const QPointer<ApiService> self(this);
    // While it runs no renewal starts, and from its first step nothing still on its way for
    // the session it ends is stored or announced.
    struct SigningOut {
        QPointer<ApiService> service;
        explicit SigningOut(ApiService* api) : service(api) { ++api->signingOut_; }
        ~SigningOut() {
            if (service) {
                --service->signingOut_;
            }
        }
    } signingOut(this);
    sessions.startEpoch();
    lastReads_.clear();
    // A renewal in flight has asked the server for a new refresh token: let it end first
    // (its own time-outs bound the wait). Finding its session ended, it revokes what it got.
    if (const auto pending = pendingRefresh_) {
        try {
            co_await pending->wait();
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
    // The newest refresh token the store knows.
    const std::optional<AppSession> session = co_await sessions.load();
    const QString refreshToken = session ? session->refreshToken.value_or(QString()) : QString();
    if (!refreshToken.isEmpty() && self) {
        co_await self->revokeRefreshToken(refreshToken);
    }
    co_await sessions.clear();
}

QCoro::Task<HttpReply> ApiService::handleUnauthorized(HttpFailure failure) {
    const HttpRequest& request = failure.request();
    const bool renewable = failure.statusCode() == 401 && !request.hasMark(sessionRetryMark) &&
                           !request.path.contains(QStringLiteral("auth/login")) &&
                           !request.path.contains(QStringLiteral("auth/refresh"));
    // A request of a session that has ended is neither renewed nor repeated with the token of
    // whoever is signed in now: its caller hears its own 401.
    if (!renewable || !madeForCurrentSession(request)) {
        throw failure;
    }
    const QPointer<ApiService> self(this);
    std::optional<HttpReply> repeated;
    try {
        const std::optional<QString> token =
            co_await recoverAccessToken(headerValue(request.headers, authorizationHeader),
                                        request.marks.value(sessionEpochMark).value<quint64>());
        if (token && self && self->madeForCurrentSession(request)) {
            HttpRequest repetition = request;
            setHeader(repetition.headers, authorizationHeader, bearer(*token));
            repetition.marks.insert(sessionRetryMark, true);
            repeated = co_await self->client_->resend(std::move(repetition));
        }
    } catch (...) {
        // A failed renewal or repetition: the caller hears about its own request's 401.
    }
    if (!repeated) {
        throw failure;
    }
    co_return std::move(*repeated);
}

QCoro::Task<std::optional<QString>>
ApiService::recoverAccessToken(std::optional<QString> failedAuthorization, quint64 epoch) {
    const QPointer<ApiService> self(this);
    if (epoch != sessionService_.epoch()) {
        co_return std::nullopt;
    }
    const std::optional<AppSession> session = co_await sessionService_.load();
    if (!self || epoch != sessionService_.epoch()) {
        co_return std::nullopt;
    }
    if (session) {
        const QString stored = session->accessToken.value_or(QString());
        // Another renewal finished while this request was on its way: use its token.
        if (!stored.isEmpty() && bearer(stored) != failedAuthorization &&
            session->hasFreshAccessToken()) {
            co_return std::optional<QString>(stored);
        }
    }
    co_return co_await refreshAccessToken(true);
}

QCoro::Task<std::optional<QString>> ApiService::refreshAccessToken(bool notifyExpiration) {
    if (signingOut_ > 0) {
        co_return std::nullopt;
    }
    // A renewal still on its way for an ended session is not this session's: it is left to
    // end on its own.
    if (pendingRefresh_ && pendingRefreshEpoch_ == sessionService_.epoch()) {
        const auto pending = pendingRefresh_;
        co_return co_await pending->wait();
    }
    const auto pending = std::make_shared<SharedResult<std::optional<QString>>>();
    pendingRefresh_ = pending;
    pendingRefreshEpoch_ = sessionService_.epoch();
    runRefresh(pending, notifyExpiration); // settles `pending`, which every caller awaits
    co_return co_await pending->wait();
}

QCoro::Task<void>
ApiService::runRefresh(std::shared_ptr<SharedResult<std::optional<QString>>> pending,
                       bool notifyExpiration) {
    const QPointer<ApiService> self(this);
    std::optional<QString> token;
    std::exception_ptr error;
    try {
        token = co_await performTokenRefresh(notifyExpiration);
    } catch (...) {
        error = std::current_exception();
    }
    if (self && self->pendingRefresh_ == pending) {
        self->pendingRefresh_.reset();
    }
    if (error) {
        pending->setError(error);
    } else {
        pending->setValue(token);
    }
}

QCoro::Task<std::optional<QString>> ApiService::performTokenRefresh(bool notifyExpiration) {
    // The session service outlives this service; `this` is checked after every wait.
    SessionService& sessions = sessionService_;
    const quint64 epoch = sessions.epoch();
    const QPointer<ApiService> self(this);
    const std::optional<AppSession> session = co_await sessions.load();
    if (epoch != sessions.epoch()) {
        co_return std::nullopt;
    }
    const QString refreshToken = session ? session->refreshToken.value_or(QString()) : QString();
    if (refreshToken.isEmpty()) {
        co_await endSession(sessions, notifyExpiration);
        co_return std::nullopt;
    }
    if (!self) {
        co_return std::nullopt;
    }

    Json body = Json::object();
    body["refresh_token"] = utf8Text(refreshToken);
    HttpBody requestBody(std::move(body));
    std::optional<HttpReply> reply;
    bool refused = false;
    try {
        reply =
            co_await refreshClient_->post(QStringLiteral("auth/refresh/"), std::move(requestBody));
    } catch (const HttpFailure& failure) {
        const std::optional<int> status = failure.statusCode();
        if (status != 401 && status != 403 && status != 422) {
            throw;
        }
        refused = true;
    }
    const Json* success = reply ? presentMember(reply->data, "success") : nullptr;
    const Json* data = reply ? presentMember(reply->data, "data") : nullptr;
    const bool accepted =
        success && success->is_boolean() && success->get<bool>() && data && data->is_object();
    const QString newRefreshToken =
        accepted ? textOr(presentMember(*data, "refresh_token"), QString()) : QString();
    if (epoch != sessions.epoch()) {
        // The session ended while the renewal was on its way (signed out, or another account
        // signed in): nothing is stored or ended, and the refresh token the server has just
        // issued for it is revoked so that nothing usable is left.
        if (self && !newRefreshToken.isEmpty()) {
            co_await self->revokeRefreshToken(newRefreshToken);
        }
        co_return std::nullopt;
    }
    if (refused) {
        co_await endSession(sessions, notifyExpiration);
        co_return std::nullopt;
    }
    if (!accepted) {
        throw FormatError(QStringLiteral("Response refresh token tidak valid."));
    }
    const QString accessToken = textOr(presentMember(*data, "token"), QString());
    const qint64 lifetime = lifetimeSeconds(*data);
    if (accessToken.isEmpty() || newRefreshToken.isEmpty()) {
        throw FormatError(QStringLiteral("Token sesi baru kosong."));
    }
    const Json* userObject = presentMember(*data, "user");
    const AppUser user =
        userObject && userObject->is_object() ? AppUser::fromJson(*userObject) : session->user;
    const bool stored =
        co_await sessions.updateTokens(lifetime, newRefreshToken, accessToken, user);
    if (!stored) {
        // The session ended while its turn to store came.
        if (self) {
            co_await self->revokeRefreshToken(newRefreshToken);
        }
        co_return std::nullopt;
    }
    co_return std::optional<QString>(accessToken);
}

HttpRequest ApiService::liveRequest(QString path, const QString& token) const {
    HttpRequest request;
    request.method = QByteArrayLiteral("GET");
    request.path = std::move(path);
    request.headers = liveGetOptions(token).headers;
    request.query = freshQuery();
    request.marks = sessionOptions(token).marks;
    return request;
}

QCoro::Task<HttpReply> ApiService::liveRead(QString path, QString token) {
    co_return co_await client_->send(liveRequest(std::move(path), token));
}

QCoro::Task<WindowsReplyRecords> ApiService::liveRecords(QString path, QString token,
                                                         WindowsReplyParts parts,
                                                         WindowsReplyRecords held) {
    HttpRequest request = liveRequest(std::move(path), token);
    request.keepJsonBytes = true;
    const quint64 epoch = sessionService_.epoch();
    if (lastReadsEpoch_ != epoch) {
        lastReads_.clear();
        lastReadsEpoch_ = epoch;
    }
    HttpReply reply = co_await client_->send(request);
    if (reply.bytes.isEmpty()) {
        // A body that is empty or not JSON: nothing to read off the UI thread.
        WindowsReplyRecords records = readWindowsReply(reply.data, parts);
        keepHeldRecords(records, held);
        co_return records;
    }
    // The same bytes as the read's last reply give its records again; a read whose session
    // has ended neither uses nor leaves such a memory.
    const bool current = epoch == sessionService_.epoch() && signingOut_ == 0;
    std::optional<LastRead> last;
    if (current && lastReadsEpoch_ == epoch && !(parts & WindowsReplyPart::data)) {
        const auto found = lastReads_.find(request.path);
        if (found != lastReads_.end()) {
            last = found->second;
        }
    }
    // What the caller holds of the last reply's records carries their fingerprints, so that
    // the members of this reply that did not change are not read again.
    if (last) {
        adoptRecordSources(held, last->records);
    }
    // The bytes go to the pool and are freed there; what comes back is the records, or the
    // bytes again when they are not JSON. A shared pointer, because awaiting a future copies
    // its result.
    struct Read {
        RecordFingerprint fingerprint{};
        std::optional<WindowsReplyRecords> records;
        QByteArray undecodable;
    };
    // The future is made in a statement of its own: g++ 12 mishandles a capturing lambda
    // made inside a co_await expression (its captures are destroyed twice).
    QFuture<std::shared_ptr<Read>> reading = QtConcurrent::run(
        &readerPool(), [bytes = std::move(reply.bytes), parts, held = std::move(held),
                        last = std::move(last)]() mutable {
            auto read = std::make_shared<Read>();
            read->fingerprint = fingerprintOf(bytes);
            if (last && last->fingerprint == read->fingerprint && last->parts == parts) {
                read->records = last->records;
            } else {
                // Room after the bytes lets the reader read them in place.
                bytes.reserve(bytes.size() + 64);
                read->records = readWindowsReply(bytes, parts, held);
                if (!read->records) {
                    read->undecodable = std::move(bytes);
                }
            }
            bytes = QByteArray();
            held = WindowsReplyRecords();
            last.reset();
            return read;
        });
    const QPointer<ApiService> self(this);
    const std::shared_ptr<Read> read = co_await reading;
    if (!read->records) {
        throw undecodableReply(std::move(request), std::move(reply), read->undecodable);
    }
    if (self && !(parts & WindowsReplyPart::data) && epoch == self->sessionService_.epoch() &&
        self->signingOut_ == 0 && self->lastReadsEpoch_ == epoch) {
        self->lastReads_[request.path] = LastRead{read->fingerprint, parts, *read->records};
    }
    co_return std::move(*read->records);
}

QCoro::Task<HttpReply> ApiService::companionParticipants(QString token) {
    co_return co_await liveRead(companionParticipantsPath, std::move(token));
}

QCoro::Task<HttpReply> ApiService::mentorParticipants(QString token) {
    co_return co_await liveRead(mentorParticipantsPath, std::move(token));
}

QCoro::Task<HttpReply> ApiService::assignedLogbooks(QString token) {
    co_return co_await liveRead(assignedLogbooksPath, std::move(token));
}

QCoro::Task<HttpReply> ApiService::activeMentors(QString token) {
    co_return co_await liveRead(activeMentorsPath, std::move(token));
}

QCoro::Task<HttpReply> ApiService::adminSummary(QString token) {
    co_return co_await liveRead(adminSummaryPath, std::move(token));
}

QCoro::Task<WindowsReplyRecords> ApiService::companionParticipantRecords(QString token,
                                                                         WindowsReplyRecords held) {
    co_return co_await liveRecords(companionParticipantsPath, std::move(token),
                                   WindowsReplyPart::participants |
                                       WindowsReplyPart::attendanceTrend | WindowsReplyPart::data,
                                   std::move(held));
}

QCoro::Task<WindowsReplyRecords> ApiService::mentorParticipantRecords(QString token,
                                                                      WindowsReplyRecords held) {
    co_return co_await liveRecords(
        mentorParticipantsPath, std::move(token),
        WindowsReplyPart::participants | WindowsReplyPart::attendanceTrend, std::move(held));
}

QCoro::Task<WindowsReplyRecords> ApiService::assignedLogbookRecords(QString token,
                                                                    WindowsReplyRecords held) {
    co_return co_await liveRecords(assignedLogbooksPath, std::move(token),
                                   WindowsReplyPart::logbooks, std::move(held));
}

QCoro::Task<WindowsReplyRecords> ApiService::activeMentorRecords(QString token,
                                                                 WindowsReplyRecords held) {
    co_return co_await liveRecords(activeMentorsPath, std::move(token), WindowsReplyPart::mentors,
                                   std::move(held));
}

QCoro::Task<WindowsReplyRecords> ApiService::adminSummaryRecords(QString token,
                                                                 WindowsReplyRecords held) {
    co_return co_await liveRecords(adminSummaryPath, std::move(token),
                                   WindowsReplyPart::attendanceTrend | WindowsReplyPart::data,
                                   std::move(held));
}

QCoro::Task<HttpReply> ApiService::gradeLogbook(QString token, qint64 logbookId, QString grade,
                                                qint64 fieldRating, QString note) {
    Json body = Json::object();
    body["logbook_id"] = logbookId;
    body["nilai"] = utf8Text(grade);
    body["rating_lapangan"] = fieldRating;
    body["catatan"] = utf8Text(note);
    HttpBody requestBody(std::move(body));
    RequestOptions options = sessionOptions(token);
    co_return co_await client_->post(QStringLiteral("logbook/nilai/"), std::move(requestBody),
                                     std::move(options));
}

QCoro::Task<HttpReply> ApiService::updateProfile(FormFields fields, QString token) {
    HttpBody requestBody(MultipartForm{std::move(fields)});
    RequestOptions options = sessionOptions(token);
    co_return co_await client_->post(QStringLiteral("profile/"), std::move(requestBody),
                                     std::move(options));
}
