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

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Set in the environment of a child copy of this program, which then claims the instance in
// the named directory, reports its role and its socket on standard output, reports every raise
// request it acts on, and keeps running until killed.
const char* const holdVariable = "KESTREL_TEST_HOLD_INSTANCE";
// With it, the child only asks the instance of the named directory to raise its window.
const char* const raiseVariable = "KESTREL_TEST_RAISE_INSTANCE";
// The user id the child runs as (the test runs as root to use it).
const char* const userVariable = "KESTREL_TEST_INSTANCE_USER";
// A user id other than root's that owns nothing: "nobody".
constexpr uid_t otherUser = 65534;

int runChild(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(userVariable)) {
        const auto uid = static_cast<uid_t>(qEnvironmentVariableIntValue(userVariable));
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            return 3;
        }
    }
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(raiseVariable)) {
        SingleInstance instance(qEnvironmentVariable(raiseVariable));
        return instance.requestRaise() ? 0 : 1;
    }
    SingleInstance instance(qEnvironmentVariable(holdVariable));
    const bool primary = instance.claim() == SingleInstance::Role::primary;
    QTextStream(stdout) << (primary ? "primary" : "not primary") << Qt::endl;
    QTextStream(stdout) << SingleInstance::serverNameFor(qEnvironmentVariable(holdVariable))
                        << Qt::endl;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &application,
                     [] { QTextStream(stdout) << "raised" << Qt::endl; });
    // From here the instance's log lines go to standard output too, in order with the rest.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        QTextStream(stdout) << message << Qt::endl;
    });
    return application.exec();
}

// Runs a copy of this program with `variables` added to the environment.
void startChild(QProcess& child, const QList<QPair<const char*, QString>>& variables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables) {
        environment.insert(QString::fromLatin1(name), value);
    }
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
}

