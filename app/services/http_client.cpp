#include "services/http_client.h"

#include "platform/memory_allocator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int maximumRedirects = 5;
// Room reserved for a body of the announced length at most (a larger one grows as it comes).
constexpr qint64 maximumReservedBody = 64 * 1024 * 1024;
// Room left after the body for a reader that looks a little past the end (see windows_reply).
constexpr qint64 bodyPadding = 64;
// How much of a reply the network stack holds before it waits for the client to take it: the
// peer is slowed down instead of the memory growing while the UI thread is busy.
constexpr qint64 readBufferBytes = 512 * 1024;

QString durationText(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count % 1000 == 0) {
        return QStringLiteral("%1 s").arg(count / 1000);
    }
    return QStringLiteral("%1 ms").arg(count);
}

bool isJsonMediaType(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').constFirst().trimmed().toLower();
    if (mediaType == "application/json" || mediaType == "text/json") {
        return true;
    }
    const qsizetype slash = mediaType.indexOf('/');
    return slash >= 0 && mediaType.mid(slash + 1).endsWith("+json");
}

// Header names and values must not be able to start a new header line.
bool isSafeHeaderText(const QString& text) {
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

QByteArray formNameText(const QString& name) {
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

QByteArray newBoundary(const FormFields& fields) {
    auto* random = QRandomGenerator::global();
    for (;;) {
        const QByteArray boundary = QByteArrayLiteral("kestrel-form-") +
                                    QByteArray::number(random->generate64(), 16) +
                                    QByteArray::number(random->generate64(), 16);
        bool clash = false;
        for (const auto& [name, value] : fields) {
            clash = clash || name.toUtf8().contains(boundary) || value.toUtf8().contains(boundary);
        }
        if (!clash) {
            return boundary;
        }
    }
}

QByteArray encodeForm(const FormFields& fields, const QByteArray& boundary) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + formNameText(name) + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

bool isConnectionError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return true;
    default:
        return false;
    }
}

// Errors below the HTTP layer: the reply, if any began, is incomplete and not the server's
// answer. Redirect refusals are left out: they come with the server's 3xx reply.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied &&
           error != QNetworkReply::TooManyRedirectsError &&
           error != QNetworkReply::InsecureRedirectError;
}

QString connectionErrorText(const QString& reason) {
    return QStringLiteral("The connection errored: ") + reason +
           QStringLiteral(" This indicates an error which most likely cannot be solved by the "
                          "library.");
}

// Keeps the two time-outs of one transfer. Qt's own transfer time-out reports like a
// cancellation, so the client keeps its own timers and remembers which one ran out.
//
// Connect phase: from the start until the connection is usable (TLS handshake done, the request
// going out, or anything coming back). Receive phase: from then on, restarted by every sign of
// progress (request sent, upload progress, reply headers, each piece of the body).
class TransferWatch : public QObject {
public:
    TransferWatch(QNetworkReply* reply, HttpTimeouts timeouts)
        : QObject(reply), reply_(reply), receiveTimeout_(timeouts.receive) {
        connectTimer_.setSingleShot(true);
        receiveTimer_.setSingleShot(true);
        QObject::connect(&connectTimer_, &QTimer::timeout, this,
                         [this] { expire(HttpFailureKind::connectTimeout); });
        QObject::connect(&receiveTimer_, &QTimer::timeout, this,
                         [this] { expire(HttpFailureKind::receiveTimeout); });
        QObject::connect(reply, &QNetworkReply::encrypted, this, [this] { progress(); });
        QObject::connect(reply, &QNetworkReply::requestSent, this, [this] { progress(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] { progress(); });
        QObject::connect(reply, &QIODevice::readyRead, this, [this] { progress(); });
        QObject::connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) {
                progress();
            }
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                         [this](qint64 received, qint64) {
                             if (received > 0) {
                                 progress();
                             }
                         });
        QObject::connect(reply, &QNetworkReply::finished, this, [this] {
            connectTimer_.stop();
            receiveTimer_.stop();
        });
        connectTimer_.start(timeouts.connect);
    }

    std::optional<HttpFailureKind> expired() const { return expired_; }
    bool connecting() const { return connecting_; }

