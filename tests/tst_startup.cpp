#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A first start, with nothing stored, up to the first frame of the sign-in screen: the program
// loads and starts only what that screen needs. The export, print and notification module and
// its libraries (libxlsxwriter, Qt Print Support) wait for their first use, nothing speaks to
// the session bus (Qt's GUI library brings the D-Bus libraries along, but no connection is
// made: the bus the program is given hears from nobody), and no network transfer has begun
// (its thread is started by the first one). A probe preloaded into the program
// (startup/startup_probe.cpp) lists what is loaded and running at that frame.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void signInScreenLoadsOnlyWhatItNeeds() {
        if (QByteArray(KESTREL_STARTUP_PROBE).isEmpty()) {
            QSKIP("The probe is preloaded on Linux only.");
        }
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTREL_STARTUP_PROBE));
        environment.insert(QStringLiteral("KESTREL_PROBE_CLASS"), QStringLiteral("MacosLogin"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        QLocalServer bus;
        QVERIFY(bus.listen(home.filePath(QStringLiteral("bus"))));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + bus.fullServerName());
        // Under the sanitizers the probe comes before their runtime, which is then still found.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        environment.remove(QStringLiteral("KESTREL_HOST"));
        environment.remove(QStringLiteral("KESTREL_CA_FILE"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KESTREL_PROGRAM), QStringList());
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);

        QStringList libraries;
        QStringList threads;
        for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
            if (line.startsWith("library ")) {
                libraries << QString::fromUtf8(line.mid(8));
            } else if (line.startsWith("thread ")) {
                threads << QString::fromUtf8(line.mid(7));
            }
        }
        QVERIFY2(libraries.size() > 5, program.readAllStandardError().constData());
        // The application library itself is loaded: the probe saw what the program loads.
        QVERIFY(libraries.filter(QStringLiteral("/libApp.so")).size() == 1);
        for (const char* notYet : {"libKestrelOutput", "libxlsxwriter", "libQt6PrintSupport"}) {
            QVERIFY2(libraries.filter(QString::fromLatin1(notYet)).isEmpty(), notYet);
        }
        QVERIFY(!bus.waitForNewConnection(0));
        QVERIFY2(!threads.contains(QStringLiteral("Kestrel network")),
                 qPrintable(threads.join(u", ")));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
