/*
 * Reads, writes and removes the user's private files through POSIX descriptors, so every check is
 * made on the opened file and never again on its path. The JSON readers go through readPrivateJson
 * into readPrivateFile, and storePrivateFile goes through putPrivateFile into ensurePrivateFolder
 * and writePrivateFile, which uses writeAll and syncFolder. All of them throw FileSystemError with
 * the caller's failureText, except the JSON readers and storePrivateFile, which log it.
 * privateFileQueue is one shared single-thread pool, and waitForPrivateFiles drains it.
 */
#include "services/private_files.h"

#include "services/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when the scope ends, however it ends.
struct Descriptor {
    // A negative value, from a failed open, means there is nothing to close.
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void logIgnored(const QString& path, const char* reason) {
    qWarning("Kestrel: file %s diabaikan: %s", qUtf8Printable(path), reason);
}

// ::write may take fewer bytes than asked, so it is called again from where it stopped: for 10
// bytes, a write of 6 is followed by one of the last 4 at offset 6. EINTR retries; any other error
// throws, naming `path`.
void writeAll(int fd, const QByteArray& bytes, const QString& path, const QString& failureText) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(failureText, path);
        }
        done += written;
    }
}

// Makes a finished rename survive a power loss; file systems that cannot sync a folder are
// left as they are, the rename itself has already happened.
void syncFolder(const QString& folder) {
    // A read-only descriptor is enough for fsync on a folder; a folder that cannot be opened is
    // skipped without a word.
    const Descriptor fd{::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC)};
    if (fd.fd >= 0) {
        ::fsync(fd.fd);
    }
}

} // namespace

std::optional<QByteArray> readPrivateFile(const QString& path, qint64 maximumBytes,
                                          const QString& failureText) {
    // O_NOFOLLOW turns a link at `path` into ELOOP; O_NONBLOCK keeps the open from waiting on a
    // FIFO, which S_ISREG then refuses.
    const Descriptor file{::open(QFile::encodeName(path).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        // ENOTDIR, a part of the path that is a plain file, reads as no file, the same as a
        // missing one.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        if (errno == ELOOP) {
            logIgnored(path, "tautan simbolik");
            return std::nullopt;
        }
        throw FileSystemError(failureText, path);
    }
    struct stat info {};
    // fstat on the open descriptor checks the very file that is then read, not whatever the path
    // points to by then.
    if (::fstat(file.fd, &info) != 0) {
        throw FileSystemError(failureText, path);
    }
    if (!S_ISREG(info.st_mode)) {
        logIgnored(path, "bukan file biasa");
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid()) {
        logIgnored(path, "milik pengguna lain");
        return std::nullopt;
    }
    // The cap is logged in whole KiB: 65536 bytes shows as 64, and 1000 shows as 0.
    if (info.st_size > maximumBytes) {
        logIgnored(path,
                   qPrintable(QStringLiteral("lebih besar dari %1 KiB").arg(maximumBytes / 1024)));
        return std::nullopt;
    }
    // One byte more than fstat said: a file that grows while it is read is refused as well.
    QByteArray bytes(info.st_size + 1, Qt::Uninitialized);
    qsizetype done = 0;
    // Stops when the buffer is full or at end of file. With st_size 100 the buffer holds 101: a
    // file that grew fills all 101 and is refused; one that shrank to 80 ends at 80 and is kept,
    // truncated.
    while (done < bytes.size()) {
        const ssize_t got =
            ::read(file.fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(failureText, path);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    if (done > info.st_size) {
        logIgnored(path, "berubah saat dibaca");
        return std::nullopt;
    }
    bytes.truncate(done);
    return bytes;
}

void ensurePrivateFolder(const QString& folder, const QString& failureText) {
    const QByteArray name = QFile::encodeName(folder);
    // mkpath makes the parents with the platform's default mode; only the folder itself is made
    // 0700. EEXIST is accepted, because the existing folder is checked below.
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
        (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)) {
        throw FileSystemError(failureText, folder);
    }
    const Descriptor fd{::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat info {};
    // A link or a non-folder fails to open; a folder owned by anyone but the effective user is
    // refused.
    if (fd.fd < 0 || ::fstat(fd.fd, &info) != 0 || info.st_uid != ::geteuid()) {
        throw FileSystemError(failureText, folder);
    }
    // Only when group or others hold a bit; fchmod then sets exactly 0700.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd.fd, S_IRWXU) != 0) {
        throw FileSystemError(failureText, folder);
    }
}

void writePrivateFile(const QString& path, const QByteArray& bytes, const QString& failureText) {
    // The process id in the name keeps two processes writing the same path off each other's
    // temporary file.
    const QString temporary =
        path + u'.' + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".tmp");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    // Whatever lies under the temporary name (an interrupted write, a link) goes first, so the
    // file is new, owner-only from its first moment, and never reached through a link.
    if (::unlink(temporaryName.constData()) != 0 && errno != ENOENT) {
        throw FileSystemError(failureText, temporary);
    }
    // O_EXCL makes the open fail if anything has reappeared under the name since the unlink,
    // rather than writing into it.
    int fd = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
    if (fd < 0) {
        throw FileSystemError(failureText, temporary);
    }
    try {
        // The umask may have taken bits from the mode asked for; exactly 600, on the file
        // itself, before the first byte goes in.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            throw FileSystemError(failureText, temporary);
        }
        writeAll(fd, bytes, temporary, failureText);
        if (::fsync(fd) != 0) {
            throw FileSystemError(failureText, temporary);
        }
        // fd is cleared before the result is checked, so the catch block never closes it a second
        // time.
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            throw FileSystemError(failureText, temporary);
        }
        // Within one folder, rename replaces the target in one step: readers see the old file or
        // the new one.
        if (::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
            throw FileSystemError(failureText, path);
        }
    } catch (...) {
        // On any failure the temporary file is removed before the error goes on.
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporaryName.constData());
        throw;
    }
    // Runs only after a successful rename and throws nothing.
    syncFolder(QFileInfo(path).absolutePath());
}

