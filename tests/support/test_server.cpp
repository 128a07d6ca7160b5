/*
 * Runs a scripted HTTPS server for tests. Each request is recorded and matched by method and path
 * to a handler. The reply is then sent at once, after a delay, once its group has enough arrivals,
 * or as a body streamed while the client drains the socket. handleRequest records and picks the
 * reply; held replies sit in held_ until releaseHolds sees their count reached or their limit
 * timer fires, and answer then writes plainly or hands over to stream. One certificate and EC key
 * pair is made lazily per process and shared by every server, so start must succeed before the
 * port or settings mean anything.
 */
#include "support/test_server.h"

#include "demo_server/loopback_tls.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// Both members stay null when making the identity failed, which start checks before listening.
struct ServerIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// Made once per process: key generation is the slow part of starting a server.
const ServerIdentity& serverIdentity() {
    // The lambda runs once, on the first call, as a function-local static; an empty result is
    // cached too, so later starts keep returning false without retrying.
    static const ServerIdentity identity = [] {
        ServerIdentity made;
        // The PEM files only need to live until they are read back; the directory and its files
        // are removed when it goes out of scope at the end of the lambda.
        QTemporaryDir directory;
        if (!directory.isValid()) {
            return made;
        }
        const QString keyPath = directory.filePath(QStringLiteral("key.pem"));
        const QString certificatePath = directory.filePath(QStringLiteral("certificate.pem"));
        try {
            // Failures arrive as exceptions and leave the identity empty.
            makeLoopbackCertificate(QStringLiteral("Kestrel test server"), certificatePath,
                                    keyPath);
        } catch (const std::exception& error) {
            qWarning("%s", error.what());
            return made;
        }
        QFile certificateFile(certificatePath);
        QFile keyFile(keyPath);
        // If either file cannot be opened, certificate and key both stay null.
        if (certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            made.certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
            // The key is read as an elliptic-curve key; a key of another algorithm would come out
            // null and make start return false.
            made.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        }
        return made;
    }();
    return identity;
}

// What a connection holds that has not gone out yet: over TLS, the text waiting to be
// encrypted and the encrypted bytes waiting to be sent.
qint64 waiting(QTcpSocket* socket) {
    const auto* tls = qobject_cast<QSslSocket*>(socket);
    // A plain socket has no encrypted buffer, so only bytesToWrite counts for it.
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

// Writes a complete, non-streamed reply. Content-Type goes out only when there is both a body and
// a type. The scripted headers follow in order. Content-Length comes from the body size, so an
// empty body is sent as Content-Length: 0.
void writeReply(QHttpServerResponder& responder, const ScriptedReply& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.body.isEmpty() && !reply.contentType.isEmpty()) {
        responder.writeHeader("Content-Type", reply.contentType);
    }
    for (const auto& [name, value] : reply.headers) {
        responder.writeHeader(name, value);
    }
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const {
    QList<QByteArray> names;
    for (const auto& header : headers) {
        names.append(header.first);
    }
    return names;
}

// Exact, case-sensitive match on the decoded name. For a repeated key the first value wins, and a
// key present with an empty value gives an empty string rather than nullopt.
std::optional<QString> RecordedRequest::queryValue(const QString& name) const {
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// A reply waiting for its group to fill up.
struct TestServer::HeldReply {
    // Shared so the held entry and its expiry timer refer to the same responder until one of them
    // answers.
    std::shared_ptr<QHttpServerResponder> responder;
    ScriptedReply reply;
    // QPointer becomes null when the server deletes the socket, so a late answer can see that the
    // client is gone.
    QPointer<QTcpSocket> socket;
};

TestServer::TestServer(QObject* parent) : QAbstractHttpServer(parent) {}

TestServer::~TestServer() = default;

bool TestServer::start() {
    const ServerIdentity& identity = serverIdentity();
    if (identity.certificate.isNull() || identity.key.isNull()) {
        return false;
    }
    sslSetup(identity.certificate, identity.key);
    port_ = listen(QHostAddress::LocalHost, 0);
    reachable_ = port_ != 0;
    return reachable_;
}

// Each listener is closed first so nothing new connects, then its accepted sockets are aborted,
// dropping them without flushing. port_ is kept so becomeReachable can bind the same number again.
void TestServer::becomeUnreachable() {
    for (QTcpServer* listener : servers()) {
        listener->close();
        for (QTcpSocket* socket : listener->findChildren<QTcpSocket*>()) {
            socket->abort();
        }
        // Gone from servers() once deleted; its connections (its children) go with it.
        listener->deleteLater();
    }
    reachable_ = false;
}

bool TestServer::becomeReachable() {
    if (reachable_) {
        return true;
    }
    // Succeeds only if listen gets back the same port; if something else has taken it meanwhile,
    // listen gives 0 and reachable_ stays false.
    reachable_ = listen(QHostAddress::LocalHost, port_) == port_;
    return reachable_;
}

QString TestServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

ServerSettings TestServer::settings() const {
    ServerSettings settings;
    settings.host = host();
    // Adds the shared certificate as an extra CA so a client trusts this self-signed server.
    settings.extraCaCertificates = {certificate()};
    return settings;
}

QUrl TestServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port_);
    url.setPath(path);
    return url;
}

