#include "services/session_storage_factory_io.h"

#include "services/errors.h"
#include "services/private_files.h"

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
    const std::optional<QByteArray> bytes =
        readPrivateFile(path, maximumSessionFileBytes, text(readFailed));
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
    writePrivateFile(target, value.toUtf8(), text(writeFailed));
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
        ensurePrivateFolder(directory, text(writeFailed));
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
