// The API client and the image loader follow the system's proxy settings: HTTPS goes through
// a CONNECT tunnel with TLS still verified end to end, and connections to the local machine
// stay direct. Run against a tunnelling proxy and TLS test servers on 127.0.0.1; the proxy
// gives the servers a name of their own, since Qt never proxies loopback addresses.

#include "macos/components/image_loader.h"
#include "services/http_client.h"
#include "services/server_settings.h"
#include "support/connect_proxy.h"
#include "support/task_outcome.h"
#include "support/test_server.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A name that is not the local machine's, so requests to it go through the proxy, which
// routes it to 127.0.0.1. ".test" is reserved: it never resolves anywhere else.
const QString proxiedName = QStringLiteral("api.kestrel.test");

const QStringList proxyVariables = {QStringLiteral("https_proxy"), QStringLiteral("HTTPS_PROXY"),
                                    QStringLiteral("http_proxy"),  QStringLiteral("HTTP_PROXY"),
                                    QStringLiteral("all_proxy"),   QStringLiteral("ALL_PROXY"),
                                    QStringLiteral("no_proxy"),    QStringLiteral("NO_PROXY")};

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed EC P-256 certificate for `name`, made by the openssl command.
Identity identityFor(const QString& name) {
    QTemporaryDir directory;
    const QString keyPath = directory.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = directory.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:") + name, QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certificatePath});
    Identity identity;
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        return identity;
    }
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
        identity.certificate = QSslCertificate(certificateFile.readAll(), QSsl::Pem);
        identity.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    }
    return identity;
}

HttpClientOptions optionsFor(const QString& host, const QList<QSslCertificate>& trusted) {
    ServerSettings settings;
    settings.host = host;
    HttpClientOptions options;
    options.baseUrl = settings.baseUrl();
    options.timeouts.connect = 10s;
    options.timeouts.receive = 10s;
    options.extraCaCertificates = trusted;
    return options;
}

QByteArray pngBytes() {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestProxy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void apiRequestGoesThroughTunnel_data();
    void apiRequestGoesThroughTunnel();
    void tlsIsVerifiedThroughTunnel_data();
    void tlsIsVerifiedThroughTunnel();
    void localMachineStaysDirect_data();
    void localMachineStaysDirect();
    void noProxyNamesStayDirect();
    void imageLoaderGoesThroughTunnel();

private:
    void setProxy(const QString& variable);
    TaskOutcome<HttpReply> ping(const QString& host, const QList<QSslCertificate>& trusted);

    ConnectProxy proxy;
    // Presents a certificate for `proxiedName`.
    TestServer named;
    quint16 namedPort = 0;
    Identity namedIdentity;
    // The usual test server: a certificate for 127.0.0.1 and localhost.
    TestServer loopback;
};

void TestProxy::initTestCase() {
    namedIdentity = identityFor(proxiedName);
    QVERIFY(!namedIdentity.certificate.isNull() && !namedIdentity.key.isNull());
    named.sslSetup(namedIdentity.certificate, namedIdentity.key);
    namedPort = named.listen(QHostAddress::LocalHost, 0);
    QVERIFY(namedPort != 0);
    QVERIFY(loopback.start());
    QVERIFY(proxy.start());
    proxy.route(proxiedName, QHostAddress::LocalHost);

    const ScriptedReply pong = ScriptedReply::json(200, QByteArrayLiteral(R"({"ok":true})"));
    named.on("GET", TestServer::apiPath(QStringLiteral("ping/")), pong);
    loopback.on("GET", TestServer::apiPath(QStringLiteral("ping/")), pong);
    named.on("GET", QStringLiteral("/media/photo.png"),
             ScriptedReply::text(200, pngBytes(), QByteArrayLiteral("image/png")));
}

void TestProxy::init() {
    for (const QString& variable : proxyVariables) {
        qunsetenv(variable.toLatin1().constData());
    }
    proxy.reset();
    named.clearRequests();
    loopback.clearRequests();
}

void TestProxy::cleanupTestCase() {
    init();
}

void TestProxy::setProxy(const QString& variable) {
    qputenv(variable.toLatin1().constData(), proxy.url().toLatin1());
}

TaskOutcome<HttpReply> TestProxy::ping(const QString& host, const QList<QSslCertificate>& trusted) {
    HttpClient client(optionsFor(host, trusted));
    return waitOutcome(client.get(QStringLiteral("ping/")));
}

void TestProxy::apiRequestGoesThroughTunnel_data() {
    QTest::addColumn<QString>("variable");
    QTest::newRow("https_proxy") << QStringLiteral("https_proxy");
    QTest::newRow("HTTPS_PROXY") << QStringLiteral("HTTPS_PROXY");
    // Without a proxy of its own, HTTPS takes the one named for HTTP.
    QTest::newRow("http_proxy") << QStringLiteral("http_proxy");
}