int permissionBits(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    return static_cast<int>(status.st_mode & 07777);
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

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
        startChild(holder, {{holdVariable, root.path()}});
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
        QCOMPARE(QFileInfo(name).path(), SingleInstance::runtimeDirectory());
        QVERIFY2(QRegularExpression(QStringLiteral("^kestrel-[0-9a-f]{32}$"))
                     .match(QFileInfo(name).fileName())
                     .hasMatch(),
                 qPrintable(name));
        QCOMPARE(SingleInstance::serverNameFor(directory + QStringLiteral("/x/..")), name);
        QVERIFY(SingleInstance::serverNameFor(directory + QStringLiteral("-other")) != name);
    }

    // The socket lives in the user's private runtime folder: the one the system gives
    // (XDG_RUNTIME_DIR) when it is a real owner-only folder of the user, else a folder of
    // Kestrel's own below the temporary folder, made owner-only; never a folder others may
    // enter, a link, or one that another user made first.
    void socketLivesInAPrivateRuntimeFolder_data() {
        QTest::addColumn<QString>("given");    // what XDG_RUNTIME_DIR names
        QTest::addColumn<bool>("givenIsUsed"); // else Kestrel's own folder
        QTest::addColumn<bool>("ownTaken");    // Kestrel's own folder was made by another user
        QTest::newRow("private folder") << u"private"_s << true << false;
        QTest::newRow("folder open to others") << u"open"_s << false << false;
        QTest::newRow("link to a private folder") << u"link"_s << false << false;
        QTest::newRow("none") << QString() << false << false;
        QTest::newRow("none, own folder taken by another user") << QString() << false << true;
    }
    void socketLivesInAPrivateRuntimeFolder() {
        QFETCH(QString, given);
        QFETCH(bool, givenIsUsed);
        QFETCH(bool, ownTaken);
        QTemporaryDir root;
        const QString temporary = root.filePath(u"tmp"_s);
        const QString runtime = root.filePath(u"runtime"_s);
        QVERIFY(QDir().mkpath(temporary));
        QVERIFY(QDir().mkpath(runtime));
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), given == u"open" ? 0755 : 0700),
                 0);
        QString named = runtime;
        if (given == u"link") {
            named = root.filePath(u"link"_s);
            QVERIFY(QFile::link(runtime, named));
        }
        const QString own = temporary + u"/kestrel-"_s + QString::number(::geteuid());
        if (ownTaken) {
            if (::geteuid() != 0) {
                QSKIP("only root can make a folder for another user");
            }
            QVERIFY(QDir().mkpath(own));
            QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0700), 0);
            QCOMPARE(::chown(QFile::encodeName(own).constData(), otherUser, otherUser), 0);
        }
        ScopedVariable tmpdir("TMPDIR", QFile::encodeName(temporary));
        ScopedVariable xdg("XDG_RUNTIME_DIR",
                           given.isEmpty() ? QByteArray() : QFile::encodeName(named));

        const QString folder = SingleInstance::runtimeDirectory();
        if (ownTaken) {
            QCOMPARE(folder, QString());
            QCOMPARE(SingleInstance::serverNameFor(root.path()), QString());
            SingleInstance unreachable(root.filePath(u"data"_s));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"folder runtime"_s));
            QCOMPARE(unreachable.claim(), SingleInstance::Role::primary);
            return;
        }
        QCOMPARE(folder, givenIsUsed ? runtime : own);
        QCOMPARE(permissionBits(folder), 0700);

        const QString data = root.filePath(u"data"_s);
        SingleInstance first(data);
        QCOMPARE(first.claim(), SingleInstance::Role::primary);
        const QString socket = SingleInstance::serverNameFor(data);
        QCOMPARE(QFileInfo(socket).path(), folder);
        QVERIFY(QFileInfo(socket).exists());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(data);
        QCOMPARE(second.claim(), SingleInstance::Role::secondary);
        QVERIFY(second.requestRaise());
        QTRY_COMPARE(raised.count(), 1);
    }

    // The running instance acts only on its own user's requests: a raise from another user
    // (root here, who may reach any socket) is dropped, one from the same user is answered.
    void raiseFromAnotherUserIsRefused() {
        if (::geteuid() != 0) {
            QSKIP("needs root to run the instance as another user");
        }
        QTemporaryDir root;
        const QString runtime = root.filePath(u"runtime"_s);
        const QString data = root.filePath(u"data"_s);
        for (const QString& folder : {runtime, data}) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), otherUser, otherUser), 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
        const QString user = QString::number(otherUser);
        QProcess holder;
        startChild(holder,
                   {{holdVariable, data}, {userVariable, user}, {"XDG_RUNTIME_DIR", runtime}});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
        QCOMPARE(holder.readLine(), QByteArray("primary\n"));
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
        const QString socketPath = QString::fromLocal8Bit(holder.readLine().trimmed());
        QCOMPARE(QFileInfo(socketPath).path(), runtime);

        QLocalSocket stranger;
        stranger.connectToServer(socketPath);
        QVERIFY(stranger.waitForConnected(2000));
        // The instance may close the connection before the line has gone out: it does not
        // read from another user at all.
        stranger.write("raise\n");
        stranger.waitForBytesWritten(2000);
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
        const QByteArray refusal = holder.readLine();
        QVERIFY2(refusal.contains("pengguna lain ditolak"), refusal.constData());

        // The same request from the instance's own user is answered.
        QProcess sameUser;
        startChild(sameUser,
                   {{raiseVariable, data}, {userVariable, user}, {"XDG_RUNTIME_DIR", runtime}});
        QVERIFY(sameUser.waitForFinished(20000));
        QCOMPARE(sameUser.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
        QCOMPARE(holder.readLine(), QByteArray("raised\n"));

        holder.kill();
        holder.waitForFinished();
    }

    // A lock this computer cannot take over is named in a message, not passed over in
    // silence: one held from another computer blocks the start, one that cannot be made at
    // all lets the program run without the guard.
    void lockThatCannotBeTakenOverIsNamed() {
        QTemporaryDir root;
        const QString lock = root.filePath(u"instance.lock"_s);
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("4242\nkestrel\nkomputer-lain-di-kantor\n");
        file.close();
        SingleInstance elsewhere(root.path());
        QCOMPARE(elsewhere.claim(), SingleInstance::Role::blocked);
        QVERIFY2(elsewhere.lockProblem().contains(lock), qPrintable(elsewhere.lockProblem()));
        QVERIFY(elsewhere.lockProblem().contains(u"komputer-lain-di-kantor"_s));
        QVERIFY(QFileInfo::exists(lock));

        // A folder where no file can be made: a read-only one, or for root (who may write
        // anywhere on disk) the kernel's /proc.
        QTemporaryDir other;
        QString sealed = other.path();
        if (::geteuid() == 0) {
            sealed = u"/proc"_s;
        } else {
            QCOMPARE(::chmod(QFile::encodeName(sealed).constData(), 0500), 0);
        }
        SingleInstance unguarded(sealed);
        QCOMPARE(unguarded.claim(), SingleInstance::Role::unguarded);
        QVERIFY2(unguarded.lockProblem().contains(sealed + u"/instance.lock"_s),
                 qPrintable(unguarded.lockProblem()));

        SingleInstance free(root.filePath(u"free"_s));
        QCOMPARE(free.claim(), SingleInstance::Role::primary);
        QCOMPARE(free.lockProblem(), QString());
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
    if (qEnvironmentVariableIsSet(holdVariable) || qEnvironmentVariableIsSet(raiseVariable)) {
        return runChild(argc, argv);
    }
    QCoreApplication application(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