// apiPath("auth/login/") gives "/_/mng/api/v1/auth/login/". The relative part is appended as is,
// so a leading slash would give a double slash.
QString TestServer::apiPath(const QString& relative) {
    return QStringLiteral("/_/mng/api/v1/") + relative;
}

void TestServer::on(const QByteArray& method, const QString& path, ScriptedReply reply) {
    // The fixed reply is captured by value and returned for every matching request.
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void TestServer::on(const QByteArray& method, const QString& path, Handler handler) {
    // A later registration for the same method and path replaces the earlier handler. The method
    // is compared byte for byte, so "get" and "GET" are different keys.
    handlers_[{method, path}] = std::move(handler);
}

// Compares the decoded path exactly and ignores the query, so /a?x=1 and /a?x=2 both match /a.
QList<RecordedRequest> TestServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> matching;
    for (const auto& request : requests_) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

QSslCertificate TestServer::certificate() {
    return serverIdentity().certificate;
}

QSslKey TestServer::privateKey() {
    return serverIdentity().key;
}

// Records the request before choosing a reply, so unscripted requests are visible to tests too.
// Returning true tells the base class the request was handled.
bool TestServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded;
    recorded.method = httpMethodName(request.method());
    recorded.path = request.url().path();
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded).toLatin1();
    // Query items are decoded and kept in order, duplicates included, next to the raw
    // percent-encoded string.
    for (const auto& [name, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded)) {
        recorded.query.append({name, value});
    }
    recorded.headers = request.headers();
    recorded.body = request.body();
    requests_.append(recorded);

    const auto handler = handlers_.find({recorded.method, recorded.path});
    const ScriptedReply reply =
        handler != handlers_.end()
            ? handler->second(recorded)
            : ScriptedReply::json(404, QByteArrayLiteral(R"({"message":"no scripted reply"})"));

    // The responder is made now, while request and socket are current, and shared so a held or
    // delayed answer can write through it later.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // The arrival is counted before the hold check, so a request counts toward its own group. With
    // heldUntil(2), the first request waits (1 < 2). The second brings the count to 2 and is
    // answered directly, and releaseHolds below then answers the first.
    if (!reply.group.isEmpty()) {
        ++arrivals_[reply.group];
    }
    if (reply.hold && arrivals_.value(reply.group) < reply.hold->count) {
        auto held = std::make_shared<HeldReply>(HeldReply{responder, reply, socket});
        held_.append(held);
        // The bound: a group that never fills up still gets its answer, marked as expired.
        const std::weak_ptr<HeldReply> waiting(held);
        QTimer::singleShot(reply.hold->limit, this, [this, waiting] {
            const std::shared_ptr<HeldReply> expired = waiting.lock();
            if (!expired || !held_.removeOne(expired)) {
                return;
            }
            ++expiredHolds_;
            answer(expired->responder, expired->reply, expired->socket);
        });
    } else {
        answer(responder, reply, socket);
    }
    // Runs after every request, so a request that completes a group releases all earlier held
    // replies of that group.
    releaseHolds();
    return true;
}