private:
    void progress() {
        if (expired_ || reply_->isFinished()) {
            return;
        }
        connecting_ = false;
        connectTimer_.stop();
        receiveTimer_.start(receiveTimeout_);
    }

    void expire(HttpFailureKind kind) {
        if (expired_ || reply_->isFinished()) {
            return;
        }
        expired_ = kind;
        reply_->abort();
    }

    QNetworkReply* reply_;
    std::chrono::milliseconds receiveTimeout_;
    QTimer connectTimer_;
    QTimer receiveTimer_;
    bool connecting_ = true;
    std::optional<HttpFailureKind> expired_;
};

HttpFailure cancelledRequest(HttpRequest request) {
    return HttpFailure(HttpFailureKind::other, std::move(request), std::nullopt,
                       QStringLiteral("The request was cancelled."));
}

// Deletes the reply later, never from inside the coroutine that its own signal resumed, and
// not at all when its manager already took it down.
class ReplyOwner {
public:
    explicit ReplyOwner(QNetworkReply* reply) : reply_(reply) {}
    ReplyOwner(const ReplyOwner&) = delete;
    ReplyOwner& operator=(const ReplyOwner&) = delete;
    ~ReplyOwner() {
        if (reply_) {
            reply_->deleteLater();
        }
    }

private:
    QPointer<QNetworkReply> reply_;
};

} // namespace

std::optional<QString> headerValue(const HttpHeaders& headers, QStringView name) {
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

void setHeader(HttpHeaders& headers, const QString& name, const QString& value) {
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QString replyTooLargeText() {
    return QStringLiteral("Balasan server terlalu besar.");
}

CappedBody::CappedBody(QNetworkReply* reply, qint64 limit, qint64 padding)
    : QObject(reply), reply_(reply), limit_(limit), padding_(padding) {
    reply->setReadBufferSize(std::min(readBufferBytes, limit + 1));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] { announced(); });
    QObject::connect(reply, &QIODevice::readyRead, this, [this] { receive(); });
}

void CappedBody::announced() {
    if (exceeded_ || reply_->isFinished()) {
        return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) {
        return;
    }
    const qint64 announcedBytes = length.toLongLong();
    if (announcedBytes > limit_) {
        abort();
    } else if (announcedBytes > 0 && received_.capacity() == 0) {
        reserve(std::min(announcedBytes, maximumReservedBody) + padding_);
    }
}

void CappedBody::receive() {
    if (exceeded_ || !reply_->isOpen()) {
        return;
    }
    const qint64 needed = received_.size() + reply_->bytesAvailable();
    if (needed > limit_) {
        abort();
        return;
    }
    if (needed > received_.capacity()) {
        // Growing as appending would, but never past what the limit can need.
        reserve(std::min(std::max(needed, 2 * received_.capacity()), limit_) + padding_);
    }
    // Straight into the body, without a chunk of its own in between: a reply of megabytes
    // would otherwise be copied twice through memory touched for the first time.
    const qsizetype had = received_.size();
    received_.resize(needed);
    const qint64 read = reply_->read(received_.data() + had, needed - had);
    received_.resize(had + std::max<qint64>(read, 0));
}

void CappedBody::reserve(qint64 bytes) {
    // Written once as the reply comes in: as huge pages where the system has them.
    received_.reserve(static_cast<qsizetype>(hugePageBlockSize(static_cast<std::size_t>(bytes))));
    adviseHugePages(received_.data(), static_cast<std::size_t>(received_.capacity()));
}

void CappedBody::abort() {
    exceeded_ = true;
    received_ = QByteArray();
    reply_->abort();
}

QByteArray CappedBody::take() {
    receive();
    return std::exchange(received_, QByteArray());
}

