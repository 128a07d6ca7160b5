#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <string>

// Server data keeps member order (the summary page shows members in reply order) and keeps
// integers apart from reals ("role": 1 is an administrator, 1.0 is not), so every reply and
// every stored record goes through this ordered JSON type.
using Json = nlohmann::ordered_json;

// The text form of a JSON value, the one rule every reader shares: a string unchanged, an
// integer in decimal digits, a real number always with a fraction ("4.0"), true and false as
// "true" and "false". Null gives the empty text; arrays and objects their compact JSON.
QString jsonText(const Json& value);

// The member `key` of `object` when `object` is an object that has it and it is not null;
// otherwise nullptr. "Present" in the product's reading rules means exactly this.
const Json* presentMember(const Json& object, const char* key);

// Conversions between the JSON library's UTF-8 strings and Qt text.
inline QString qtText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string utf8Text(const QString& text) {
    return text.toStdString();
}

// Parses UTF-8 bytes as JSON; invalid bytes or syntax give a discarded value (check with
// is_discarded()) instead of throwing.
Json parseJson(const QByteArray& bytes);

// Compact JSON (no whitespace between tokens) as UTF-8 bytes.
QByteArray compactJson(const Json& value);
