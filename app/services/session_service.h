#pragma once

#include "models/app_user.h"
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
class SessionService : public QObject {
    Q_OBJECT
public:
    // Uses createDefaultSessionStorage().
    explicit SessionService(QObject* parent = nullptr);
    // For tests and tools: a store of the caller's choosing.
    explicit SessionService(std::unique_ptr<SessionStorage> storage, QObject* parent = nullptr);
    ~SessionService() override;

    QCoro::Task<std::optional<AppSession>> load();
    QCoro::Task<void> save(qint64 lifetimeSeconds, QString refreshToken, QString accessToken,
                           AppUser user);
    QCoro::Task<void> updateTokens(qint64 lifetimeSeconds, QString refreshToken,
                                   QString accessToken, AppUser user);
    QCoro::Task<void> updateUser(AppUser user);
    QCoro::Task<void> clear();
    QCoro::Task<void> expire();
    // Closes both streams: nothing is announced afterwards.
    void dispose();

    SessionStorage& storage() { return *storage_; }

signals:
    void onSessionUpdated(const AppSession& session);
    void onSessionExpired();

private:
    QCoro::Task<void> writeOrDelete(QString key, QString value);
    void announceUpdated(const AppSession& session);
    void announceExpired();

    std::unique_ptr<SessionStorage> storage_;
    bool disposed_ = false;
};
