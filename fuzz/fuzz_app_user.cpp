// The account reader and the token expiry over arbitrary input. AppUser::fromJson fails only
// with TypeError (an "id" that is not a number), and what it reads survives being written and
// read back unchanged; jwtExpiry never fails, for the input as a token and for the input as a
// token's payload.

#include "fuzz_support.h"

#include "models/app_user.h"
#include "services/errors.h"
#include "services/session_service.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace {

void readUser(const Json& object) {
    AppUser user;
    try {
        user = AppUser::fromJson(object);
    } catch (const TypeError&) {
        return; // the one documented refusal
    } catch (...) {
        fuzz::failWith(std::current_exception());
    }
    const Json written = user.toJson();
    if (written.size() != 14) {
        fuzz::fail("toJson does not write fourteen keys");
    }
    // What the session store writes is compact JSON text, read back by parsing it.
    const Json reread = parseJson(compactJson(written));
    if (!reread.is_object()) {
        fuzz::fail("stored user is not a JSON object");
    }
    try {
        if (!(AppUser::fromJson(reread) == user)) {
            fuzz::fail("user read back from its JSON differs");
        }
    } catch (...) {
        fuzz::failWith(std::current_exception());
    }
    UserRoles::label(user.role);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const Json parsed = parseJson(bytes);
    if (parsed.is_object()) {
        readUser(parsed);
        UserRoles::fromApi(presentMember(parsed, "role"));
    } else if (!parsed.is_discarded()) {
        UserRoles::fromApi(&parsed);
    }

    try {
        // The input as a whole token, and as the payload part of one.
        AppSession::jwtExpiry(QString::fromUtf8(bytes));
        const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
                              QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding |
                                                                 QByteArray::OmitTrailingEquals)) +
                              QStringLiteral(".c2ln");
        AppSession session;
        session.accessToken = token;
        session.hasFreshAccessToken();
    } catch (...) {
        fuzz::failWith(std::current_exception());
    }
    return 0;
}
