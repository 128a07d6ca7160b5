#include "demo_server/demo_server.h"

#include "demo_server/loopback_tls.h"

#include "demo_server/access_tokens.h"
#include "demo_server/demo_media.h"
#include "demo_server/multipart_form.h"
#include "services/errors.h"
#include "services/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// Every API path is matched after this prefix is cut off, and the request counts use the shortened
// form.
const QString apiPrefix = QStringLiteral("/_/mng/api/v1/");
// Paths under this prefix are looked up in DemoMedia as whole paths, prefix included.
const QString mediaPrefix = QStringLiteral("/media/");

// A request the API turns down: the status and the Indonesian message the client shows.
class RequestRejected : public KestrelError {
public:
    // Carries the HTTP status beside the message. handle() catches it before other exceptions and
    // sends that status with the message as the JSON body.
    RequestRejected(int status, QString message)
        : KestrelError(std::move(message)), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Marked noreturn so callers can end a branch or a switch case with it, as authenticate() and
// gradeLogbook() do without break.
[[noreturn]] void reject(int status, const QString& message) {
    throw RequestRejected(status, message);
}

// Scans the headers in order and returns the first whose name matches without letter case. An
// absent header gives an empty array, which callers treat like a missing value.
QByteArray headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    const auto headers = request.headers();
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// The error body of every rejected or failed request: success is false and the message is the text
// as UTF-8.
Json message(const QString& text) {
    return Json{{"success", false}, {"message", utf8Text(text)}};
}

// An unparsable body gives 400; valid JSON that is not an object, such as an array or a number,
// gives 422.
Json jsonBody(const QHttpServerRequest& request) {
    const Json body = parseJson(request.body());
    if (body.is_discarded()) {
        reject(400, QStringLiteral("Format JSON tidak valid."));
    }
    if (!body.is_object()) {
        reject(422, QStringLiteral("Isi permintaan harus berupa objek JSON."));
    }
    return body;
}

// A text member that must be present; `problem` is the message when it is not.
QString textMember(const Json& body, const char* key, const QString& problem) {
    // A missing member and one of another type both give 422 with `problem`. An empty string
    // passes, so callers check emptiness themselves.
    const Json* value = presentMember(body, key);
    if (!value || !value->is_string()) {
        reject(422, problem);
    }
    return jsonText(*value);
}

// Stateless decoding treats an unfinished sequence at the end as an error instead of holding it
// for more input. Any error yields nullopt rather than text with replacement characters.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

// Status and JSON body of an API or error reply; a served media file carries its bytes in handle()
// instead.
struct DemoServer::Reply {
    int status = 200;
    Json body;
};

struct DemoServer::Route {
    QHttpServerRequest::Method method;
    QString path;
    // Roles that may call the route; empty for the calls made without a signed-in user.
    QStringList roles;
    // Called with the request and the signed-in user's id, or with 0 on routes that list no roles.
    Reply (DemoServer::*handler)(const QHttpServerRequest&, qint64);
};

DemoServer::DemoServer(DemoServerOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

DemoServer::~DemoServer() = default;

// A demo_seed.json next to the executable wins. Otherwise the path compiled in as
// KESTREL_DEMO_SEED_FILE is returned, whether or not it exists.
QString DemoServer::defaultSeedFile() {
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/demo_seed.json");
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QStringLiteral(KESTREL_DEMO_SEED_FILE);
}

// Valid only after start() has created tokens_.
int DemoServer::usableRefreshTokens() const {
    return tokens_->usableRefreshTokens();
}

QString DemoServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QUrl DemoServer::origin() const {
    return QUrl(QStringLiteral("https://") + host());
}

QUrl DemoServer::apiBaseUrl() const {
    return QUrl(QStringLiteral("https://") + host() + apiPrefix);
}

// Adds the server's own certificate as an extra CA, so a client built from these settings accepts
// the TLS handshake with this host.
ServerSettings DemoServer::settings() const {
    ServerSettings settings;
    settings.host = host();
    settings.extraCaCertificates = {certificate_};
    return settings;
}

// Empty before start() has loaded the data.
QList<DemoAccount> DemoServer::accounts() const {
    return data_ ? data_->accounts() : QList<DemoAccount>();
}

// Returns the first account with the role, in accounts() order, and throws when no account has it.
DemoAccount DemoServer::account(const QString& role) const {
    const QList<DemoAccount> all = accounts();
    for (const DemoAccount& account : all) {
        if (account.role == role) {
            return account;
        }
    }
    throw KestrelError(QStringLiteral("The demo seed has no account with the role %1.").arg(role));
}

// The token store reads time through this, so changing clockOffset_ shifts expiry checks without
// waiting. An offset of 3600 makes every token look an hour older.
qint64 DemoServer::now() const {
    return QDateTime::currentSecsSinceEpoch() + clockOffset_;
}

// Fails before touching anything when already running or when tokenLifetime is below 1. server_ is
// set only at the end, so "already running" holds only after a start() that completed.
quint16 DemoServer::start() {
    if (server_) {
        throw KestrelError(QStringLiteral("The demo server is already running."));
    }
    if (options_.tokenLifetime < 1) {
        throw InvalidArgumentError(QStringLiteral("tokenLifetime"),
                                   QString::number(options_.tokenLifetime),
                                   QStringLiteral("The token lifetime must be at least 1 second."));
    }
    // Must run before sslSetup(), which uses certificate_ and key_.
    prepareCertificate();

    auto server = std::make_unique<QHttpServer>();
    // One dispatcher for every request, so that the API's rules (sign-in, role, method,
    // unknown path) live in one table instead of being spread over route registrations.
    server->setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            handle(request, std::move(responder));
        });
    server->sslSetup(certificate_, key_);
    // A configured port of 0 lets the system pick a free one. The port actually bound is returned,
    // and 0 means listening failed.
    const quint16 port = server->listen(QHostAddress::LocalHost, options_.port);
    if (port == 0) {
        throw KestrelError(
            QStringLiteral("Cannot listen on 127.0.0.1 port %1.").arg(options_.port));
    }
    port_ = port;