std::optional<Json> readPrivateJson(const QString& path, qint64 maximumBytes,
                                    const QString& failureText) {
    std::optional<QByteArray> bytes;
    try {
        // A disk failure is logged and reads as no file, like a missing one.
        bytes = readPrivateFile(path, maximumBytes, failureText);
    } catch (const KestrelError& error) {
        qWarning("Kestrel: %s", qUtf8Printable(error.message()));
        return std::nullopt;
    }
    if (!bytes) {
        return std::nullopt;
    }
    return parseJson(*bytes);
}

std::optional<Json> readPrivateJsonList(const QString& path, qint64 maximumBytes,
                                        const char* member, const char* why,
                                        const QString& failureText) {
    const std::optional<Json> document = readPrivateJson(path, maximumBytes, failureText);
    if (!document) {
        return std::nullopt;
    }
    const Json* list = presentMember(*document, member);
    // A document without an array under `member` is set aside, so the next write starts afresh
    // instead of keeping bad data.
    if (!list || !list->is_array()) {
        setAsidePrivateFile(path, why);
        return std::nullopt;
    }
    return *list;
}

void removePrivateFile(const QString& path, const QString& failureText) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        throw FileSystemError(failureText, path);
    }
}

void putPrivateFile(const QString& folder, const QString& path, const QByteArray& bytes,
                    const QString& failureText) {
    // Empty bytes mean removal, and the folder is then neither created nor checked.
    if (bytes.isEmpty()) {
        removePrivateFile(path, failureText);
        return;
    }
    ensurePrivateFolder(folder, failureText);
    writePrivateFile(path, bytes, failureText);
}

void storePrivateFile(const QString& folder, const QString& path, const QByteArray& bytes,
                      const QString& failureText) {
    try {
        putPrivateFile(folder, path, bytes, failureText);
    } catch (const KestrelError& error) {
        qWarning("Kestrel: %s", qUtf8Printable(error.message()));
    }
}

void setAsidePrivateFile(const QString& path, const char* why) {
    // rename replaces an older set-aside copy; if the rename fails, nothing is logged.
    const QByteArray aside = QFile::encodeName(path + QStringLiteral(".rusak"));
    if (::rename(QFile::encodeName(path).constData(), aside.constData()) == 0) {
        qWarning("Kestrel: file %s rusak (%s), disimpan sebagai %s", qUtf8Printable(path), why,
                 aside.constData());
    }
}

QThreadPool& privateFileQueue() {
    // Built once, on first use; the pool is never deleted. One thread at most runs the queued
    // tasks one at a time, in the order they were queued.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}

void waitForPrivateFiles() {
    privateFileQueue().waitForDone();
}

QString privateDataPath(const QString& name) {
    // The platform's generic data folder, then KESTREL_APP_ID, then `name`, joined with "/".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
           QStringLiteral(KESTREL_APP_ID) + u'/' + name;
}
