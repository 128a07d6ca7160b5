/*
 * Keeps the signed-in session in a SessionStorage under four keys and tells listeners when it is
 * stored or ends. Every change is serialized through the shared AsyncFifoGate and carries an
 * epoch. save() and clear() start a new epoch, while updateTokens() and updateUser() give up if
 * the epoch moved while they waited. After storing, the service reads the session back and
 * announces it through a zero-delay timer only if its epoch still holds; data that reads back
 * broken is wiped. Each await is followed by a QPointer check, since the service may be deleted
 * while storage is busy.
 */
#include "services/session_service.h"

#include "services/errors.h"
#include "services/session_storage_factory.h"

#include <QByteArray>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <exception>
#include <nlohmann/json.hpp>

namespace {

// Every store and every removal goes through these four keys.
const QString tokenKey = QStringLiteral("active_session_token");
const QString refreshTokenKey = QStringLiteral("active_session_refresh_token");
const QString expiresAtKey = QStringLiteral("active_session_token_expires_at");
const QString userKey = QStringLiteral("active_session_user");

// The latest instant a session can name, in milliseconds either side of the epoch.
constexpr qint64 maxEpochSeconds = 8'640'000'000'000;

// Local date and time without zone designator, as the store has always kept it; Qt keeps
// milliseconds only, so the microsecond digits that would follow are always zero and left out.
QString expiryText(const QDateTime& instant) {
    // Converted to local time first, so the text names local wall-clock time. Qt::ISODateWithMs
    // reads text without a zone back as local.
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

std::optional<QDateTime> parseExpiry(const std::optional<QString>& text) {
    // Missing or empty text means no known expiry, and hasFreshAccessToken then falls back to the
    // token's own exp claim.
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const QDateTime instant = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!instant.isValid()) {
        return std::nullopt;
    }
    return instant;
}

QString userText(const AppUser& user) {
    return QString::fromUtf8(compactJson(user.toJson()));
}

std::optional<qint64> expSeconds(const Json& exp) {
    // Whole seconds, cut towards zero; an instant beyond what a date can hold is no expiry.
    const std::optional<qint64> seconds = saturatedInteger(exp);
    // Out-of-range values give none, so a token with such an exp counts as having no expiry.
    if (!seconds || *seconds < -maxEpochSeconds || *seconds > maxEpochSeconds) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace

bool AppSession::hasFreshAccessToken() const {
    if (!accessToken || accessToken->isEmpty()) {
        return false;
    }
    const std::optional<QDateTime> expiry =
        expiresAt && expiresAt->isValid() ? expiresAt : jwtExpiry(accessToken);
    if (!expiry) {
        return false;
    }
    // There is a 60-second margin: a token expiring 30 seconds from now is already not fresh.
    return *expiry > QDateTime::currentDateTimeUtc().addSecs(60);
}

std::optional<QDateTime> AppSession::jwtExpiry(const std::optional<QString>& token) {
    if (!token || token->isEmpty()) {
        return std::nullopt;
    }
    const QStringList parts = token->split(u'.');
    // The token must be three dot-separated parts; only the middle one is read, and the signature
    // is not checked here.
    if (parts.size() != 3) {
        return std::nullopt;
    }
    QByteArray payload = parts.at(1).toLatin1();
    // A base64 length with remainder 1 mod 4 can never be valid. Other remainders are padded; for
    // example, 22 characters get two '=' to make 24.
    if (payload.size() % 4 == 1) {
        return std::nullopt;
    }
    while (payload.size() % 4 != 0) {
        payload.append('=');
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(*decoded);
    // Invalid UTF-8 gives none rather than a garbled parse.
    if (utf8.hasError()) {
        return std::nullopt;
    }
    const Json claims = parseJson(text.toUtf8());
    if (!claims.is_object()) {
        return std::nullopt;
    }
    const auto exp = claims.find("exp");
    if (exp == claims.end()) {
        return std::nullopt;
    }
    const std::optional<qint64> seconds = expSeconds(*exp);
    if (!seconds) {
        return std::nullopt;
    }
    // exp is in seconds since the epoch, UTC: 1700000000 becomes 1700000000000 ms, then local
    // time.
    return QDateTime::fromMSecsSinceEpoch(*seconds * 1000, Qt::UTC).toLocalTime();
}

SessionService::SessionService(QObject* parent)
    : SessionService(createDefaultSessionStorage(), parent) {}

SessionService::SessionService(std::unique_ptr<SessionStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {}

SessionService::~SessionService() = default;

quint64 SessionService::startEpoch() {
    // Returns the new value, which becomes the current session's epoch.
    return ++epoch_;
}

QCoro::Task<std::optional<AppSession>> SessionService::readStored() {
    const QPointer<SessionService> self(this);
    const std::optional<QString> stored = co_await storage_->read(userKey);
    // Nothing under the user key means no session, whatever the token keys hold.
    if (!self || !stored || stored->isEmpty()) {
        co_return std::nullopt;
    }
    const Json userJson = parseJson(stored->toUtf8());
    if (!userJson.is_object()) {
        // Unparsable user data throws; load() turns that into a wipe and announceStored() into
        // removeAll().
        throw FormatError(QStringLiteral("Data pengguna sesi tidak valid."));
    }
    const std::optional<QString> expiry = co_await storage_->read(expiresAtKey);
    if (!self) {
        co_return std::nullopt;
    }
    AppSession session;
    session.user = AppUser::fromJson(userJson);
    session.accessToken = co_await storage_->read(tokenKey);
    if (!self) {
        co_return std::nullopt;
    }
    session.refreshToken = co_await storage_->read(refreshTokenKey);
    // An unreadable expiry becomes none rather than an error.
    session.expiresAt = parseExpiry(expiry);
    co_return std::optional<AppSession>(std::move(session));
}

QCoro::Task<std::optional<AppSession>> SessionService::load() {
    const QPointer<SessionService> self(this);
    try {
        co_return co_await readStored();
    } catch (...) {
    }
    // Broken data is removed so that the next start signs in afresh; a store that cannot even
    // be cleared still gives no session.
    if (self) {
        try {
            co_await clear();
        } catch (...) {
        }
    }
    co_return std::nullopt;
}

QCoro::Task<void> SessionService::save(qint64 lifetimeSeconds, QString refreshToken,
                                       QString accessToken, AppUser user) {
    // The new epoch starts before queuing, so an updateTokens() or updateUser() queued earlier
    // finds its epoch gone and gives up.
    const quint64 epoch = startEpoch();
    const QPointer<SessionService> self(this);
    // The gate is held by this frame too: a service deleted meanwhile leaves it usable.
    const std::shared_ptr<AsyncFifoGate> changes = changes_;
    const AsyncFifoGate::Pass pass = co_await changes->enter();
    if (!self) {
        co_return;
    }
    co_await store(lifetimeSeconds, std::move(refreshToken), std::move(accessToken),
                   std::move(user), epoch);
}

QCoro::Task<bool> SessionService::updateTokens(qint64 lifetimeSeconds, QString refreshToken,
                                               QString accessToken, AppUser user) {
    // Unlike save(), no new epoch is started. The refresh belongs to the session current at call
    // time and returns false if save() or clear() started another before the gate opened.
    const quint64 epoch = epoch_;
    const QPointer<SessionService> self(this);
    const std::shared_ptr<AsyncFifoGate> changes = changes_;
    const AsyncFifoGate::Pass pass = co_await changes->enter();
    if (!self || epoch != self->epoch_) {
        co_return false;
    }
    co_await store(lifetimeSeconds, std::move(refreshToken), std::move(accessToken),
                   std::move(user), epoch);
    co_return true;
}

QCoro::Task<void> SessionService::store(qint64 lifetimeSeconds, QString refreshToken,
                                        QString accessToken, AppUser user, quint64 epoch) {
    const QPointer<SessionService> self(this);
    // An empty token deletes its key instead of storing empty text.
    co_await writeOrDelete(tokenKey, accessToken);
    if (!self) {
        co_return;
    }
    co_await writeOrDelete(refreshTokenKey, refreshToken);
    if (!self) {
        co_return;
    }
    // The expiry is computed now from the lifetime: a 3600-second lifetime saved at 10:00 expires
    // at 11:00 local time.
    const QDateTime expiry = QDateTime::currentDateTime().addSecs(lifetimeSeconds);
    co_await storage_->write(expiresAtKey, expiryText(expiry));
    if (!self) {
        co_return;
    }
    // The user is written last, and readStored() treats a missing user key as no session.
    co_await storage_->write(userKey, userText(user));
    if (!self) {
        co_return;
    }
    // Reading back makes the announcement reflect what storage holds rather than the arguments.
    co_await announceStored(epoch);
}

QCoro::Task<void> SessionService::updateUser(AppUser user) {
    const quint64 epoch = epoch_;
    const QPointer<SessionService> self(this);
    const std::shared_ptr<AsyncFifoGate> changes = changes_;
    const AsyncFifoGate::Pass pass = co_await changes->enter();
    if (!self || epoch != self->epoch_) {
        co_return;
    }
    co_await storage_->write(userKey, userText(user));
    if (!self) {
        co_return;
    }
    co_await announceStored(epoch);
}

QCoro::Task<void> SessionService::announceStored(quint64 epoch) {
    const QPointer<SessionService> self(this);
    std::optional<AppSession> session;
    bool broken = false;
    try {
        session = co_await readStored();
    } catch (...) {
        broken = true;
    }
    if (!self) {
        co_return;
    }
    if (broken) {
        // As load() does with broken data, but from inside the gate.
        startEpoch();
        co_await removeAll();
        co_return;
    }
    if (session) {
        announceUpdated(*session, epoch);
    }
}

QCoro::Task<void> SessionService::clear() {
    // The epoch moves before waiting, so queued updates and pending announcements of the old
    // session are dropped at once.
    startEpoch();
    const QPointer<SessionService> self(this);
    const std::shared_ptr<AsyncFifoGate> changes = changes_;
    const AsyncFifoGate::Pass pass = co_await changes->enter();
    if (!self) {
        co_return;
    }
    co_await removeAll();
}

QCoro::Task<void> SessionService::removeAll() {
    // The four files are independent: every deletion is attempted even when one fails, and
    // the first failure is reported afterwards.
    const QPointer<SessionService> self(this);
    std::exception_ptr failure;
    for (const QString& key : {tokenKey, refreshTokenKey, expiresAtKey, userKey}) {
        if (!self) {
            co_return;
        }
        try {
            co_await storage_->remove(key);
        } catch (...) {
            // Only the first failure is kept; later ones are swallowed once every key has been
            // tried.
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> SessionService::expire() {
    // Captured before clear() moves the epoch, so listeners learn which session ended.
    const quint64 ended = epoch_;
    const QPointer<SessionService> self(this);
    co_await clear();
    if (self) {
        announceExpired(ended);
    }
}

void SessionService::dispose() {
    // After this, nothing is announced, including timers already queued.
    disposed_ = true;
}

QCoro::Task<void> SessionService::writeOrDelete(QString key, QString value) {
    if (value.isEmpty()) {
        co_await storage_->remove(key);
    } else {
        co_await storage_->write(key, value);
    }
}

// Listeners hear of a session only after the operation that stored it has returned, and only
// those listening at that moment.
// A session is announced only while its epoch lasts: one that ended in the meantime is news
// to nobody.
void SessionService::announceUpdated(const AppSession& session, quint64 epoch) {
    if (disposed_) {
        return;
    }
    // The zero-delay timer defers the signal to the event loop; with this as context, it is
    // dropped if the service is deleted first.
    QTimer::singleShot(0, this, [this, session, epoch] {
        if (!disposed_ && epoch == epoch_) {
            emit onSessionUpdated(session, epoch);
        }
    });
}

void SessionService::announceExpired(quint64 endedEpoch) {
    if (disposed_) {
        return;
    }
    QTimer::singleShot(0, this, [this, endedEpoch] {
        // Unlike updates, an expiry is not checked against the current epoch, so it is still
        // announced after a newer session has started.
        if (!disposed_) {
            emit onSessionExpired(endedEpoch);
        }
    });
}