    // DemoData keeps a reference to the media, so the media is created first. It is moved into
    // media_ only after DemoData is built without throwing. Moving the unique_ptr does not move
    // the object, so the reference stays valid.
    auto media = std::make_unique<DemoMedia>();
    const QString seedFile = options_.seedFile.isEmpty() ? defaultSeedFile() : options_.seedFile;
    try {
        data_ = std::make_unique<DemoData>(seedFile, options_.size, origin().toString(), *media);
    } catch (...) {
        // Clears the port so host() does not name a port whose listener is destroyed with the
        // local server.
        port_ = 0;
        throw;
    }
    media_ = std::move(media);
    // Created after data_ and before loadSessions(), which restores into it. The clock lambda
    // captures this, so the token store follows clockOffset_.
    tokens_ = std::make_unique<AccessTokens>(options_.tokenLifetime, [this] { return now(); });
    loadSessions();
    server_ = std::move(server);
    // The timer is parented to this server and adds one logbook every newLogbookEvery seconds; a
    // value of 0 or less starts no timer.
    if (options_.newLogbookEvery > 0) {
        auto* arrivals = new QTimer(this);
        connect(arrivals, &QTimer::timeout, this, [this] { addNewLogbook(); });
        arrivals->start(options_.newLogbookEvery * 1000);
    }
    return port_;
}

// Only the first mentor account in accounts() order is changed, and nothing happens before
// start().
void DemoServer::changeSome(int round, int count) {
    if (!data_) {
        return;
    }
    for (const DemoAccount& account : data_->accounts()) {
        if (account.role == QLatin1String("mentor")) {
            data_->changeSome(account.id, round, count);
            return;
        }
    }
}

// Uses the same first mentor. Returns nullopt before start(), with no mentor account, or when
// DemoData finds no participant for that mentor.
std::optional<qint64> DemoServer::addNewLogbook() {
    if (!data_) {
        return std::nullopt;
    }
    for (const DemoAccount& account : data_->accounts()) {
        if (account.role == QLatin1String("mentor")) {
            return data_->addNewLogbook(account.id);
        }
    }
    return std::nullopt;
}

