#pragma once

#include "models/json_value.h"
#include "services/async_fifo_gate.h"
#include "services/errors.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

// Ordered name/value lists: headers go out, and queries and form parts are encoded, in the
// order given.
using HttpHeaders = QList<QPair<QString, QString>>;
using HttpQuery = QList<QPair<QString, QString>>;
using FormFields = QList<QPair<QString, QString>>;

// The value of the first header called `name` (case-insensitive), or none.
std::optional<QString> headerValue(const HttpHeaders& headers, QStringView name);
// Replaces the first header called `name` in place, or appends it.
void setHeader(HttpHeaders& headers, const QString& name, const QString& value);

// A "multipart/form-data" body: one text part per field, in order, without a content type of
// its own. A fresh boundary is generated every time the form is sent.
struct MultipartForm {
    FormFields fields;
    friend bool operator==(const MultipartForm&, const MultipartForm&) = default;
};

// No body, a JSON value (sent compact, members in order, as "application/json") or a form.
using HttpBody = std::variant<std::monostate, Json, MultipartForm>;

// A request as the client sends it. `headers` holds the client's default headers followed by
// the request's own (and the body's "Content-Type") once sent; `marks` travel with the request
// inside the application and are never sent (the repetition after a token renewal carries
// "session_retry").
struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QString path; // relative to the base URL, for example "auth/login/"
    HttpQuery query;
    HttpHeaders headers;
    HttpBody body;
    QVariantMap marks;
    // A 2xx reply with a JSON body comes back undecoded, as `HttpReply::bytes`, for a caller
    // that decodes it off the UI thread (and then checks that it is JSON). Every other reply
    // is decoded as always.
    bool keepJsonBytes = false;

    bool hasMark(const QString& name) const { return marks.value(name).toBool(); }
};

// A reply with its status, its headers in arrival order and its decoded body: a JSON value
// when the media type is JSON ("application/json", "text/json", "+json"), otherwise the text
// as a JSON string; null when the body is empty. A 2xx JSON reply to a request that keeps its
// bytes (keepJsonBytes) leaves `data` null and holds the body in `bytes` instead.
struct HttpReply {
    int statusCode = 0;
    HttpHeaders headers;
    Json data;
    QByteArray bytes;

    std::optional<QString> header(QStringView name) const { return headerValue(headers, name); }
};

enum class HttpFailureKind {
    connectTimeout,  // no connection within the connect time-out
    receiveTimeout,  // the reply did not begin, or stalled, for longer than the receive time-out
    badResponse,     // a reply arrived with a status outside 200 to 299
    connectionError, // no network, host not found, refused, TLS handshake failed, cut off
    other,           // anything else (a reply that could not be decoded, a cancelled request)
};

// A failed request. Carries what the caller needs to decide and to explain: the kind, the reply
// when one arrived, the request as it was sent, and the client's English description. The
// description never contains headers, so no token ever reaches a message.
class HttpFailure : public KestrelError {
public:
    HttpFailure(HttpFailureKind kind, HttpRequest request, std::optional<HttpReply> reply,
                QString description,
                QNetworkReply::NetworkError transportError = QNetworkReply::NoError);

    HttpFailureKind kind() const { return kind_; }
    const HttpRequest& request() const { return request_; }
    const std::optional<HttpReply>& reply() const { return reply_; }
    // The status of the reply, or none when no reply arrived.
    std::optional<int> statusCode() const;
    // What the network layer said when no reply arrived (NoError when one did, or when the
    // request failed for a reason of the client's own, such as its time-outs).
    QNetworkReply::NetworkError transportError() const { return transportError_; }

private:
    HttpFailureKind kind_;
    HttpRequest request_;
    std::optional<HttpReply> reply_;
    QNetworkReply::NetworkError transportError_;
};

// Whether a failed request means that the server cannot be reached now, so that trying again
// later may well succeed and nothing the user holds should be given up: no connection (refused,
// host not found, no network, cut off), a time-out, or a reply with a 5xx status. A refusal
// (any other status), a reply that could not be read, a reply too large, a cancelled request
// and a TLS handshake that failed (a certificate that is not trusted is no network outage) are
// not. A failure that is not an HttpFailure is not either.
bool isServerUnreachable(const HttpFailure& failure);
bool isServerUnreachable(const std::exception_ptr& failure);

// The English explanation of a status the client does not accept, naming the code and its
// class (informational, success, redirection, client error, server error, non-standard).
QString describeRejectedStatus(int statusCode);

// The failure of a reply that was declared as JSON but is not valid JSON: the body is kept
// as text in the reply's `data`, so that nothing of what the server said is lost.
HttpFailure undecodableReply(HttpRequest request, HttpReply reply, const QByteArray& body);

