#include "support/connect_proxy.h"

#include <QPointer>
#include <QTcpSocket>

#include <memory>

namespace {

// The request head of a CONNECT is a few hundred bytes; anything longer is not a client of ours.
constexpr qsizetype maxHeadBytes = 16 * 1024;

void refuse(QTcpSocket* client, const QByteArray& status) {
    client->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    client->disconnectFromHost();
}

// Splits "host:port" or "[v6]:port"; false when there is no usable port.
bool splitTarget(const QByteArray& target, QString& host, quint16& port) {
    const qsizetype colon = target.lastIndexOf(':');
    if (colon <= 0) {
        return false;
    }
    bool ok = false;
    const uint number = target.mid(colon + 1).toUInt(&ok);
    if (!ok || number == 0 || number > 65535) {
        return false;
    }
    QByteArray name = target.left(colon);
    if (name.startsWith('[') && name.endsWith(']')) {
        name = name.mid(1, name.size() - 2);
    }
    host = QString::fromLatin1(name).toLower();
    port = static_cast<quint16>(number);
    return true;
}

// Copies what arrives on `from` to `to` until either side goes away.
void pipe(QTcpSocket* from, QTcpSocket* to) {
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
}

} // namespace

ConnectProxy::ConnectProxy(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = server_.nextPendingConnection()) {
            accept(client);
        }
    });
}

bool ConnectProxy::start() {
    return server_.listen(QHostAddress::LocalHost, 0);
}

QString ConnectProxy::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ConnectProxy::route(const QString& host, const QHostAddress& address) {
    routes_.insert(host.toLower(), address);
}

void ConnectProxy::reset() {
    tunnels_ = 0;
    targets_.clear();
}

void ConnectProxy::accept(QTcpSocket* client) {
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    // The head is read here; once the tunnel is open this connection is dropped and the pipe
    // takes over.
    auto buffer = std::make_shared<QByteArray>();
    auto reading = std::make_shared<QMetaObject::Connection>();
    *reading = connect(client, &QTcpSocket::readyRead, this, [this, client, buffer, reading] {
        buffer->append(client->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer->size() > maxHeadBytes) {
                disconnect(*reading);
                refuse(client, "431 Request Header Fields Too Large");
            }
            return;
        }
        disconnect(*reading);
        open(client, buffer->left(end), buffer->mid(end + 4));
    });
}

void ConnectProxy::open(QTcpSocket* client, const QByteArray& head, const QByteArray& rest) {
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "CONNECT") {
        refuse(client, "405 Method Not Allowed");
        return;
    }
    targets_.append(QString::fromLatin1(requestLine[1]));
    QString host;
    quint16 port = 0;
    if (!splitTarget(requestLine[1], host, port)) {
        refuse(client, "400 Bad Request");
        return;
    }
    const auto route = routes_.constFind(host);
    if (route == routes_.constEnd()) {
        refuse(client, "502 Bad Gateway");
        return;
    }

    auto* upstream = new QTcpSocket(client);
    QPointer<QTcpSocket> guardedClient(client);
    auto established = std::make_shared<bool>(false);
    connect(upstream, &QTcpSocket::connected, this,
            [this, guardedClient, upstream, rest, established] {
                if (!guardedClient) {
                    return;
                }
                *established = true;
                ++tunnels_;
                guardedClient->write("HTTP/1.1 200 Connection established\r\n\r\n");
                if (!rest.isEmpty()) {
                    upstream->write(rest);
                }
                pipe(guardedClient, upstream);
                pipe(upstream, guardedClient);
                // Bytes that came while the upstream connection was being made.
                if (guardedClient->bytesAvailable() > 0) {
                    upstream->write(guardedClient->readAll());
                }
            });
    // Only a connection that could not be made is answered; once the tunnel is open, a
    // closing server just closes the client's side too (see pipe).
    connect(upstream, &QTcpSocket::errorOccurred, this, [guardedClient, established] {
        if (guardedClient && !*established) {
            refuse(guardedClient, "502 Bad Gateway");
        }
    });
    upstream->connectToHost(route.value(), port);
}
