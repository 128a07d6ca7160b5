/*
 * Tests that ServerSettings::fromSources builds the API base URL from a host picked among
 * command-line arguments, the KESTREL_HOST environment variable and a stored server/host value,
 * throws InvalidArgumentError for host strings with a user part, path, query or non-numeric port,
 * and loads extra CA certificates from a file named by KESTREL_CA_FILE or --ca-file. Each test
 * makes its QSettings file inside a fresh QTemporaryDir, so every row starts from an empty store.
 */
#include "services/errors.h"
#include "services/server_settings.h"
#include "support/test_server.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The host decides where the bearer token goes, so what reaches the base URL is checked.
class TestServerSettings : public QObject {
    Q_OBJECT
private slots:
    void picksTheHost_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environmentHost");
        QTest::addColumn<QString>("storedHost");
        QTest::addColumn<QString>("baseUrl");
        const QString program = QStringLiteral("kestrel");
        // With no argument, environment or stored host, the default host is localhost, and every
        // row expects the same https scheme and /_/mng/api/v1/ path after the host.
        QTest::newRow("default") << QStringList{program} << QString() << QString()
                                 << QStringLiteral("https://localhost/_/mng/api/v1/");
        QTest::newRow("stored") << QStringList{program} << QString()
                                << QStringLiteral("api.example.id")
                                << QStringLiteral("https://api.example.id/_/mng/api/v1/");
        QTest::newRow("environment over stored")
            << QStringList{program} << QStringLiteral("env.example.id:8443")
            << QStringLiteral("api.example.id")
            << QStringLiteral("https://env.example.id:8443/_/mng/api/v1/");
        // The stored host is empty in this row, so it only shows that --host beats KESTREL_HOST.
        QTest::newRow("argument over environment")
            << QStringList{program, QStringLiteral("--host"), QStringLiteral("127.0.0.1:9000")}
            << QStringLiteral("env.example.id") << QString()
            << QStringLiteral("https://127.0.0.1:9000/_/mng/api/v1/");
        // The --host=value form is accepted, and a bracketed IPv6 literal with a port reaches the
        // URL unchanged.
        QTest::newRow("argument with equals sign")
            << QStringList{program, QStringLiteral("--host=[::1]:9000")} << QString() << QString()
            << QStringLiteral("https://[::1]:9000/_/mng/api/v1/");
    }
    void picksTheHost() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environmentHost);
        QFETCH(QString, storedHost);
        QFETCH(QString, baseUrl);
        // The settings file is new for each row, so server/host exists only where storedHost is
        // given.
        QTemporaryDir directory;
        QSettings stored(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        if (!storedHost.isEmpty()) {
            stored.setValue(QStringLiteral("server/host"), storedHost);
        }
        // A default-constructed QProcessEnvironment is empty, so the environment of the process
        // running the test cannot change the host.
        QProcessEnvironment environment;
        if (!environmentHost.isEmpty()) {
            environment.insert(QStringLiteral("KESTREL_HOST"), environmentHost);
        }
        const ServerSettings settings = ServerSettings::fromSources(arguments, environment, stored);
        QCOMPARE(settings.baseUrl().toString(), baseUrl);
        // None of these rows names a CA file, so no extra certificates are loaded.
        QVERIFY(settings.extraCaCertificates.isEmpty());
    }

    // A host that would move the requests elsewhere (user part, path, query) is refused.
    void refusesHostsThatAreNotHosts_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("user part") << QStringLiteral("evil@api.example.id");
        QTest::newRow("path") << QStringLiteral("api.example.id/other");
        QTest::newRow("query") << QStringLiteral("api.example.id?x=1");
        QTest::newRow("bad port") << QStringLiteral("api.example.id:port");
    }
    void refusesHostsThatAreNotHosts() {
        QFETCH(QString, host);
        QTemporaryDir directory;
        QSettings stored(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        const QStringList arguments = {QStringLiteral("kestrel"), QStringLiteral("--host"), host};
        // The empty braces pass an empty environment, so --host is the only host source here.
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError,
                                 ServerSettings::fromSources(arguments, {}, stored));
    }

    void readsTheExtraCertificate() {
        QTemporaryDir directory;
        QSettings stored(directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        const QString pem = directory.filePath(QStringLiteral("ca.pem"));
        QFile file(pem);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestServer::certificate().toPem());
        file.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("KESTREL_CA_FILE"), pem);
        const ServerSettings settings =
            ServerSettings::fromSources({QStringLiteral("kestrel")}, environment, stored);
        QCOMPARE(settings.extraCaCertificates, QList<QSslCertificate>{TestServer::certificate()});

        const QString missing = directory.filePath(QStringLiteral("missing.pem"));
        // The environment still names the readable PEM file, so this error must come from the
        // argument's path.
        const QStringList withMissing = {QStringLiteral("kestrel"), QStringLiteral("--ca-file"),
                                         missing};
        try {
            ServerSettings::fromSources(withMissing, environment, stored);
            QFAIL("an unreadable CA file was accepted");
        } catch (const FileSystemError& error) {
            // The error has to carry the missing path both as path() and inside its message.
            QCOMPARE(error.path(), missing);
            QVERIFY(error.message().contains(missing));
        }

        const QString garbage = directory.filePath(QStringLiteral("garbage.pem"));
        QFile garbageFile(garbage);
        QVERIFY(garbageFile.open(QIODevice::WriteOnly));
        // This file exists and is readable but holds no PEM data, so it fails with FormatError
        // rather than FileSystemError.
        garbageFile.write("not a certificate");
        garbageFile.close();
        const QStringList withGarbage = {QStringLiteral("kestrel"),
                                         QStringLiteral("--ca-file=") + garbage};
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 ServerSettings::fromSources(withGarbage, environment, stored));
    }
};

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_server_settings.moc"
