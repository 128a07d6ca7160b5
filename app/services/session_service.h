#pragma once

#include "models/app_user.h"
#include "services/async_fifo_gate.h"
#include "services/session_storage.h"

#include <QDateTime>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The stored session: the signed-in user, the two tokens and when the access token expires.
struct AppSession {
    AppUser user;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiresAt;

    // True when the access token is non-empty and expires more than 60 seconds from now
    // (the stored expiry, else the token's own "exp").
    bool hasFreshAccessToken() const;
    // The "exp" claim of a JSON Web Token, or none for anything malformed. Never throws.
    static std::optional<QDateTime> jwtExpiry(const std::optional<QString>& token);

    friend bool operator==(const AppSession&, const AppSession&) = default;
};
Q_DECLARE_METATYPE(AppSession)

// The only reader and writer of the session store. Announces every stored session on
// onSessionUpdated and every ended session on onSessionExpired; both are delivered after the
// announcing operation has returned, to whoever listens at that time.
//
// Sessions are counted in epochs: a sign-in (save) and every end (clear, expire, startEpoch)
// start a new one. Whatever is done for a session (a renewal, a request, a profile change)
// carries the epoch it began in, so that work finishing after its session ended can tell and
// leave the store and the screens alone. Changes of the store run one at a time in the order
// they were asked for, and a change of an ended epoch that gets its turn stores nothing.
class SessionService : public QObject {
    Q_OBJECT
public:
    // Uses createDefaultSessionStorage().
    explicit SessionService(QObject* parent = nullptr);
    // For tests and tools: a store of the caller's choosing.
    explicit SessionService(std::unique_ptr<SessionStorage> storage, QObject* parent = nullptr);
    ~SessionService() override;

    // The epoch of the session now; changes at every sign-in and every end.
    quint64 epoch() const { return epoch_; }
    // Starts a new epoch without touching the store: a sign-out calls it first, so that
    // nothing of the session it ends is stored or announced while it waits.
    quint64 startEpoch();

    QCoro::Task<std::optional<AppSession>> load();
    // A sign-in: starts a new epoch, stores the session and announces it.
    QCoro::Task<void> save(qint64 lifetimeSeconds, QString refreshToken, QString accessToken,
                           AppUser user);
    // Renewed tokens of the session of the epoch it is called in: true when they were stored;
    // false, with the store untouched, when that session ended before their turn came.
    QCoro::Task<bool> updateTokens(qint64 lifetimeSeconds, QString refreshToken,
                                   QString accessToken, AppUser user);
    // A changed user of the session of the epoch it is called in; nothing once that ended.
    QCoro::Task<void> updateUser(AppUser user);
    QCoro::Task<void> clear();
    QCoro::Task<void> expire();
    // Closes both streams: nothing is announced afterwards.
    void dispose();

    SessionStorage& storage() { return *storage_; }

signals:
    // A stored session and the epoch it belongs to; delivered only while that epoch lasts.
    void onSessionUpdated(const AppSession& session, quint64 epoch);
    // The end of the session of `endedEpoch`.
    void onSessionExpired(quint64 endedEpoch);

private:
    QCoro::Task<void> writeOrDelete(QString key, QString value);
    // Writes the four keys (a sign-in or a renewal), reads the session back and announces it
    // while `epoch` lasts. Runs inside the change gate.
    QCoro::Task<void> store(qint64 lifetimeSeconds, QString refreshToken, QString accessToken,
                            AppUser user, quint64 epoch);
    // Reads the session back and announces it for `epoch`. Runs inside the change gate.
    QCoro::Task<void> announceStored(quint64 epoch);
    // The session as stored; throws on anything unreadable.
    QCoro::Task<std::optional<AppSession>> readStored();
    // Deletes the four keys. Runs inside the change gate.
    QCoro::Task<void> removeAll();
    void announceUpdated(const AppSession& session, quint64 epoch);
    void announceExpired(quint64 endedEpoch);

    std::unique_ptr<SessionStorage> storage_;
    // Lets the changes of the store through one at a time.
    std::shared_ptr<AsyncFifoGate> changes_ = std::make_shared<AsyncFifoGate>();
    quint64 epoch_ = 0;
    bool disposed_ = false;
};
