/*
 * Reads and writes an account's set of seen logbook ids as a JSON document with a sorted "ids"
 * array, running both on the private-file queue. load() gives none for a missing, unreadable or
 * malformed file, setting a malformed one aside. save() logs disk failures instead of throwing, so
 * its callers never see one.
 */
#include "services/seen_logbooks.h"

#include "models/json_value.h"
#include "services/errors.h"
#include "services/private_files.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

namespace {

const QString failureText =
    QStringLiteral("Tidak dapat menyimpan daftar logbook yang sudah dilihat.");

std::optional<QSet<qint64>> readSeen(const QString& path) {
    std::optional<QByteArray> bytes;
    try {
        // A read failure is logged and treated like having no record.
        bytes = readPrivateFile(path, SeenLogbookStore::maximumBytes, failureText);
    } catch (const KestrelError& error) {
        qWarning("Kestrel: %s", qUtf8Printable(error.message()));
        return std::nullopt;
    }
    if (!bytes) {
        return std::nullopt;
    }
    const Json document =
        Json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    const Json* ids = presentMember(document, "ids");
    if (!ids || !ids->is_array()) {
        setAsidePrivateFile(path, "bukan daftar logbook");
        return std::nullopt;
    }
    QSet<qint64> seen;
    seen.reserve(static_cast<qsizetype>(ids->size()));
    for (const Json& id : *ids) {
        // A single non-integer entry, such as 3.5 or "7", rejects the whole file.
        if (!id.is_number_integer()) {
            setAsidePrivateFile(path, "bukan daftar logbook");
            return std::nullopt;
        }
        seen.insert(id.get<qint64>());
    }
    return seen;
}

void writeSeen(const QString& folder, const QString& path, const QSet<qint64>& ids) {
    // Sorting makes the same set always produce the same bytes.
    std::vector<qint64> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    const Json document = {{"version", 1}, {"ids", sorted}};
    const std::string text = document.dump();
    try {
        // The folder is ensured before each write, so a first save for any account works on a
        // fresh machine.
        ensurePrivateFolder(folder, failureText);
        writePrivateFile(path, QByteArray::fromStdString(text), failureText);
    } catch (const KestrelError& error) {
        qWarning("Kestrel: %s", qUtf8Printable(error.message()));
    }
}

} // namespace

SeenLogbookStore::SeenLogbookStore(QString folder)
    : folder_(folder.isEmpty() ? privateDataPath(QStringLiteral("attention")) : std::move(folder)) {
}

QString SeenLogbookStore::fileFor(qint64 userId) const {
    return folder_ + u'/' + QString::number(userId) + QStringLiteral(".json");
}

QCoro::Task<std::optional<QSet<qint64>>> SeenLogbookStore::load(qint64 userId) const {
    co_return co_await QtConcurrent::run(&privateFileQueue(), readSeen, fileFor(userId));
}

QCoro::Task<void> SeenLogbookStore::save(qint64 userId, QSet<qint64> ids) const {
    co_await QtConcurrent::run(&privateFileQueue(), writeSeen, folder_, fileFor(userId),
                               std::move(ids));
}

void SeenLogbookStore::remove(qint64 userId) const {
    // The result of QFile::remove is ignored, so a missing file is not an error.
    QFile::remove(fileFor(userId));
}
