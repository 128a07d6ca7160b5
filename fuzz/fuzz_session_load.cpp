// The session store's load over arbitrary file contents, through the real file store in a
// temporary directory. The input holds the four files separated by NUL bytes, in this order:
// user, expiry, access token, refresh token; a file after the last part is absent.
//
// load never fails: a missing or empty user file gives no session and leaves the other files
// alone; a user file that is no JSON object, a user that cannot be read, or a file that is
// not UTF-8 gives no session and empties the store; anything else gives a session.

#include "fuzz_support.h"

#include "services/session_service.h"
#include "services/session_storage_factory_io.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

const std::array<QString, 4> keys{
    QStringLiteral("active_session_user"),
    QStringLiteral("active_session_token_expires_at"),
    QStringLiteral("active_session_token"),
    QStringLiteral("active_session_refresh_token"),
};

const QString& sessionDirectory() {
    static QTemporaryDir root;
    static const QString directory = root.filePath(QStringLiteral("session"));
    if (!root.isValid() || !QDir().mkpath(directory)) {
        fuzz::fail("no temporary directory");
    }
    return directory;
}

QString fileOf(const QString& key) {
    return sessionDirectory() + u'/' + key;
}

void writeFile(const QString& key, const QByteArray& bytes) {
    QFile file(fileOf(key));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        fuzz::fail("cannot write a session file");
    }
}

// The real file store over the temporary directory. (A coroutine lambda inside the
// extern "C" entry point trips g++ 12's symbol naming, so it lives here.)
std::unique_ptr<SessionStorage> fileStorage() {
    const QString directory = sessionDirectory();
    return std::make_unique<MacosFileSessionStorage>(
        [directory]() -> QCoro::Task<QString> { co_return QString(directory); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensureApplication();
    const QList<QByteArray> parts = fuzz::bytesOf(data, size).split('\0');
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QFile::remove(fileOf(keys[i]));
        if (static_cast<qsizetype>(i) < parts.size()) {
            writeFile(keys[i], parts.at(static_cast<qsizetype>(i)));
        }
    }

    SessionService service(fileStorage());
    const std::optional<AppSession> session = fuzz::runTask(service.load());

    const QByteArray user = parts.constFirst();
    // A byte order mark alone is a character, not an empty file.
    const bool userEmpty = user.isEmpty();
    std::size_t remaining = 0;
    for (const QString& key : keys) {
        remaining += QFile::exists(fileOf(key)) ? 1 : 0;
    }
    if (session) {
        if (remaining !=
            std::min<std::size_t>(keys.size(), static_cast<std::size_t>(parts.size()))) {
            fuzz::fail("a session was given but the store changed");
        }
        session->hasFreshAccessToken();
        // The user goes back into the store as it was read.
        if (!(AppUser::fromJson(session->user.toJson()) == session->user)) {
            fuzz::fail("loaded user does not survive being stored again");
        }
    } else if (userEmpty) {
        if (remaining !=
            std::min<std::size_t>(keys.size(), static_cast<std::size_t>(parts.size()))) {
            fuzz::fail("an empty user file changed the store");
        }
    } else if (remaining != 0) {
        fuzz::fail("broken session data was not cleared");
    }
    return 0;
}
