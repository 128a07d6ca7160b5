/*
 * Issues and checks the demo server's tokens: each session gets HS256-signed access tokens plus an
 * opaque refresh token, and only the SHA-256 digest of each refresh token is kept, mapped to its
 * user, session and expiry. startSession and renew both go through issue, which signs a new access
 * token and records a new refresh digest; renew first removes the old digest, so each refresh
 * token works once. endSession adds the session to a set that renew, verify and
 * usableRefreshTokens all consult. state and restore carry the secret, digests and ended sessions
 * across a restart in one JSON object.
 */
#include "demo_server/access_tokens.h"

#include "models/json_value.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Used for every token part and for the refresh token: the URL-safe alphabet without '=' padding,
// so a 32-byte HMAC becomes 43 characters.
constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Fills count / 4 whole 32-bit words, so only a multiple of four fills every byte; the callers ask
// for 12, 16 and 32.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
    return bytes;
}

// Refresh tokens are stored and looked up only by this digest of their UTF-8 bytes, so the map
// never holds a usable token.
QByteArray digest(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// Compares without an early exit, so the time taken says nothing about the signature.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Differing lengths are rejected at once; for equal lengths every byte pair is XORed into one
    // accumulator, which stays zero only if all pairs match.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// Rejects a part with characters outside the base64url alphabet, and any part whose decoded JSON
// is not an object.
std::optional<Json> decodePart(const QByteArray& part) {
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    Json value = parseJson(*decoded);
    if (!value.is_object()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The signing secret is 32 fresh random bytes per instance, until restore replaces it.
AccessTokens::AccessTokens(qint64 accessLifetimeSeconds, std::function<qint64()> clock)
    : accessLifetime_(accessLifetimeSeconds), clock_(std::move(clock)), secret_(randomBytes(32)) {}

IssuedTokens AccessTokens::startSession(qint64 userId) {
    // The session id is 16 random bytes as 32 hex characters; renew passes it on unchanged.
    return issue(userId, QString::fromLatin1(randomBytes(16).toHex()));
}

std::optional<AccessTokens::Renewal> AccessTokens::renew(const QString& refreshToken) {
    const auto it = refreshTokens_.constFind(digest(refreshToken));
    if (it == refreshTokens_.constEnd()) {
        return std::nullopt;
    }
    const RefreshEntry entry = *it;
    // The digest is removed before the expiry and session checks, so an expired or ended token is
    // used up as well, and a second renew with the same token finds nothing.
    refreshTokens_.erase(it);
    if (entry.expiresAt <= clock_() || endedSessions_.contains(entry.sessionId)) {
        return std::nullopt;
    }
    // Keeping the session id lets a later endSession retire every token issued along this chain of
    // renewals.
    return Renewal{entry.userId, issue(entry.userId, entry.sessionId)};
}

bool AccessTokens::endSession(const QString& refreshToken) {
    const auto it = refreshTokens_.constFind(digest(refreshToken));
    if (it == refreshTokens_.constEnd()) {
        return false;
    }
    // Other digests of the same session stay in the map, but renew refuses them and verify reports
    // access tokens of this session as revoked.
    endedSessions_.insert(it->sessionId);
    refreshTokens_.erase(it);
    return true;
}

// The member names here are the ones restore reads; binary values are written as hex.
Json AccessTokens::state() const {
    Json refresh = Json::array();
    for (auto it = refreshTokens_.cbegin(); it != refreshTokens_.cend(); ++it) {
        refresh.push_back({{"digest", it.key().toHex().toStdString()},
                           {"user_id", it->userId},
                           {"session_id", utf8Text(it->sessionId)},
                           {"expires_at", it->expiresAt}});
    }
    Json ended = Json::array();
    for (const QString& session : endedSessions_) {
        ended.push_back(utf8Text(session));
    }
    return {{"secret", secret_.toHex().toStdString()},
            {"refresh_tokens", std::move(refresh)},
            {"ended_sessions", std::move(ended)}};
}

// Everything is parsed into locals first and copied into the members only at the end, so any
// failed check leaves the current secret and sessions as they were.
bool AccessTokens::restore(const Json& state) {
    const Json* secret = presentMember(state, "secret");
    const Json* refresh = presentMember(state, "refresh_tokens");
    const Json* ended = presentMember(state, "ended_sessions");
    if (!secret || !secret->is_string() || !refresh || !refresh->is_array() || !ended ||
        !ended->is_array()) {
        return false;
    }
    const QByteArray key =
        QByteArray::fromHex(QByteArray::fromStdString(secret->get<std::string>()));
    // The key must have the 32 bytes the constructor draws.
    if (key.size() != 32) {
        return false;
    }
    QHash<QByteArray, RefreshEntry> tokens;
    for (const Json& entry : *refresh) {
        const Json* digestHex = presentMember(entry, "digest");
        const Json* user = presentMember(entry, "user_id");
        const Json* session = presentMember(entry, "session_id");
        const Json* expires = presentMember(entry, "expires_at");
        if (!digestHex || !digestHex->is_string() || !user || !user->is_number_integer() ||
            !session || !session->is_string() || !expires || !expires->is_number_integer()) {
            return false;
        }
        // A repeated digest replaces the earlier entry, since QHash::insert overwrites.
        tokens.insert(
            QByteArray::fromHex(QByteArray::fromStdString(digestHex->get<std::string>())),
            RefreshEntry{user->get<qint64>(), jsonText(*session), expires->get<qint64>()});
    }
    QSet<QString> endedSessions;
    for (const Json& session : *ended) {
        if (!session.is_string()) {
            return false;
        }
        endedSessions.insert(jsonText(session));
    }
    secret_ = key;
    refreshTokens_ = std::move(tokens);
    endedSessions_ = std::move(endedSessions);
    return true;
}

int AccessTokens::usableRefreshTokens() const {
    const qint64 now = clock_();
    return static_cast<int>(std::count_if(
        refreshTokens_.cbegin(), refreshTokens_.cend(), [&](const RefreshEntry& entry) {
            return entry.expiresAt > now && !endedSessions_.contains(entry.sessionId);
        }));
}

TokenVerdict AccessTokens::verify(const QString& accessToken) const {
    TokenVerdict verdict;
    // An empty token gives the default verdict, missing; past this point any rejection is
    // malformed.
    if (accessToken.isEmpty()) {
        return verdict;
    }
    verdict.check = TokenCheck::malformed;
    const QByteArray token = accessToken.toUtf8();
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        return verdict;
    }
    // The signature covers the first two parts exactly as received, and it is checked before
    // either part is decoded, so an unsigned payload is never parsed.
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (!sameBytes(sign(signingInput), parts[2])) {
        return verdict;
    }
    const auto header = decodePart(parts[0]);
    const auto payload = decodePart(parts[1]);
    if (!header || !payload || header->value("alg", Json()) != "HS256") {
        return verdict;
    }
    const Json* subject = presentMember(*payload, "sub");
    const Json* session = presentMember(*payload, "sid");
    const Json* expiry = presentMember(*payload, "exp");
    if (!subject || !subject->is_number_integer() || !session || !session->is_string() || !expiry ||
        !expiry->is_number_integer()) {
        return verdict;
    }
    verdict.claims = TokenClaims{subject->get<qint64>(), jsonText(*session), expiry->get<qint64>()};
    // Expiry wins over revocation; an exp equal to the clock counts as expired.
    if (verdict.claims.expiresAt <= clock_()) {
        verdict.check = TokenCheck::expired;
    } else if (endedSessions_.contains(verdict.claims.sessionId)) {
        verdict.check = TokenCheck::revoked;
    } else {
        verdict.check = TokenCheck::accepted;
    }
    return verdict;
}

// Each call signs a new access token and records one more refresh digest for the session.
IssuedTokens AccessTokens::issue(qint64 userId, const QString& sessionId) {
    const qint64 now = clock_();
    const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const Json payload = {{"sub", userId},
                          {"sid", utf8Text(sessionId)},
                          {"jti", randomBytes(12).toHex().toStdString()},
                          {"iat", now},
                          {"exp", now + accessLifetime_}};
    const QByteArray signingInput =
        compactJson(header).toBase64(base64Url) + '.' + compactJson(payload).toBase64(base64Url);

    IssuedTokens tokens;
    tokens.accessToken = QString::fromLatin1(signingInput + '.' + sign(signingInput));
    tokens.refreshToken = QString::fromLatin1(randomBytes(32).toBase64(base64Url));
    tokens.expiresIn = accessLifetime_;
    refreshTokens_.insert(digest(tokens.refreshToken),
                          RefreshEntry{userId, sessionId, now + refreshLifetime});
    return tokens;
}

// HMAC-SHA256 of the signing input under the current secret, base64url without padding, so verify
// can compare it byte for byte with the third part.
QByteArray AccessTokens::sign(const QByteArray& signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, secret_, QCryptographicHash::Sha256)
        .toBase64(base64Url);
}
