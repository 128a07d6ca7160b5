#pragma once

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <memory>
#include <optional>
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

// The first of `keys` for which `present` finds a member (see presentMember), or nullptr:
// where the server uses several member names for one field, the first present one wins, and
// an empty text counts as present. For lookups of their own, such as a reader's fast walk
// over the members of one entry.
template <typename Key, typename Present>
const Json* firstPresentOf(std::initializer_list<Key> keys, Present&& present) {
    for (const Key& key : keys) {
        if (const Json* value = present(key)) {
            return value;
        }
    }
    return nullptr;
}

// The first of `keys` that `object` has with a value other than null, or nullptr.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys);

// The text form of a present member, or `fallback` when it is missing (nullptr).
QString textOr(const Json* value, const QString& fallback);

// A JSON number as a whole number: an integer unchanged, a real cut towards zero; a number
// beyond the range of qint64 is held at its nearest end (converting it would be undefined).
// Absent for anything that is not a number, and for a real that is not a number (NaN).
std::optional<qint64> saturatedInteger(const Json& value);

// A whole number from any value: integers unchanged (beyond the range clamped), reals cut
// towards zero (clamped), anything else through its text form in decimal, surrounding blanks
// and a leading sign allowed; 0 when unreadable.
qint64 readInt(const Json& value);
// A real number from any value: numbers unchanged, anything else through its text form; absent
// when unreadable or not finite.
std::optional<double> readDouble(const Json& value);
// The trimmed text form of a value; absent when missing, null or blank.
std::optional<QString> nullableText(const Json& value);
// Minutes after midnight of a clock text "HH:MM" (seconds and further parts ignored); absent
// unless the hour is 0 to 23 and the minute 0 to 59.
std::optional<int> minutesFromClock(const Json& value);

inline qint64 readInt(const Json* value) {
    return value != nullptr ? readInt(*value) : 0;
}
inline std::optional<double> readDouble(const Json* value) {
    return value != nullptr ? readDouble(*value) : std::nullopt;
}
inline std::optional<QString> nullableText(const Json* value) {
    return value != nullptr ? nullableText(*value) : std::nullopt;
}
inline std::optional<int> minutesFromClock(const Json* value) {
    return value != nullptr ? minutesFromClock(*value) : std::nullopt;
}

// Conversions between the JSON library's UTF-8 strings and Qt text.
inline QString qtText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string utf8Text(const QString& text) {
    return text.toStdString();
}
// A text as a JSON string, none as null: how a record writes an optional text back.
Json optionalJson(const std::optional<QString>& text);

// While one lives on a thread, the texts that jsonText (and so textOr) and sharedText make on
// that thread are shared: from its second appearance on, a text gives the QString made then,
// one buffer for all. Reading a reply of thousands of records repeats the same school, status
// or date thousands of times; under a TextSharing the records hold two copies of each instead
// of thousands, and a text that comes only once costs a hash, not a copy. Scopes nest; each
// thread has its own.
class TextSharing {
public:
    TextSharing();
    ~TextSharing();
    TextSharing(const TextSharing&) = delete;
    TextSharing& operator=(const TextSharing&) = delete;

private:
    friend QString sharedText(QString text);
    friend QString jsonText(const Json& value);
    struct Table;
    std::unique_ptr<Table> table_;
    TextSharing* outer_;
};

// `text` itself, or under a TextSharing the equal text made before in its scope.
QString sharedText(QString text);

// How deep arrays and objects may nest in JSON from outside (a reply, a stored record): the
// readers, copies and text forms of a value walk it recursively, so what nests deeper is
// refused as unreadable. Real replies nest a handful of levels.
inline constexpr int maximumJsonDepth = 1024;

// Whether arrays and objects in JSON text nest deeper than `limit` levels ([1] nests one level,
// {"a":[]} two). Exact for valid JSON; for other bytes the answer does not matter, as no parser
// takes them. One pass over the bytes, without allocating.
bool nestsDeeperThan(QByteArrayView bytes, int limit);

// Parses UTF-8 bytes as JSON; invalid bytes or syntax, and nesting deeper than
// maximumJsonDepth, give a discarded value (check with is_discarded()) instead of throwing.
Json parseJson(QByteArrayView bytes);

// Compact JSON (no whitespace between tokens) as UTF-8 bytes.
QByteArray compactJson(const Json& value);
