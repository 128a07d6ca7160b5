#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray raiseMessage = QByteArrayLiteral("raise\n");
// Nothing longer than the one message is read from a connection.
constexpr qsizetype maximumMessage = 64;
// A running instance writes its process id into the lock file the moment it creates it; a
// lock file that is older than this and has none was never completed.
constexpr qint64 unreadableLockAge = 10;

#ifdef Q_OS_UNIX
// A folder that only this user may enter: a real folder (a link is not followed), owned by
// the user, without any permission for group or others.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The user id of the process at the other end of a local connection, checked by the kernel.
bool peerIsThisUser(qintptr descriptor) {
#if defined(Q_OS_LINUX)
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                        &length) == 0 &&
           credentials.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(static_cast<int>(descriptor), &uid, &gid) == 0 && uid == ::geteuid();
#endif
}
#endif

} // namespace

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) {
        server_->close();
    }
}

QString SingleInstance::defaultDirectory() {
    const QString dataLocation =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataLocation.isEmpty()) {
        return {};
    }
    return dataLocation + u'/' + QStringLiteral(KESTREL_APP_ID);
}

QString SingleInstance::runtimeDirectory() {
#ifdef Q_OS_UNIX
#ifdef Q_OS_MACOS
    // The per-user temporary folder (below /var/folders), which the system makes owner-only.
    const QString given = qEnvironmentVariable("TMPDIR");
#else
    const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
#endif
    if (isPrivateFolder(QDir::cleanPath(given))) {
        return QDir::cleanPath(given);
    }
    // A folder of its own, made owner-only; one that someone else made first (or a link
    // placed there) is not used.
    const QString own =
        QDir::tempPath() + QStringLiteral("/kestrel-") + QString::number(::geteuid());
    if (::mkdir(QFile::encodeName(own).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        return {};
    }
    return isPrivateFolder(own) ? own : QString();
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

QString SingleInstance::serverNameFor(const QString& directory) {
    const QString folder = runtimeDirectory();
    if (folder.isEmpty()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()).toUtf8());
    return folder + QStringLiteral("/kestrel-") +
           QString::fromLatin1(hash.result().toHex().left(32));
}

QString SingleInstance::lockFilePath() const {
    return directory_ + QStringLiteral("/instance.lock");
}

SingleInstance::Role SingleInstance::claim() {
    if (directory_.isEmpty() || !QDir().mkpath(directory_)) {
        role_ = Role::unguarded;
        return role_;
    }
    const QString lockPath = lockFilePath();
    lock_ = std::make_unique<QLockFile>(lockPath);
    // The lock lasts as long as its process, however long that is: only a lock whose process
    // is gone counts as stale (Qt checks the process id recorded in the file).
    lock_->setStaleLockTime(0);
    bool locked = lock_->tryLock(0);
    if (!locked && lock_->error() == QLockFile::LockFailedError &&
        !lock_->getLockInfo(nullptr, nullptr, nullptr) &&
        QFileInfo(lockPath).lastModified().secsTo(QDateTime::currentDateTime()) >
            unreadableLockAge) {
        // A lock file without a process id (cut short by a full disk or a crash while it was
        // written) names no instance; left alone it would block every later start. Qt removes
        // it only when no process holds it.
        lock_->removeStaleLockFile();
        locked = lock_->tryLock(0);
    }
    QString holderHost;
    if (locked) {
        role_ = Role::primary;
        listen();
    } else if (lock_->error() != QLockFile::LockFailedError) {
        role_ = Role::unguarded;
        lockProblem_ = QStringLiteral("File kunci %1 tidak dapat dibuat; Kestrel berjalan tanpa "
                                      "penjaga satu instance.")
                           .arg(lockPath);
    } else if (lock_->getLockInfo(nullptr, &holderHost, nullptr) && !holderHost.isEmpty() &&
               holderHost != QSysInfo::machineHostName()) {
        // Held from another computer sharing this folder: whether that process still runs
        // cannot be told from here, so the lock is neither used nor taken over.
        role_ = Role::blocked;
        lockProblem_ = QStringLiteral("File kunci %1 dipegang Kestrel di komputer lain (%2). "
                                      "Hapus file itu bila Kestrel tidak berjalan di sana.")
                           .arg(lockPath, holderHost);
    } else {
        role_ = Role::secondary;
        lockProblem_ = QStringLiteral("Kestrel sudah berjalan (file kunci %1).").arg(lockPath);
    }
    return role_;
}

void SingleInstance::listen() {
    const QString name = serverNameFor(directory_);
    if (name.isEmpty()) {
        qWarning("Kestrel: tidak ada folder runtime pribadi; jendela tidak dapat dimunculkan "
                 "oleh start berikutnya.");
        return;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left by a killed instance: we hold the lock, so nobody else is using it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            // Still running as the one instance; a later start simply cannot raise the window.
            qWarning("Kestrel: tidak dapat mendengarkan di soket %s: %s", qUtf8Printable(name),
                     qUtf8Printable(server_->errorString()));
            return;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
#ifdef Q_OS_UNIX
        // The folder keeps others out; the kernel's word on the peer makes sure.
        if (!peerIsThisUser(socket->socketDescriptor())) {
            qWarning("Kestrel: sambungan dari pengguna lain ditolak.");
            socket->abort();
            socket->deleteLater();
            continue;
        }
#endif
        const auto readMessage = [this, socket = QPointer<QLocalSocket>(socket)]() {
            if (!socket) {
                return;
            }
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumMessage) {
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(maximumMessage);
            socket->disconnectFromServer();
            if (line == raiseMessage) {
                emit raiseRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        // The message may have arrived together with the connection.
        readMessage();
    }
}

bool SingleInstance::requestRaise(std::chrono::milliseconds timeout) {
    const QString name = serverNameFor(directory_);
    if (name.isEmpty()) {
        return false;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(500)) {
            socket.write(raiseMessage);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return sent;
        }
        // The running instance may have taken the lock and not be listening yet.
        if (elapsed.hasExpired(timeout.count())) {
            return false;
        }
        QThread::msleep(100);
    }
}
