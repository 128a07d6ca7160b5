#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// An HTTP proxy on 127.0.0.1 that only tunnels, as the proxies of offices do for HTTPS: it
// answers "CONNECT host:port" by connecting to the host and then pipes the bytes both ways
// without reading them, so TLS runs end to end between the client and the server. Names are
// looked up in the proxy's own table (a test gives a name to a loopback server); a name that
// is not in it, or any other method, is refused, so nothing ever leaves the machine.
class ConnectProxy : public QObject {
    Q_OBJECT
public:
    explicit ConnectProxy(QObject* parent = nullptr);

    // Listens on 127.0.0.1 on a free port; false when no port could be bound.
    bool start();
    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>", the form the proxy environment variables take.
    QString url() const;

    // A CONNECT to `host` goes to `address` (on the port the client asked for).
    void route(const QString& host, const QHostAddress& address);

    // The tunnels opened so far: CONNECT requests answered with 200.
    int tunnelCount() const { return tunnels_; }
    // Every CONNECT target as the client named it ("host:port"), in arrival order.
    const QStringList& targets() const { return targets_; }
    void reset();

private:
    void accept(QTcpSocket* client);
    void open(QTcpSocket* client, const QByteArray& head, const QByteArray& rest);

    QTcpServer server_;
    QHash<QString, QHostAddress> routes_;
    int tunnels_ = 0;
    QStringList targets_;
};
