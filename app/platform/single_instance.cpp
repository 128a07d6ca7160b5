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
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray raiseMessage = QByteArrayLiteral("raise\n");
// Nothing longer than the one message is read from a connection.
constexpr qsizetype maximumMessage = 64;
// A running instance writes its process id into the lock file the moment it creates it; a
// lock file that is older than this and has none was never completed.
constexpr qint64 unreadableLockAge = 10;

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

QString SingleInstance::serverNameFor(const QString& directory) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
#ifdef Q_OS_UNIX
    // Socket names live in a directory that all users share: the user is part of the name.
    hash.addData(QByteArray::number(static_cast<qulonglong>(::getuid())));
    hash.addData(QByteArrayView("\n"));
#endif
    hash.addData(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()).toUtf8());
    return QStringLiteral("kestrel-") + QString::fromLatin1(hash.result().toHex().left(32));
}

SingleInstance::Role SingleInstance::claim() {
    if (directory_.isEmpty() || !QDir().mkpath(directory_)) {
        role_ = Role::unguarded;
        return role_;
    }
    const QString lockPath = directory_ + QStringLiteral("/instance.lock");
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
    if (locked) {
        role_ = Role::primary;
        listen();
    } else if (lock_->error() == QLockFile::LockFailedError) {
        role_ = Role::secondary;
    } else {
        role_ = Role::unguarded;
    }
    return role_;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverNameFor(directory_);
    if (!server_->listen(name)) {
        // A socket left by a killed instance: we hold the lock, so nobody else is using it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            // Still running as the one instance; a later start simply cannot raise the window.
            return;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
