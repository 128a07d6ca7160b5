#include "platform/single_instance.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Set in the environment of a child copy of this program, which then claims the instance in
// the named directory, reports its role on standard output and keeps running until killed.
const char* const holdVariable = "KESTREL_TEST_HOLD_INSTANCE";

int holdInstance(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    SingleInstance instance(qEnvironmentVariable(holdVariable));
    const bool primary = instance.claim() == SingleInstance::Role::primary;
    QTextStream(stdout) << (primary ? "primary" : "not primary") << Qt::endl;
    return application.exec();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceIsRefusedAndRaisesTheFirst() {
        QTemporaryDir root;
        const QString directory = root.filePath(QStringLiteral("data/id.kestrel.desktop"));
        SingleInstance first(directory);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        QVERIFY(QFileInfo::exists(directory + QStringLiteral("/instance.lock")));
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        SingleInstance second(directory);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(second.requestRaise());
        QTRY_COMPARE(raised.count(), 1);

        // A message other than "raise" does nothing.
        QLocalSocket stranger;
        stranger.connectToServer(SingleInstance::serverNameFor(directory));
        QVERIFY(stranger.waitForConnected(2000));
        stranger.write("quit\n");
        QVERIFY(stranger.waitForBytesWritten(2000));
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.count(), 1);
    }

    void lockIsFreeAgainAfterTheInstanceEnds() {
        QTemporaryDir root;
        {
            SingleInstance first(root.path());
            QCOMPARE(first.claim(), SingleInstance::Role::primary);
        }
        SingleInstance next(root.path());
        QCOMPARE(next.claim(), SingleInstance::Role::primary);
    }

    void lockOfAKilledProcessIsTakenOver() {
        QTemporaryDir root;
        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(holdVariable), root.path());
        holder.setProcessEnvironment(environment);
        holder.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
        QCOMPARE(holder.readLine(), QByteArray("primary\n"));

        // While the holder runs, its lock stands.
        {
            SingleInstance refused(root.path());
            QCOMPARE(refused.claim(), SingleInstance::Role::secondary);
        }

        // Killed, it leaves its lock file and its socket behind.
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("instance.lock"))));

        SingleInstance successor(root.path());
        QCOMPARE(successor.claim(), SingleInstance::Role::primary);
        // And it answers on the socket name the killed process had.
        QSignalSpy raised(&successor, &SingleInstance::raiseRequested);
        SingleInstance second(root.path());
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(second.requestRaise());
        QTRY_COMPARE(raised.count(), 1);
    }

    void unfinishedLockFileIsTakenOver() {
        QTemporaryDir root;
        const QString lock = root.filePath(QStringLiteral("instance.lock"));
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly)); // empty: its writer never got to the process id
        file.close();
        // While it may still be being written, it stands.
        {
            SingleInstance early(root.path());
            QCOMPARE(early.claim(), SingleInstance::Role::secondary);
        }
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
        file.close();
        SingleInstance successor(root.path());
        QCOMPARE(successor.claim(), SingleInstance::Role::primary);
    }

    void withoutADirectoryItRunsUnguarded() {
        QTemporaryDir root;
        QFile plainFile(root.filePath(QStringLiteral("file")));
        QVERIFY(plainFile.open(QIODevice::WriteOnly));
        plainFile.close();
        SingleInstance below(root.filePath(QStringLiteral("file/id.kestrel.desktop")));
        QCOMPARE(below.claim(), SingleInstance::Role::unguarded);
        SingleInstance none{QString()};
        QCOMPARE(none.claim(), SingleInstance::Role::unguarded);
    }

    void socketNameIsAHashOfTheDirectory_data() {
        QTest::addColumn<QString>("directory");
        QTest::newRow("plain") << QStringLiteral("/home/sari/.local/share/id.kestrel.desktop");
        QTest::newRow("separators and dots") << QStringLiteral("/tmp/../etc/x/../../passwd");
        QTest::newRow("spaces and quotes") << QStringLiteral("/data/a b\"c';rm -rf ~\n");
        QTest::newRow("relative") << QStringLiteral("relative/dir");
    }
    void socketNameIsAHashOfTheDirectory() {
        QFETCH(QString, directory);
        const QString name = SingleInstance::serverNameFor(directory);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^kestrel-[0-9a-f]{32}$")).match(name).hasMatch(),
            qPrintable(name));
        QCOMPARE(SingleInstance::serverNameFor(directory + QStringLiteral("/x/..")), name);
        QVERIFY(SingleInstance::serverNameFor(directory + QStringLiteral("-other")) != name);
    }

    // The program itself: a second start exits with status 0 while the first keeps running.
    void programRunsOnce() {
        const QString program = binaryDir() + QStringLiteral("/host/kestrel");
        if (!QFileInfo(program).isExecutable()) {
            QSKIP("the program is not built");
        }
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        // Nothing listens there: the program shows its login screen and waits.
        environment.insert(QStringLiteral("KESTREL_HOST"), QStringLiteral("127.0.0.1:9"));

        QProcess first;
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        const QString lock = home.filePath(QStringLiteral("data/id.kestrel.desktop/instance.lock"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 30000);

        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(program, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished();
        }
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(holdVariable)) {
        return holdInstance(argc, argv);
    }
    QCoreApplication application(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