// Writes at once, or from a single-shot timer whose context is this server, so a pending write is
// dropped if the server is destroyed first.
void TestServer::answer(const std::shared_ptr<QHttpServerResponder>& responder,
                        const ScriptedReply& reply, QTcpSocket* socket) {
    // The server deletes the socket when the client goes away; a late answer is then dropped.
    const QPointer<QTcpSocket> socketAlive(socket);
    const auto write = [this, responder, reply, socketAlive] {
        // Also skips sockets that still exist but are already closed, e.g. after becomeUnreachable
        // aborted them.
        if (!socketAlive || !socketAlive->isOpen()) {
            return;
        }
        if (reply.streamedBytes) {
            stream(responder, reply, socketAlive);
        } else {
            writeReply(*responder, reply);
        }
    };
    // A zero or negative delay writes synchronously, inside handleRequest.
    if (reply.delay.count() <= 0) {
        write();
        return;
    }
    QTimer::singleShot(reply.delay, this, write);
}

// Sends the headers once, then feeds the body in pieces from the socket's signals, so memory stays
// bounded whatever the streamed size.
void TestServer::stream(const std::shared_ptr<QHttpServerResponder>& responder,
                        const ScriptedReply& reply, QTcpSocket* socket) {
    // Never more than this much waiting in the socket: the body is made as it is taken.
    constexpr qint64 queued = 1024 * 1024;
    const qint64 total = *reply.streamedBytes;
    responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder->writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers) {
        responder->writeHeader(name, value);
    }
    if (reply.announceLength) {
        responder->writeHeader("Content-Length", QByteArray::number(total));
    } else {
        responder->writeHeader("Connection", "close");
    }
    // Ends the headers.
    responder->writeBody("", 0);
    ++activeStreams_;
    const QPointer<QTcpSocket> alive(socket);
    // A body longer than total is cut to its first total bytes.
    const QByteArray start = reply.body.left(total);
    const QByteArray piece(64 * 1024, reply.filler);
    // left and ended are shared because copies of fill sit in several connections and must see the
    // same counters.
    auto left = std::make_shared<qint64>(total);
    auto ended = std::make_shared<bool>(false);
    // Runs its bookkeeping at most once per stream, whichever of completion, disconnect or socket
    // destruction comes first; cut means bytes were still left.
    const auto end = [this, ended](bool cut) {
        if (*ended) {
            return;
        }
        *ended = true;
        --activeStreams_;
        if (cut) {
            ++cutStreams_;
        }
    };
    const auto fill = [this, responder, alive, start, piece, total, left, ended, end,
                       announce = reply.announceLength] {
        if (*ended) {
            return;
        }
        // A disconnected or deleted socket ends the stream, counted as cut only if part of the
        // body was unsent.
        if (!alive || alive->state() != QAbstractSocket::ConnectedState) {
            end(*left > 0);
            return;
        }
        // Tops up while less than 1 MiB is waiting. With 300 KiB waiting, pieces go out until the
        // queue reaches 1 MiB or more, so the last piece can overshoot by less than 64 KiB.
        while (*left > 0 && waiting(alive) < queued) {
            const qint64 sent = total - *left;
            // Bytes come from start until sent passes its size, then from filler pieces at offset
            // 0. Example: with total 100 KiB and a 10-byte start, 10 bytes are written, then
            // 65536, then 36854.
            const QByteArray& from = sent < start.size() ? start : piece;
            const qint64 offset = sent < start.size() ? sent : 0;
            const qint64 size = std::min<qint64>(*left, from.size() - offset);
            responder->writeBody(from.constData() + offset, size);
            *left -= size;
            streamedOut_ += size;
        }
        if (*left == 0) {
            end(false);
            // Without a Content-Length, closing the connection is what tells the client the body
            // is complete.
            if (!announce) {
                alive->disconnectFromHost();
            }
        }
    };
    // This server is the context of each connection, so they go away when the server is destroyed.
    connect(socket, &QIODevice::bytesWritten, this, fill);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        connect(tls, &QSslSocket::encryptedBytesWritten, this, fill);
    }
    connect(socket, &QAbstractSocket::disconnected, this, fill);
    // A socket destroyed before its disconnected signal reaches fill still decrements
    // activeStreams_.
    connect(socket, &QObject::destroyed, this, [left, end] { end(*left > 0); });
    // The first call fills the queue right away; later calls come from the signals.
    fill();
}