HttpFailure::HttpFailure(HttpFailureKind kind, HttpRequest request, std::optional<HttpReply> reply,
                         QString description, QNetworkReply::NetworkError transportError)
    : KestrelError(std::move(description)), kind_(kind), request_(std::move(request)),
      reply_(std::move(reply)), transportError_(transportError) {}

std::optional<int> HttpFailure::statusCode() const {
    if (!reply_) {
        return std::nullopt;
    }
    return reply_->statusCode;
}

bool isServerUnreachable(const HttpFailure& failure) {
    switch (failure.kind()) {
    case HttpFailureKind::connectTimeout:
    case HttpFailureKind::receiveTimeout:
        return true;
    case HttpFailureKind::badResponse: {
        const int status = failure.statusCode().value_or(0);
        return status >= 500 && status <= 599;
    }
    case HttpFailureKind::connectionError:
        // Only what says that no server answered; a handshake that failed (an untrusted
        // certificate) and a reply refused for its size came from a server that is there.
        switch (failure.transportError()) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return true;
        default:
            return false;
        }
    case HttpFailureKind::other:
        return false;
    }
    return false;
}

bool isServerUnreachable(const std::exception_ptr& failure) {
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& requestFailure) {
        return isServerUnreachable(requestFailure);
    } catch (...) {
        return false;
    }
}

QString describeRejectedStatus(int statusCode) {
    QString statusClass;
    QString meaning;
    if (statusCode >= 100 && statusCode <= 199) {
        statusClass = QStringLiteral("informational");
        meaning = QStringLiteral("the request was received and is still being processed");
    } else if (statusCode >= 200 && statusCode <= 299) {
        statusClass = QStringLiteral("success");
        meaning = QStringLiteral("the request was received, understood and accepted");
    } else if (statusCode >= 300 && statusCode <= 399) {
        statusClass = QStringLiteral("redirection");
        meaning = QStringLiteral("further action needs to be taken to complete the request");
    } else if (statusCode >= 400 && statusCode <= 499) {
        statusClass = QStringLiteral("client error");
        meaning = QStringLiteral("the request contains bad syntax or cannot be fulfilled");
    } else if (statusCode >= 500 && statusCode <= 599) {
        statusClass = QStringLiteral("server error");
        meaning = QStringLiteral("the server failed to fulfil an apparently valid request");
    } else {
        statusClass = QStringLiteral("non-standard");
        meaning = QStringLiteral("the status code is not defined by the HTTP standard");
    }
    return QStringLiteral("The server answered with status code %1, which is not accepted as "
                          "success.\n"
                          "Status code %1 is in the class \"%2\": %3.\n"
                          "Only status codes from 200 to 299 count as success; check the "
                          "request, or the server if the request is right.")
        .arg(statusCode)
        .arg(statusClass, meaning);
}

HttpFailure undecodableReply(HttpRequest request, HttpReply reply, const QByteArray& body) {
    reply.bytes.clear();
    reply.data = utf8Text(QString::fromUtf8(body));
    return HttpFailure(HttpFailureKind::other, std::move(request), std::move(reply),
                       QStringLiteral("The reply was declared as JSON but is not valid JSON."));
}

QSslConfiguration trustConfiguration(const QList<QSslCertificate>& extraCaCertificates) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (extraCaCertificates.isEmpty()) {
        // No list of authorities: the TLS library loads the system's own when a connection
        // first needs them.
        return configuration;
    }
    // Reading the system's store parses every certificate on disk: once per process is
    // enough. The API client, its renewal client and the image loader all ask with the same
    // extra authorities, so the configuration built last is handed out again.
    static const QList<QSslCertificate> systemCertificates =
        QSslConfiguration::systemCaCertificates();
    static QList<QSslCertificate> builtFor;
    static std::optional<QSslConfiguration> built;
    if (!built || builtFor != extraCaCertificates) {
        configuration.setCaCertificates(systemCertificates + extraCaCertificates);
        built = configuration;
        builtFor = extraCaCertificates;
    }
    return *built;
}

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), manager_(new QNetworkAccessManager(this)) {}

