#include "services/session_storage_factory_io.h"

#include "services/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtGlobal>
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

// A session value is a token, an instant or a small user object: far below this. Anything
// larger is not a session file and is not read into memory.
constexpr qint64 maximumSessionFileBytes = 64 * 1024;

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

// Closes a descriptor when the scope ends, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Something other than a session file lies where one is looked for: it is left alone, and
// the store reads as if the key had no value.
void logIgnored(const QString& path, const char* reason) {
    qWarning("Kestrel: file sesi %s diabaikan: %s", qUtf8Printable(path), reason);
}

// The bytes of the session file at `path`, or none when there is none or when what lies there
// is not a plain file of this user of a session file's size (a link, a FIFO, a device, a
// folder, a file of another user, a huge file). Opened without following a link and without
// waiting on a FIFO; everything is checked on the opened file itself.
std::optional<QByteArray> readSessionFile(const QString& path) {
    const Descriptor file{::open(QFile::encodeName(path).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        if (errno == ELOOP) {
            logIgnored(path, "tautan simbolik");
            return std::nullopt;
        }
        throw FileSystemError(text(readFailed), path);
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        throw FileSystemError(text(readFailed), path);
    }
    if (!S_ISREG(info.st_mode)) {
        logIgnored(path, "bukan file biasa");
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        logIgnored(path, "milik pengguna lain");
        return std::nullopt;
    }
    if (info.st_size > maximumSessionFileBytes) {
        logIgnored(path, "lebih besar dari 64 KiB");
        return std::nullopt;
    }
    // Read up to one byte past the cap: a file that grew since fstat is refused as well.
    QByteArray bytes(maximumSessionFileBytes + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::read(file.fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(text(readFailed), path);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    if (done > maximumSessionFileBytes) {
        logIgnored(path, "lebih besar dari 64 KiB");
        return std::nullopt;
    }
    bytes.truncate(done);
    return bytes;
}

// Creates the session folder owner-only (its parents as the platform makes them) and
// tightens one found open to others; the folder is checked and changed through a descriptor
// of itself, never through a link.
void ensurePrivateDirectory(const QString& directory) {
    const QByteArray name = QFile::encodeName(directory);
    if (!QDir().mkpath(QFileInfo(directory).absolutePath()) ||
        (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)) {
        throw FileSystemError(text(writeFailed), directory);
    }
    const Descriptor folder{
        ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat info {};
    if (folder.fd < 0 || ::fstat(folder.fd, &info) != 0 || info.st_uid != ::geteuid()) {
        throw FileSystemError(text(writeFailed), directory);
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(folder.fd, S_IRWXU) != 0) {
        throw FileSystemError(text(restrictFailed), directory);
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
    const std::optional<QByteArray> bytes = readSessionFile(path);
    if (!bytes) {
        co_return std::nullopt;
    }
    // Stateless: a character cut off at the end of the file is an error too, not left pending
    // in the decoder (which would drop the bytes silently).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    QString value = decoder(*bytes);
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
    if (createDirectory) {
        ensurePrivateDirectory(directory);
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
        // first byte goes in, on the file itself (the name could be swapped meanwhile). The
        // renamed target is this very file, so it keeps the bits.
        restrictToCurrentUser(fd, temporary);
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
}

void MacosFileSessionStorage::restrictToCurrentUser(int fd, const QString& path) {
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        throw FileSystemError(text(restrictFailed), path);
    }
}
