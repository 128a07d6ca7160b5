#include "services/session_storage_factory_io.h"

#include "services/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QStringDecoder>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char16_t* const restrictFailed = u"Tidak dapat membatasi permission file sesi.";
const char16_t* const writeFailed = u"Tidak dapat menyimpan file sesi.";
const char16_t* const readFailed = u"Tidak dapat membaca file sesi.";
const char16_t* const removeFailed = u"Tidak dapat menghapus file sesi.";

QString text(const char16_t* utf16) {
    return QString::fromUtf16(utf16);
}

// Keys become file names, so they are held to lower-case ASCII letters, digits and "_" over
// the whole text (a trailing line end included).
void requireValidKey(const QString& key) {
    const bool valid = !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
    if (!valid) {
        throw InvalidArgumentError(QStringLiteral("key"), key,
                                   QStringLiteral("Kunci sesi tidak valid."));
    }
}

// Makes a finished rename survive a power loss; file systems that cannot sync a directory
// are left as they are, the rename itself has already happened.
void syncDirectory(const QString& directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void writeAll(int fd, const QByteArray& bytes, const QString& path) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(text(writeFailed), path);
        }
        done += written;
    }
}

} // namespace

// One write or removal of a key that holds the key until it ends; the next one waits for it.
class MacosFileSessionStorage::KeyTurn {
public:
    KeyTurn() { promise_.start(); }
    ~KeyTurn() { promise_.finish(); }
    KeyTurn(const KeyTurn&) = delete;
    KeyTurn& operator=(const KeyTurn&) = delete;
    QFuture<void> future() { return promise_.future(); }

private:
    QPromise<void> promise_;
};

MacosFileSessionStorage::MacosFileSessionStorage(DirectoryProvider directoryProvider)
    : directoryProvider(std::move(directoryProvider)) {}

MacosFileSessionStorage::~MacosFileSessionStorage() = default;

QCoro::Task<std::optional<QString>> MacosFileSessionStorage::read(QString key) {
    const QString path = co_await fileFor(key);
    QFile file(path);
    if (!file.exists()) {
        co_return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileSystemError(text(readFailed), path);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw FileSystemError(text(readFailed), path);
    }
    // Stateless: a character cut off at the end of the file is an error too, not left pending
    // in the decoder (which would drop the bytes silently).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    QString value = decoder(bytes);
    if (decoder.hasError()) {
        throw FormatError(QStringLiteral("File sesi bukan teks UTF-8."));
    }
    co_return std::optional<QString>(std::move(value));
}

QCoro::Task<void> MacosFileSessionStorage::write(QString key, QString value) {
    requireValidKey(key);
    const auto turn = co_await awaitTurn(key);
    const QString target = co_await fileFor(key, true);
    writeAtomically(target, value.toUtf8());
}

QCoro::Task<void> MacosFileSessionStorage::remove(QString key) {
    requireValidKey(key);
    const auto turn = co_await awaitTurn(key);
    const QString path = co_await fileFor(key);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        throw FileSystemError(text(removeFailed), path);
    }
}

QCoro::Task<QString> MacosFileSessionStorage::defaultSessionDirectory() {
    const QString dataLocation =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataLocation.isEmpty()) {
        throw FileSystemError(text(writeFailed), dataLocation);
    }
    const QString supportDirectory = dataLocation + u'/' + QStringLiteral(KESTREL_APP_ID);
    QDir().mkpath(supportDirectory);
    co_return supportDirectory + QStringLiteral("/session");
}

QCoro::Task<QString> MacosFileSessionStorage::fileFor(QString key, bool createDirectory) {
    requireValidKey(key);
    const std::weak_ptr<bool> alive = alive_;
    const QString directory = co_await directoryProvider();
    if (alive.expired()) {
        throw KestrelError(QStringLiteral("Penyimpanan sesi sudah ditutup."));
    }
    if (createDirectory && !QDir().mkpath(directory)) {
        throw FileSystemError(text(writeFailed), directory);
    }
    co_return directory + u'/' + key;
}

QCoro::Task<std::unique_ptr<MacosFileSessionStorage::KeyTurn>>
MacosFileSessionStorage::awaitTurn(QString key) {
    auto turn = std::make_unique<KeyTurn>();
    // A key that never changed holds a default future, which counts as finished.
    const QFuture<void> previous = lastChange_.value(key);
    lastChange_.insert(key, turn->future());
    const std::weak_ptr<bool> alive = alive_;
    co_await previous;
    if (alive.expired()) {
        throw KestrelError(QStringLiteral("Penyimpanan sesi sudah ditutup."));
    }
    co_return std::move(turn);
}

void MacosFileSessionStorage::writeAtomically(const QString& target, const QByteArray& bytes) {
    const QString temporary = target + u'.' + QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // A temporary file left behind by an interrupted write (or anything else under its name)
    // is removed first, so the file is always new, created owner-only from its first moment,
    // and never reached through a link.
    if (::unlink(temporaryName.constData()) != 0 && errno != ENOENT) {
        throw FileSystemError(text(writeFailed), temporary);
    }
    int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    if (fd < 0) {
        throw FileSystemError(text(writeFailed), temporary);
    }
    try {
        // The umask may have taken bits from the mode asked for; set exactly 600 before the
        // first byte goes in.
        restrictToCurrentUser(temporary);
        writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0) {
            throw FileSystemError(text(writeFailed), temporary);
        }
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            throw FileSystemError(text(writeFailed), temporary);
        }
        if (::rename(temporaryName.constData(), QFile::encodeName(target).constData()) != 0) {
            throw FileSystemError(text(writeFailed), target);
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporaryName.constData());
        throw;
    }
    syncDirectory(QFileInfo(target).absolutePath());
    restrictToCurrentUser(target);
}

void MacosFileSessionStorage::restrictToCurrentUser(const QString& path) {
    if (::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) != 0) {
        throw FileSystemError(text(restrictFailed), path);
    }
}