void DemoServer::prepareCertificate() {
    QString keyFile = options_.keyFile;
    certificateFile_ = options_.certificateFile;
    // Both paths or neither; one alone throws before any file is read.
    if (certificateFile_.isEmpty() != keyFile.isEmpty()) {
        throw InvalidArgumentError(
            QStringLiteral("certificateFile"), certificateFile_,
            QStringLiteral("Give both a certificate and a key, or neither."));
    }
    if (certificateFile_.isEmpty()) {
        // The generated pair lives in a temporary directory held by certificateDir_, so the files
        // stay on disk as long as that member does.
        certificateDir_ = std::make_unique<QTemporaryDir>();
        if (!certificateDir_->isValid()) {
            throw FileSystemError(QStringLiteral("Cannot create a temporary directory: %1")
                                      .arg(certificateDir_->errorString()),
                                  certificateDir_->path());
        }
        certificateFile_ = certificateDir_->filePath(QStringLiteral("demo-server.crt"));
        keyFile = certificateDir_->filePath(QStringLiteral("demo-server.key"));
        makeLoopbackCertificate(QStringLiteral("Kestrel demo server"), certificateFile_, keyFile);
    }

    QFile certificate(certificateFile_);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly)) {
        throw FileSystemError(QStringLiteral("Cannot read the certificate %1: %2")
                                  .arg(certificateFile_, certificate.errorString()),
                              certificateFile_);
    }
    if (!key.open(QIODevice::ReadOnly)) {
        throw FileSystemError(
            QStringLiteral("Cannot read the key %1: %2").arg(keyFile, key.errorString()), keyFile);
    }
    certificate_ = QSslCertificate(certificate.readAll(), QSsl::Pem);
    const QByteArray keyPem = key.readAll();
    // The key type is not configured, so the PEM is tried as an EC key first and as RSA when that
    // yields a null key.
    key_ = QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    if (key_.isNull()) {
        key_ = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    }
    // A file that opened but did not parse leaves a null certificate or key, reported here as a
    // FormatError.
    if (certificate_.isNull() || key_.isNull()) {
        throw FormatError(QStringLiteral("%1 and %2 are not a PEM certificate and private key.")
                              .arg(certificateFile_, keyFile));
    }
}