// The trust of every connection of the process, the API client's and the image loader's: the
// system's certificate authorities plus the given extra ones (the server settings' CA file).
// Peers are always verified. Without extra authorities the system's store is left to the TLS
// library, which reads it when a connection first needs it; with them the store has to be
// listed with them, so the first such call reads it (once per process). Ask for it when the
// first connection is made, not at start-up.
QSslConfiguration trustConfiguration(const QList<QSslCertificate>& extraCaCertificates);

// The largest reply body the API client takes: far more than a reply of 100,000 entries needs.
// A larger one is aborted as soon as it is known to be larger.
inline constexpr qint64 maximumReplyBytes = 128 * 1024 * 1024;

// What a failed request says when its reply was aborted for being larger than the client
// takes (shown to the user as the request's message).
QString replyTooLargeText();

// Takes a reply's body piece by piece as it arrives, so that the network stack's buffers are
// let go at once, and aborts the reply as soon as the body is known to be larger than `limit`
// bytes: by the length its headers announce, or by what has come so far. Memory stays within
// the limit (plus one piece) however much the peer sends. `padding` bytes are reserved after
// a body of announced length, for a reader that looks a little past the end. A child of the
// reply.
class CappedBody : public QObject {
public:
    CappedBody(QNetworkReply* reply, qint64 limit, qint64 padding = 0);

    // Whether the reply was aborted for its size.
    bool exceeded() const { return exceeded_; }
    // The body: what was taken so far and what is left in the reply.
    QByteArray take();

private:
    void announced();
    void receive();
    // Room for `bytes` in the body.
    void reserve(qint64 bytes);
    void abort();

    QNetworkReply* reply_;
    qint64 limit_;
    qint64 padding_;
    QByteArray received_;
    bool exceeded_ = false;
};

struct HttpTimeouts {
    std::chrono::milliseconds connect{20000};
    std::chrono::milliseconds receive{20000};
};

struct HttpClientOptions {
    QUrl baseUrl; // ends with "/"; request paths are appended to its path
    HttpTimeouts timeouts;
    HttpHeaders headers{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    QList<QSslCertificate> extraCaCertificates;
    // A reply body larger than this fails the request like a lost connection, with
    // replyTooLargeText as its description.
    qint64 maximumReplyBytes = ::maximumReplyBytes;
};

// What a single request adds to the client's defaults.
struct RequestOptions {
    HttpHeaders headers;
    HttpQuery query;
    QVariantMap marks;
};

// The one request path to a server: base URL, default headers, time-outs, body encoding, reply
// decoding, any 2xx as success and every other outcome as an HttpFailure. One long-lived
// QNetworkAccessManager per client.
//
// A failure handler, when set, sees every failure of `send` before the caller does, one at a
// time in arrival order; it either rethrows (the caller gets that failure) or returns a reply
// (the caller sees a success). A request the handler sends with `resend` bypasses the queue and
// the handler: its outcome goes straight back to the handling that sent it.
//
// Redirects are followed only within the same origin (scheme, host and port) and only for GET,
// so an Authorization header never reaches another host and https never falls back to http.
// Cookies are neither stored nor sent.
//
// Destroying the client ends the requests still on their way as cancelled failures, without
// the failure handler, so that whoever awaits them resumes and lets go of what it holds.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using FailureHandler = std::function<QCoro::Task<HttpReply>(HttpFailure)>;

    explicit HttpClient(HttpClientOptions options, QObject* parent = nullptr);
    ~HttpClient() override;

    const HttpClientOptions& options() const { return options_; }
    void setFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }

    QCoro::Task<HttpReply> send(HttpRequest request);
    // For the failure handler: sends a request again as given (headers as they stand, marks
    // kept, a form with a fresh boundary), without the failure handler.
    QCoro::Task<HttpReply> resend(HttpRequest request);

    QCoro::Task<HttpReply> get(QString path, RequestOptions options = {});
    QCoro::Task<HttpReply> post(QString path, HttpBody body, RequestOptions options = {});

    // The URL a request goes to: the base URL's path followed by `path`, then the query.
    QUrl urlFor(const QString& path, const HttpQuery& query) const;
    // How many requests are on their way (sent, their reply not yet finished).
    int transfersInFlight() const;

private:
    QCoro::Task<HttpReply> transfer(HttpRequest request);

    HttpClientOptions options_;
    // Built for the first request (trustConfiguration), not with the client.
    std::optional<QSslConfiguration> sslConfiguration_;
    QNetworkAccessManager* manager_;
    FailureHandler failureHandler_;
    AsyncFifoGate failureGate_;
    bool closing_ = false;
};
