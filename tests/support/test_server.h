#pragma once

#include "services/http_client.h"
#include "services/server_settings.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the test server received it, for checking the wire format.
struct RecordedRequest {
    QByteArray method;
    QString path;        // decoded URL path, e.g. "/_/mng/api/v1/auth/login/"
    QByteArray rawQuery; // the query as it came, percent-encoded
    HttpQuery query;     // decoded, in order
    RawHeaders headers;  // in the order they came
    QByteArray body;

    // The first header called `name` (case-insensitive), or a null QByteArray.
    QByteArray header(const QByteArray& name) const;
    // The names of the headers, in order.
    QList<QByteArray> headerNames() const;
    std::optional<QString> queryValue(const QString& name) const;
    Json json() const { return parseJson(body); }
};

// Holds a reply back until `count` requests whose replies belong to `group` have arrived
// (this one included), so that a test can tell requests sent together from requests sent one
// after another without a clock. A hold that is still waiting after `limit` is answered all
// the same and counted as expired, so that a failing test ends instead of hanging.
struct ReplyHold {
    int count = 0;
    std::chrono::milliseconds limit{5000};
};

// What the test server answers: status, body bytes as given, content type (none when empty),
// extra headers, an optional delay before the answer is written, and optionally the group the
// request counts for and a hold on the group.
struct ScriptedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    RawHeaders headers;
    std::chrono::milliseconds delay{0};
    QString group;
    std::optional<ReplyHold> hold;
    // A streamed body instead: `body`, then `filler` repeated up to this many bytes in all,
    // written piece by piece as the client takes them, so that the server never holds the
    // whole of it. With `announceLength` a Content-Length announces the whole; without, the
    // body ends when the server closes the connection.
    std::optional<qint64> streamedBytes;
    bool announceLength = true;
    char filler = ' ';

    static ScriptedReply json(int status, const QByteArray& body) {
        return text(status, body, QByteArrayLiteral("application/json"));
    }
    static ScriptedReply text(int status, const QByteArray& body,
                              const QByteArray& contentType = QByteArrayLiteral("text/plain")) {
        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        reply.contentType = contentType;
        return reply;
    }
    ScriptedReply after(std::chrono::milliseconds wait) const {
        ScriptedReply copy = *this;
        copy.delay = wait;
        return copy;
    }
    // The request counts as one arrival of `name`.
    ScriptedReply inGroup(const QString& name) const {
        ScriptedReply copy = *this;
        copy.group = name;
        return copy;
    }
    // A streamed body of `bytes` bytes: `start`, then `filler` (see streamedBytes).
    static ScriptedReply streamed(const QByteArray& contentType, const QByteArray& start,
                                  qint64 bytes, bool announceLength, char filler = ' ') {
        ScriptedReply reply = text(200, start, contentType);
        reply.streamedBytes = bytes;
        reply.announceLength = announceLength;
        reply.filler = filler;
        return reply;
    }
    // Answered only once `count` requests of this reply's group have arrived (see ReplyHold).
    ScriptedReply heldUntil(int count,
                            std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        ScriptedReply copy = *this;
        copy.hold = ReplyHold{count, limit};
        return copy;
    }
};

// An HTTPS server on 127.0.0.1 with an ephemeral port and a certificate made at start-up by the
// `openssl` command (EC P-256, subjectAltName IP:127.0.0.1 and DNS:localhost; one per process).
// Answers scripted replies by method and path (unscripted requests get 404) and records every
// request. Delayed replies are written from a timer, and only while the client's socket is
// still there.
class TestServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    explicit TestServer(QObject* parent = nullptr);
    ~TestServer() override;

    // Sets up TLS and listens; false when the certificate could not be made or no port bound.
    bool start();
    quint16 port() const { return port_; }
    // The network going away and coming back: stops listening and cuts every connection (a
    // client then meets a refused or closed connection), and listens again on the same port
    // with the same certificate. False when the port could not be bound again.
    void becomeUnreachable();
    bool becomeReachable();
    bool reachable() const { return reachable_; }
    // "127.0.0.1:<port>", the form the client's host setting takes.
    QString host() const;
    // The settings that make a client talk to this server and trust its certificate.
    ServerSettings settings() const;
    // The same server address with an arbitrary path, e.g. for redirect targets.
    QUrl url(const QString& path) const;

    // The path of an API call below the client's base path: "/_/mng/api/v1/" + relative.
    static QString apiPath(const QString& relative);

    void on(const QByteArray& method, const QString& path, ScriptedReply reply);
    void on(const QByteArray& method, const QString& path, Handler handler);

    const QList<RecordedRequest>& requests() const { return requests_; }
    // How many requests of `group` have arrived.
    int arrivals(const QString& group) const { return arrivals_.value(group); }
    // Counts one arrival of `group` from the test itself: releases the replies held for it,
    // for a test that holds a reply until it has done something in between.
    void arrive(const QString& group);
    // How many held replies were answered because their limit ran out, not their group.
    int expiredHolds() const { return expiredHolds_; }
    // Streamed bodies: the bytes handed to the connections so far, how many streams are
    // still being written, and how many ended because the client went away before the end.
    qint64 streamedOut() const { return streamedOut_; }
    int activeStreams() const { return activeStreams_; }
    int cutStreams() const { return cutStreams_; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequests() { requests_.clear(); }

    // The certificate every test server presents, and its key.
    static QSslCertificate certificate();
    static QSslKey privateKey();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct HeldReply;

    void answer(const std::shared_ptr<QHttpServerResponder>& responder, const ScriptedReply& reply,
                QTcpSocket* socket);
    void releaseHolds();
    void stream(const std::shared_ptr<QHttpServerResponder>& responder, const ScriptedReply& reply,
                QTcpSocket* socket);

    quint16 port_ = 0;
    bool reachable_ = false;
    std::map<std::pair<QByteArray, QString>, Handler> handlers_;
    QList<RecordedRequest> requests_;
    QHash<QString, int> arrivals_;
    QList<std::shared_ptr<HeldReply>> held_;
    int expiredHolds_ = 0;
    qint64 streamedOut_ = 0;
    int activeStreams_ = 0;
    int cutStreams_ = 0;
};

// A port on 127.0.0.1 that was free a moment ago and has nothing listening: connecting to it
// is refused.
quint16 reserveClosedPort();

// One part of a "multipart/form-data" body.
struct FormPart {
    QByteArray name;
    QByteArray value;
    RawHeaders headers;
};

// Splits a "multipart/form-data" body by the boundary named in `contentType`. Gives an empty
// list when the content type has no boundary.
QList<FormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body);