void DemoServer::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const QString path = request.url().path();
    const bool isApi = path.startsWith(apiPrefix);
    // Counts every request, unknown ones included. API calls are keyed by the path after the
    // prefix, e.g. "/_/mng/api/v1/mentors/" counts as "mentors/"; all other requests use the full
    // path.
    ++requestCounts_[isApi ? path.mid(apiPrefix.size()) : path];

    Reply reply;
    QByteArray mimeType = "application/json";
    QByteArray bytes;
    // Media paths answer only GET. A found file keeps its own MIME type and bytes, while an
    // unknown path or another method gets a JSON error.
    if (path.startsWith(mediaPrefix) && request.method() == QHttpServerRequest::Method::Get) {
        if (const auto file = media_->file(path)) {
            mimeType = file->mimeType;
            bytes = file->bytes;
        } else {
            reply = {404, message(QStringLiteral("Berkas tidak ditemukan."))};
        }
    } else if (path.startsWith(mediaPrefix)) {
        reply = {405, message(QStringLiteral("Metode tidak diizinkan."))};
    } else if (isApi) {
        // RequestRejected is caught first so its status survives. Any other std::exception becomes
        // 500, with the failure described in the message.
        try {
            reply = dispatchApi(request, path.mid(apiPrefix.size()));
        } catch (const RequestRejected& rejection) {
            reply = {rejection.status(), message(rejection.message())};
        } catch (const std::exception& error) {
            reply = {500, message(QStringLiteral("Terjadi kesalahan pada server: %1")
                                      .arg(describeFailure(error)))};
        }
    } else {
        reply = {404, message(QStringLiteral("Alamat tidak ditemukan."))};
    }
    // Only a served media file fills bytes. Every other reply, including errors on media paths, is
    // sent as compact JSON.
    if (bytes.isEmpty()) {
        bytes = compactJson(reply.body);
    }

    QHttpServerResponse response(mimeType, bytes,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    // API replies must not be cached. Media and other non-API replies, errors included, may be
    // kept for an hour.
    response.addHeader(QByteArrayLiteral("Cache-Control"),
                       isApi ? QByteArrayLiteral("no-store") : QByteArrayLiteral("max-age=3600"));
    // Every 401 names the Bearer scheme in WWW-Authenticate.
    if (reply.status == 401) {
        response.addHeader(QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer"));
    }
    response.write(std::move(responder));

    // Logged after the reply is written: one line per request with method, path and status,
    // flushed at once.
    if (options_.logRequests) {
        std::fprintf(stderr, "%s %s %d\n", httpMethodName(request.method()).constData(),
                     qPrintable(path), reply.status);
        std::fflush(stderr);
    }
}

DemoServer::Reply DemoServer::dispatchApi(const QHttpServerRequest& request, const QString& path) {
    using Method = QHttpServerRequest::Method;
    // Built once, on the first call. Paths are compared exactly, trailing slash included, so
    // "mentors" without the slash gives 404.
    static const std::vector<Route> routes = {
        {Method::Post, QStringLiteral("auth/login/"), {}, &DemoServer::login},
        {Method::Post, QStringLiteral("auth/refresh/"), {}, &DemoServer::refresh},
        {Method::Post, QStringLiteral("auth/logout/"), {}, &DemoServer::logout},
        {Method::Get,
         QStringLiteral("mobile/guru/participants/"),
         {QStringLiteral("guru_pendamping")},
         &DemoServer::companionParticipants},
        {Method::Get,
         QStringLiteral("mobile/mentor/participants/"),
         {QStringLiteral("mentor")},
         &DemoServer::mentorParticipants},
        {Method::Get,
         QStringLiteral("logbook/assigned/"),
         {QStringLiteral("mentor")},
         &DemoServer::assignedLogbooks},
        {Method::Get,
         QStringLiteral("mentors/"),
         {QStringLiteral("mentor"), QStringLiteral("guru_pendamping"), QStringLiteral("admin")},
         &DemoServer::activeMentors},
        {Method::Get,
         QStringLiteral("mobile/admin/summary/"),
         {QStringLiteral("admin")},
         &DemoServer::adminSummary},
        {Method::Post,
         QStringLiteral("logbook/nilai/"),
         {QStringLiteral("mentor")},
         &DemoServer::gradeLogbook},
        {Method::Post,
         QStringLiteral("profile/"),
         {QStringLiteral("admin"), QStringLiteral("peserta"), QStringLiteral("mentor"),
          QStringLiteral("guru_pendamping"), QStringLiteral("verifikator")},
         &DemoServer::updateProfile},
    };

    // Set when some route has the path, so a wrong method (405) can be told apart from an unknown
    // path (404).
    bool knownPath = false;
    for (const Route& route : routes) {
        if (route.path != path) {
            continue;
        }
        knownPath = true;
        // The method is checked before any token. A wrong method on a protected path therefore
        // gets 405 even without an Authorization header, and GET auth/login/ also gives 405.
        if (route.method != request.method()) {
            continue;
        }
        // Routes without roles run with user id 0 and never read the Authorization header.
        const qint64 userId = route.roles.isEmpty() ? 0 : authenticate(request, route.roles);
        return (this->*route.handler)(request, userId);
    }
    if (knownPath) {
        reject(405, QStringLiteral("Metode tidak diizinkan."));
    }
    reject(404, QStringLiteral("Alamat API tidak ditemukan."));
}

qint64 DemoServer::authenticate(const QHttpServerRequest& request, const QStringList& roles) const {
    // The header splits at its first space into scheme and token, each trimmed. "bearer  abc "
    // becomes scheme "bearer" and token "abc", which passes because the scheme is compared without
    // case. No space, another scheme or an empty token gives 401 before the store is asked.
    const QByteArray authorization = headerValue(request, "Authorization").trimmed();
    const qsizetype space = authorization.indexOf(' ');
    const QByteArray scheme = space < 0 ? authorization : authorization.left(space);
    const QByteArray token = space < 0 ? QByteArray() : authorization.mid(space + 1).trimmed();
    if (scheme.compare("Bearer", Qt::CaseInsensitive) != 0 || token.isEmpty()) {
        reject(401, QStringLiteral("Token akses tidak ditemukan. Silakan login kembali."));
    }
    // The token bytes are read as Latin-1, so each byte becomes one character before verification.
    const TokenVerdict verdict = tokens_->verify(QString::fromLatin1(token));
    // Each failing verdict rejects with its own 401 message; only accepted reaches the account
    // checks below.
    switch (verdict.check) {
    case TokenCheck::accepted:
        break;
    case TokenCheck::expired:
        reject(401, QStringLiteral("Token akses sudah kedaluwarsa."));
    case TokenCheck::revoked:
        reject(401, QStringLiteral("Sesi sudah berakhir. Silakan login kembali."));
    case TokenCheck::missing:
    case TokenCheck::malformed:
        reject(401, QStringLiteral("Token akses tidak valid."));
    }
    // A token that verifies but whose account DemoData does not have is answered like an invalid
    // one.
    if (!data_->hasAccount(verdict.claims.userId)) {
        reject(401, QStringLiteral("Token akses tidak valid."));
    }
    // A signed-in user whose role the route does not list gets 403, not 401.
    if (!roles.contains(data_->roleOf(verdict.claims.userId))) {
        reject(403, QStringLiteral("Akun Anda tidak memiliki akses ke data ini."));
    }
    return verdict.claims.userId;
}

// The data object of sign-in and refresh replies: both tokens, their lifetime in seconds, and the
// user as DemoData builds it.
Json DemoServer::sessionData(qint64 userId, const QString& accessToken, const QString& refreshToken,
                             qint64 expiresIn) const {
    return Json{{"token", utf8Text(accessToken)},
                {"refresh_token", utf8Text(refreshToken)},
                {"expires_in", expiresIn},
                {"user", data_->user(userId)}};
}

// Both members must be strings. The e-mail is trimmed, the password is kept as sent, and either
// being empty gives 422. Wrong credentials give 401 before any session starts, and a new session
// is saved before the reply.
DemoServer::Reply DemoServer::login(const QHttpServerRequest& request, qint64) {
    const Json body = jsonBody(request);
    const QString problem = QStringLiteral("Email dan password wajib diisi.");
    const QString email = textMember(body, "email", problem).trimmed();
    const QString password = textMember(body, "password", problem);
    if (email.isEmpty() || password.isEmpty()) {
        reject(422, problem);
    }
    const auto userId = data_->signIn(email, password);
    if (!userId) {
        reject(401, QStringLiteral("Email atau password salah."));
    }
    const IssuedTokens tokens = tokens_->startSession(*userId);
    saveSessions();
    return {200, Json{{"success", true},
                      {"message", "Login berhasil."},
                      {"data", sessionData(*userId, tokens.accessToken, tokens.refreshToken,
                                           tokens.expiresIn)}}};
}

// Sessions are saved right after renew(), before its result is checked, so whatever renew()
// changed is stored even when the reply is 401.
DemoServer::Reply DemoServer::refresh(const QHttpServerRequest& request, qint64) {
    const Json body = jsonBody(request);
    const QString problem = QStringLiteral("refresh_token wajib diisi.");
    const QString refreshToken = textMember(body, "refresh_token", problem);
    if (refreshToken.isEmpty()) {
        reject(422, problem);
    }
    const auto renewal = tokens_->renew(refreshToken);
    saveSessions();
    // A renewal for an account that DemoData does not have is refused like a bad token.
    if (!renewal || !data_->hasAccount(renewal->userId)) {
        reject(401, QStringLiteral("Refresh token tidak valid atau sudah kedaluwarsa."));
    }
    return {200,
            Json{{"success", true},
                 {"message", "Token diperbarui."},
                 {"data", sessionData(renewal->userId, renewal->tokens.accessToken,
                                      renewal->tokens.refreshToken, renewal->tokens.expiresIn)}}};
}

DemoServer::Reply DemoServer::logout(const QHttpServerRequest& request, qint64) {
    const Json body = jsonBody(request);
    const QString problem = QStringLiteral("refresh_token wajib diisi.");
    const QString refreshToken = textMember(body, "refresh_token", problem);
    if (refreshToken.isEmpty()) {
        reject(422, problem);
    }
    // An unknown token gets the same answer, so the call says nothing about which tokens live.
    if (tokens_->endSession(refreshToken)) {
        saveSessions();
    }
    return {200, Json{{"success", true}, {"message", "Logout berhasil."}}};
}

// Does nothing without a sessions file. The file is read with a 64 MiB limit; when bytes come back
// and the token store refuses them, start() fails with this error.
void DemoServer::loadSessions() {
    if (options_.sessionsFile.isEmpty()) {
        return;
    }
    const QString failure =
        QStringLiteral("Cannot read the sessions file %1.").arg(options_.sessionsFile);
    const std::optional<QByteArray> bytes =
        readPrivateFile(options_.sessionsFile, 64 * 1024 * 1024, failure);
    if (bytes && !tokens_->restore(parseJson(*bytes))) {
        throw KestrelError(
            QStringLiteral("The sessions file %1 is not one.").arg(options_.sessionsFile));
    }
}

// Writes the whole token state after each change; nothing is written when no sessions file is set.
void DemoServer::saveSessions() {
    if (options_.sessionsFile.isEmpty()) {
        return;
    }
    writePrivateFile(
        options_.sessionsFile, compactJson(tokens_->state()),
        QStringLiteral("Cannot write the sessions file %1.").arg(options_.sessionsFile));
}

// The five read handlers only wrap DemoData's data in a success envelope, because dispatchApi()
// has already checked the role.
DemoServer::Reply DemoServer::companionParticipants(const QHttpServerRequest&, qint64 userId) {
    return {200, Json{{"success", true}, {"data", data_->companionParticipants(userId)}}};
}

DemoServer::Reply DemoServer::mentorParticipants(const QHttpServerRequest&, qint64 userId) {
    return {200, Json{{"success", true}, {"data", data_->mentorParticipants(userId)}}};
}

DemoServer::Reply DemoServer::assignedLogbooks(const QHttpServerRequest&, qint64 userId) {
    return {200, Json{{"success", true}, {"data", data_->assignedLogbooks(userId)}}};
}

DemoServer::Reply DemoServer::activeMentors(const QHttpServerRequest&, qint64) {
    return {200, Json{{"success", true}, {"data", data_->activeMentors()}}};
}

DemoServer::Reply DemoServer::adminSummary(const QHttpServerRequest&, qint64) {
    return {200, Json{{"success", true}, {"data", data_->adminSummary()}}};
}

// Checks logbook_id, nilai, rating_lapangan and catatan in that order, and only the first problem
// is reported. nilai must be exactly one upper-case letter from A to E, so "a" or " A" fails.
DemoServer::Reply DemoServer::gradeLogbook(const QHttpServerRequest& request, qint64 userId) {
    const Json body = jsonBody(request);
    const Json* logbookId = presentMember(body, "logbook_id");
    if (!logbookId || !logbookId->is_number_integer()) {
        reject(422, QStringLiteral("logbook_id wajib berupa bilangan bulat."));
    }
    const QString grade =
        textMember(body, "nilai", QStringLiteral("nilai wajib berupa teks A sampai E."));
    static const QStringList grades = {QStringLiteral("A"), QStringLiteral("B"),
                                       QStringLiteral("C"), QStringLiteral("D"),
                                       QStringLiteral("E")};
    if (!grades.contains(grade)) {
        reject(422, QStringLiteral("nilai harus salah satu dari A, B, C, D atau E."));
    }
    const Json* rating = presentMember(body, "rating_lapangan");
    // The bounds are checked on the 64-bit value, so the int cast below keeps the number.
    if (!rating || !rating->is_number_integer() || rating->get<qint64>() < 1 ||
        rating->get<qint64>() > 5) {
        reject(422, QStringLiteral("rating_lapangan harus bilangan bulat 1 sampai 5."));
    }
    const QString note =
        textMember(body, "catatan", QStringLiteral("catatan wajib berupa teks.")).trimmed();
    // catatan is trimmed first, so a note of only spaces counts as empty.
    if (note.isEmpty()) {
        reject(422, QStringLiteral("Catatan penilaian wajib diisi."));
    }

    const qint64 id = logbookId->get<qint64>();
    // An unknown id gives 404, and a logbook of another mentor's participant gives 403. On success
    // the reply reads the logbook back, so it shows the new grade.
    switch (data_->gradeLogbook(userId, id, grade, static_cast<int>(rating->get<qint64>()), note)) {
    case DemoData::GradeResult::unknownLogbook:
        reject(404, QStringLiteral("Logbook tidak ditemukan."));
    case DemoData::GradeResult::notAssigned:
        reject(403, QStringLiteral("Logbook ini bukan milik peserta bimbingan Anda."));
    case DemoData::GradeResult::graded:
        break;
    }
    return {200, Json{{"success", true},
                      {"message", "Penilaian tersimpan."},
                      {"data", Json{{"logbook", data_->logbook(id)}}}}};
}

DemoServer::Reply DemoServer::updateProfile(const QHttpServerRequest& request, qint64 userId) {
    // The body must be multipart form data; a FormatError from the parser becomes 400 with its
    // message.
    QList<FormField> parts;
    try {
        parts = parseFormData(headerValue(request, "Content-Type"), request.body());
    } catch (const FormatError& error) {
        reject(400, error.message());
    }

    QMap<QString, QString> fields;
    for (const FormField& part : parts) {
        // Parts with a file name are skipped. Every other part must be valid UTF-8 or the whole
        // request gets 422. Values are trimmed, and a name sent twice keeps its last value, since
        // QMap::insert replaces.
        if (part.fileName) {
            continue; // the profile takes no uploads
        }
        const auto value = strictUtf8(part.data);
        if (!value) {
            reject(422, QStringLiteral("Isian profil harus berupa teks UTF-8."));
        }
        fields.insert(part.name, value->trimmed());
    }

    // name and email are required after trimming; other fields, such as phone, may be absent or
    // empty.
    const QString name = fields.value(QStringLiteral("name"));
    const QString email = fields.value(QStringLiteral("email"));
    if (name.isEmpty() || email.isEmpty()) {
        reject(422, QStringLiteral("Nama dan email wajib diisi."));
    }
    // Every text field is limited to 100 UTF-16 units, including fields that DemoData ignores for
    // the role.
    for (const QString& value : std::as_const(fields)) {
        if (value.size() > 100) {
            reject(422, QStringLiteral("Isian profil terlalu panjang (maksimal 100 karakter)."));
        }
    }
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!emailPattern.match(email).hasMatch()) {
        reject(422, QStringLiteral("Format email tidak valid."));
    }
    // The check skips the user's own account, so keeping one's current e-mail passes.
    if (data_->emailInUse(email, userId)) {
        reject(422, QStringLiteral("Email sudah digunakan oleh akun lain."));
    }
    // Allows 6 to 20 characters of digits, +, parentheses, space and hyphen: "+12 345-678" passes,
    // and "12345" is too short. An empty phone is not checked.
    static const QRegularExpression phonePattern(QStringLiteral("^[0-9+() -]{6,20}$"));
    const QString phone = fields.value(QStringLiteral("phone"));
    if (!phone.isEmpty() && !phonePattern.match(phone).hasMatch()) {
        reject(422, QStringLiteral("Nomor HP tidak valid."));
    }

    // All validation is done before this call, so a rejected request changes nothing. The reply
    // reads the user back with the new values.
    data_->updateProfile(userId, fields);
    return {200, Json{{"success", true},
                      {"message", "Profil berhasil diperbarui."},
                      {"data", Json{{"user", data_->user(userId)}}}}};
}