void TestServer::arrive(const QString& group) {
    ++arrivals_[group];
    releaseHolds();
}

// Ready replies are collected and removed from held_ before any is answered, so their expiry
// timers find them gone.
void TestServer::releaseHolds() {
    const auto ready = [this](const std::shared_ptr<HeldReply>& held) {
        return arrivals_.value(held->reply.group) >= held->reply.hold->count;
    };
    QList<std::shared_ptr<HeldReply>> released;
    for (const auto& held : std::as_const(held_)) {
        if (ready(held)) {
            released.append(held);
        }
    }
    held_.removeIf(ready);
    for (const auto& held : std::as_const(released)) {
        answer(held->responder, held->reply, held->socket);
    }
}

void TestServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    writeReply(responder, ScriptedReply::json(404, QByteArrayLiteral("{}")));
}

// Returns 0 when no port could be bound. Something else may take the port after it is closed.
quint16 reserveClosedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Example: "multipart/form-data; boundary=\"xyz\"" gives boundary xyz and delimiter --xyz. Each
// part runs from after a delimiter to the next CRLF plus delimiter. Its headers end at the first
// blank line, and the rest is the value.
QList<FormPart> parseMultipartForm(const QByteArray& contentType, const QByteArray& body) {
    QList<FormPart> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0) {
        return parts;
    }
    // The offset 9 skips "boundary="; anything after a following ';' is dropped.
    QByteArray boundary = contentType.mid(at + 9).split(';').constFirst().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2) {
        boundary = boundary.mid(1, boundary.size() - 2);
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        // Parts after the closing delimiter are ignored.
        if (body.mid(position, 2) == "--") {
            break; // the closing delimiter
        }
        const qsizetype next = body.indexOf("\r\n" + delimiter, position);
        // A part with no delimiter after it is dropped rather than read to the end of the body.
        if (next < 0) {
            break;
        }
        QByteArray segment = body.mid(position, next - position);
        if (segment.startsWith("\r\n")) {
            segment.remove(0, 2);
        }
        const qsizetype split = segment.indexOf("\r\n\r\n");
        FormPart part;
        const QByteArray head = split >= 0 ? segment.left(split) : segment;
        // A part without a blank line gets an empty value, and all of its text is read as headers.
        part.value = split >= 0 ? segment.mid(split + 4) : QByteArray();
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            // Lines without a colon, or starting with one, are skipped.
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = trimmed.left(colon).trimmed();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                // Only a quoted name= is read; an unquoted name leaves part.name empty.
                const qsizetype nameAt = value.indexOf("name=\"");
                if (nameAt >= 0) {
                    const qsizetype end = value.indexOf('"', nameAt + 6);
                    part.name = value.mid(nameAt + 6, end - nameAt - 6);
                }
            }
        }
        parts.append(part);
        // Steps past the CRLF so the next search finds the delimiter itself.
        position = next + 2;
    }
    return parts;
}