HttpClient::~HttpClient() {
    // The manager would delete the replies still on their way without finishing them, and a
    // task awaiting one would wait forever, keeping everything it holds. Aborting finishes
    // them now: their tasks resume with a cancelled failure while the client is still whole,
    // and the failure handler (whose owner may be going too) is not asked.
    closing_ = true;
    failureHandler_ = nullptr;
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
        if (!reply->isFinished()) {
            reply->abort();
        }
    }
}

int HttpClient::transfersInFlight() const {
    const QList<QNetworkReply*> replies = manager_->findChildren<QNetworkReply*>();
    return static_cast<int>(
        std::count_if(replies.cbegin(), replies.cend(),
                      [](const QNetworkReply* reply) { return !reply->isFinished(); }));
}

QUrl HttpClient::urlFor(const QString& path, const HttpQuery& query) const {
    QUrl url = options_.baseUrl;
    // Appending to the path (rather than resolving a relative URL) keeps every request on the
    // configured origin whatever the path holds.
    url.setPath(url.path() + path);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto& [name, value] : query) {
            if (!encoded.isEmpty()) {
                encoded += '&';
            }
            encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpReply> HttpClient::get(QString path, RequestOptions options) {
    HttpRequest request;
    request.method = QByteArrayLiteral("GET");
    request.path = std::move(path);
    request.headers = std::move(options.headers);
    request.query = std::move(options.query);
    request.marks = std::move(options.marks);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpReply> HttpClient::post(QString path, HttpBody body, RequestOptions options) {
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = std::move(path);
    request.headers = std::move(options.headers);
    request.query = std::move(options.query);
    request.body = std::move(body);
    request.marks = std::move(options.marks);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpReply> HttpClient::send(HttpRequest request) {
    HttpHeaders headers = options_.headers;
    for (const auto& [name, value] : std::as_const(request.headers)) {
        setHeader(headers, name, value);
    }
    request.headers = std::move(headers);

    QPointer<HttpClient> self(this);
    std::optional<HttpFailure> failure;
    try {
        HttpReply reply = co_await transfer(std::move(request));
        co_return reply;
    } catch (const HttpFailure& caught) {
        failure.emplace(caught);
    }
    if (!self || closing_ || !failureHandler_) {
        throw *failure;
    }
    // One failure at a time: a renewal and its repetition finish before the next failure is
    // looked at. The pass is released when this coroutine ends, however it ends.
    const AsyncFifoGate::Pass pass = co_await failureGate_.enter();
    const FailureHandler handler = failureHandler_;
    co_return co_await handler(std::move(*failure));
}

QCoro::Task<HttpReply> HttpClient::resend(HttpRequest request) {
    co_return co_await transfer(std::move(request));
}

QCoro::Task<HttpReply> HttpClient::transfer(HttpRequest request) {
    if (closing_) {
        throw cancelledRequest(std::move(request));
    }
    QByteArray payload;
    if (const auto* json = std::get_if<Json>(&request.body)) {
        payload = compactJson(*json);
        if (!headerValue(request.headers, u"Content-Type")) {
            setHeader(request.headers, QStringLiteral("Content-Type"),
                      QStringLiteral("application/json"));
        }
    } else if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
        const QByteArray boundary = newBoundary(form->fields);
        payload = encodeForm(form->fields, boundary);
        setHeader(request.headers, QStringLiteral("Content-Type"),
                  QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary));
    }
    for (const auto& [name, value] : std::as_const(request.headers)) {
        if (!isSafeHeaderText(name) || !isSafeHeaderText(value)) {
            throw HttpFailure(HttpFailureKind::other, std::move(request), std::nullopt,
                              QStringLiteral("A request header contains a line break or a NUL "
                                             "character; the request was not sent."));
        }
    }

    QNetworkRequest networkRequest(urlFor(request.path, request.query));
    const bool isGet = request.method == "GET";
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                isGet ? QNetworkRequest::SameOriginRedirectPolicy
                                      : QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(maximumRedirects);
    // HTTP/1.1 reports the progress that the two time-outs rely on.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!sslConfiguration_) {
        sslConfiguration_ = trustConfiguration(options_.extraCaCertificates);
    }
    networkRequest.setSslConfiguration(*sslConfiguration_);
    for (const auto& [name, value] : std::as_const(request.headers)) {
        networkRequest.setRawHeader(name.toUtf8(), value.toUtf8());
    }

    QNetworkReply* sent =
        isGet && payload.isEmpty()
            ? manager_->get(networkRequest)
            : manager_->sendCustomRequest(networkRequest, request.method, payload);
    const ReplyOwner owner(sent);
    const QPointer<QNetworkReply> reply(sent);
    const auto* watch = new TransferWatch(sent, options_.timeouts);
    // The body is taken piece by piece as it arrives, into room for all of it: the network
    // thread's buffers are let go at once instead of piling up to the whole reply, and a reply
    // of megabytes is neither copied in one go when it ends nor moved as it grows.
    auto* collected = new CappedBody(sent, options_.maximumReplyBytes, bodyPadding);
    co_await sent;

    if (!reply) {
        throw cancelledRequest(std::move(request));
    }
    QByteArray body = collected->take();
    if (collected->exceeded()) {
        throw HttpFailure(HttpFailureKind::connectionError, std::move(request), std::nullopt,
                          replyTooLargeText());
    }
    const QNetworkReply::NetworkError error = reply->error();
    std::optional<HttpFailureKind> timeout = watch->expired();
    if (!timeout && error == QNetworkReply::TimeoutError) {
        timeout =
            watch->connecting() ? HttpFailureKind::connectTimeout : HttpFailureKind::receiveTimeout;
    }
    if (timeout) {
        const bool connecting = *timeout == HttpFailureKind::connectTimeout;
        const QString description =
            connecting ? QStringLiteral("The connection to the server took longer than %1 and "
                                        "was aborted.")
                             .arg(durationText(options_.timeouts.connect))
                       : QStringLiteral("The server did not answer for longer than %1 and the "
                                        "request was aborted.")
                             .arg(durationText(options_.timeouts.receive));
        throw HttpFailure(*timeout, std::move(request), std::nullopt, description);
    }
    if (error == QNetworkReply::OperationCanceledError) {
        throw cancelledRequest(std::move(request));
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (isTransportError(error) || status <= 0) {
        if (isConnectionError(error)) {
            throw HttpFailure(HttpFailureKind::connectionError, std::move(request), std::nullopt,
                              connectionErrorText(reply->errorString()), error);
        }
        throw HttpFailure(HttpFailureKind::other, std::move(request), std::nullopt,
                          reply->errorString(), error);
    }

    HttpReply result;
    result.statusCode = status;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        result.headers.append({QString::fromLatin1(name), QString::fromLatin1(value)});
    }
    const bool accepted = status >= 200 && status <= 299;
    bool undecodable = false;
    if (!body.isEmpty()) {
        if (isJsonMediaType(reply->rawHeader("Content-Type"))) {
            if (accepted && request.keepJsonBytes) {
                result.bytes = std::move(body);
                co_return result;
            }
            result.data = parseJson(body);
            undecodable = result.data.is_discarded();
        } else {
            result.data = utf8Text(QString::fromUtf8(body));
        }
    }
    if (!accepted) {
        if (undecodable) {
            // Kept as text so that nothing of what the server said is lost.
            result.data = utf8Text(QString::fromUtf8(body));
        }
        const QString description = describeRejectedStatus(status);
        throw HttpFailure(HttpFailureKind::badResponse, std::move(request), std::move(result),
                          description);
    }
    if (undecodable) {
        throw undecodableReply(std::move(request), std::move(result), body);
    }
    co_return result;
}