void TestProxy::apiRequestGoesThroughTunnel() {
    QFETCH(QString, variable);
    setProxy(variable);
    const QString host = proxiedName + QStringLiteral(":%1").arg(namedPort);

    const TaskOutcome<HttpReply> outcome = ping(host, {namedIdentity.certificate});

    QVERIFY2(outcome.value.has_value(),
             qPrintable(outcome.failure ? outcome.failure->message() : QString()));
    QCOMPARE(outcome.value->statusCode, 200);
    QCOMPARE(proxy.tunnelCount(), 1);
    // The proxy was asked for the server by its name: the client resolves nothing itself, and
    // TLS inside the tunnel is checked against that name.
    QCOMPARE(proxy.targets(), QStringList{host});
    QCOMPARE(named.requests().size(), 1);
    QCOMPARE(named.requests().first().header("Host"), host.toLatin1());
}

void TestProxy::tlsIsVerifiedThroughTunnel_data() {
    QTest::addColumn<bool>("namedServer");
    QTest::addColumn<bool>("trustCertificate");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("trusted certificate for the name") << true << true << true;
    QTest::newRow("certificate not trusted") << true << false << false;
    // The loopback server's certificate is trusted but names 127.0.0.1 and localhost only.
    QTest::newRow("trusted certificate for another name") << false << true << false;
}

void TestProxy::tlsIsVerifiedThroughTunnel() {
    QFETCH(bool, namedServer);
    QFETCH(bool, trustCertificate);
    QFETCH(bool, succeeds);
    setProxy(QStringLiteral("https_proxy"));
    TestServer& server = namedServer ? named : loopback;
    const quint16 port = namedServer ? namedPort : loopback.port();
    QList<QSslCertificate> trusted;
    if (trustCertificate) {
        trusted = {namedServer ? namedIdentity.certificate : TestServer::certificate()};
    }

    const TaskOutcome<HttpReply> outcome =
        ping(proxiedName + QStringLiteral(":%1").arg(port), trusted);

    QCOMPARE(proxy.tunnelCount(), 1);
    QCOMPARE(outcome.value.has_value(), succeeds);
    QCOMPARE(server.requests().size(), succeeds ? 1 : 0);
    if (!succeeds) {
        QVERIFY(outcome.failure.has_value());
        QCOMPARE(outcome.failure->kind(), HttpFailureKind::connectionError);
    }
}

void TestProxy::localMachineStaysDirect_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1");
    QTest::newRow("localhost") << QStringLiteral("localhost");
}

void TestProxy::localMachineStaysDirect() {
    QFETCH(QString, name);
    setProxy(QStringLiteral("https_proxy"));
    setProxy(QStringLiteral("HTTPS_PROXY"));

    const TaskOutcome<HttpReply> outcome =
        ping(name + QStringLiteral(":%1").arg(loopback.port()), {TestServer::certificate()});

    QVERIFY(outcome.value.has_value());
    QCOMPARE(loopback.requests().size(), 1);
    QCOMPARE(proxy.tunnelCount(), 0);
    QVERIFY(proxy.targets().isEmpty());
}

void TestProxy::noProxyNamesStayDirect() {
    // A name listed in no_proxy is not sent to the proxy. It does not resolve either, so the
    // request fails, without a tunnel.
    setProxy(QStringLiteral("https_proxy"));
    qputenv("no_proxy", "example.org,.kestrel.test");

    const TaskOutcome<HttpReply> outcome =
        ping(proxiedName + QStringLiteral(":%1").arg(namedPort), {namedIdentity.certificate});

    QVERIFY(outcome.failure.has_value());
    QVERIFY(proxy.targets().isEmpty());
    QCOMPARE(named.requests().size(), 0);
}

void TestProxy::imageLoaderGoesThroughTunnel() {
    setProxy(QStringLiteral("https_proxy"));
    ImageLoader loader;
    loader.setExtraCaCertificates({namedIdentity.certificate});
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(proxiedName);
    url.setPort(namedPort);
    url.setPath(QStringLiteral("/media/photo.png"));

    QImage image;
    QString error;
    bool done = false;
    loader.load(url, this, [&](const QImage& loaded, const QString& failure) {
        image = loaded;
        error = failure;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);

    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), QSize(3, 2));
    QCOMPARE(proxy.tunnelCount(), 1);
    QCOMPARE(named.requestsTo(QStringLiteral("/media/photo.png")).size(), 1);
}

int main(int argc, char** argv) {
    // Start as under a Qt built without the system proxy default, so that what is tested is
    // the application library switching it on when the application object is made.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QApplication application(argc, argv);
    TestProxy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_proxy.moc"
