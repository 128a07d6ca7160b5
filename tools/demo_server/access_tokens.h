#pragma once

#include "models/json_value.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What a verified access token says about its bearer.
struct TokenClaims {
    qint64 userId = 0;
    QString sessionId;
    qint64 expiresAt = 0;
};

// The outcome of checking a bearer token; each rejection has its own message for the client.
enum class TokenCheck { accepted, missing, malformed, expired, revoked };

struct TokenVerdict {
    TokenCheck check = TokenCheck::missing;
    TokenClaims claims;
};

// A fresh pair handed out at sign-in and at every renewal.
struct IssuedTokens {
    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0;
};

// The demo server's sessions: access tokens are HS256 JSON Web Tokens signed with a secret
// drawn at start-up (so tokens of an earlier run are never accepted); refresh tokens are
// opaque random texts, kept only as their SHA-256 digests and rotated on every renewal.
// A session is one sign-in; signing out ends it, which also retires its access tokens.
class AccessTokens {
public:
    // `clock` gives the server's current time in seconds since the Unix epoch.
    AccessTokens(qint64 accessLifetimeSeconds, std::function<qint64()> clock);

    IssuedTokens startSession(qint64 userId);

    // Revokes `refreshToken` and hands out a new pair for the same session; absent when the
    // token is unknown, already used, expired or its session has ended.
    struct Renewal {
        qint64 userId = 0;
        IssuedTokens tokens;
    };
    std::optional<Renewal> renew(const QString& refreshToken);

    // Ends the session of `refreshToken`; false when the token is not a live one.
    bool endSession(const QString& refreshToken);

    TokenVerdict verify(const QString& accessToken) const;

    // What a restarted server needs to know its sessions again: the signing secret, the refresh
    // tokens (as their digests) and the ended sessions.
    Json state() const;
    // Takes over a state that state() gave; false, with nothing changed, for anything else.
    bool restore(const Json& state);

    // How many refresh tokens could still renew a session now.
    int usableRefreshTokens() const;

    qint64 accessLifetime() const { return accessLifetime_; }

    // Refresh tokens outlive access tokens by far, as a real server's do.
    static constexpr qint64 refreshLifetime = 7 * 24 * 3600;

private:
    struct RefreshEntry {
        qint64 userId = 0;
        QString sessionId;
        qint64 expiresAt = 0;
    };

    IssuedTokens issue(qint64 userId, const QString& sessionId);
    QByteArray sign(const QByteArray& signingInput) const;

    qint64 accessLifetime_;
    std::function<qint64()> clock_;
    QByteArray secret_;
    QHash<QByteArray, RefreshEntry> refreshTokens_;
    QSet<QString> endedSessions_;
};
