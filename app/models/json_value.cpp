#include "models/json_value.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// A real in plain decimal notation with at least one digit after the point: the shortest
// digits that read back to the same double, placed without an exponent ("4.0", "0.00001",
// "1000000000000000.0"). Not-a-number and the infinities have no JSON form (the writer turns
// them into null), so they give the empty text as null does.
QString realText(double real) {
    if (!std::isfinite(real)) {
        return {};
    }
    // The shortest round-trip digits in scientific form: "-d.ddde+XX".
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific);
    if (error != std::errc()) {
        return {};
    }
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits += c;
        }
    }

    std::string text = negative ? "-" : "";
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            text += digits;
            text.append(whole - digits.size(), '0');
            text += ".0";
        } else {
            text += digits.substr(0, whole);
            text += '.';
            text += digits.substr(whole);
        }
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Texts longer than this are seldom repeated (summaries, addresses): they are not looked up.
constexpr std::size_t longestSharedText = 64;
// The texts met so far, by a bit of their hash: a text is kept for sharing only when it comes
// a second time, so the many texts that come once (names, addresses, numbers) cost a hash and
// no copy.
constexpr std::size_t seenBits = std::size_t(1) << 20;

// Hashes a text by its UTF-8 bytes, so a lookup needs no copy of the key.
struct Utf8Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>()(text);
    }
};

thread_local TextSharing* currentSharing = nullptr;

} // namespace

struct TextSharing::Table {
    std::vector<std::uint64_t> seen = std::vector<std::uint64_t>(seenBits / 64);
    std::unordered_map<std::string, QString, Utf8Hash, std::equal_to<>> byUtf8;
    QSet<QString> made;

    QString fromUtf8(const std::string& utf8) {
        if (utf8.size() > longestSharedText) {
            return qtText(utf8);
        }
        const std::size_t hash = Utf8Hash()(utf8);
        std::uint64_t& word = seen[(hash / 64) % seen.size()];
        const std::uint64_t bit = std::uint64_t(1) << (hash % 64);
        if ((word & bit) == 0) {
            word |= bit;
            return qtText(utf8);
        }
        const auto found = byUtf8.find(std::string_view(utf8));
        if (found != byUtf8.end()) {
            return found->second;
        }
        return byUtf8.emplace(utf8, qtText(utf8)).first->second;
    }
};

TextSharing::TextSharing() : table_(std::make_unique<Table>()), outer_(currentSharing) {
    currentSharing = this;
}

TextSharing::~TextSharing() {
    currentSharing = outer_;
}

QString sharedText(QString text) {
    if (currentSharing == nullptr || static_cast<std::size_t>(text.size()) > longestSharedText) {
        return text;
    }
    QSet<QString>& made = currentSharing->table_->made;
    const auto found = made.constFind(text);
    if (found != made.cend()) {
        return *found;
    }
    made.insert(text);
    return text;
}

QString jsonText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        if (currentSharing != nullptr) {
            return currentSharing->table_->fromUtf8(value.get_ref<const std::string&>());
        }
        return qtText(value.get_ref<const std::string&>());
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_float:
        return realText(value.get<double>());
    default:
        // Integers print their digits. A text inside an array or object that is not valid
        // UTF-8 prints with replacement characters instead of throwing: reading a value never
        // fails.
        return qtText(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

const Json* presentMember(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
    return firstPresentOf(keys, [&object](const char* key) { return presentMember(object, key); });
}

QString textOr(const Json* value, const QString& fallback) {
    return value != nullptr ? jsonText(*value) : fallback;
}

std::optional<qint64> saturatedInteger(const Json& value) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(largest) ? largest : static_cast<qint64>(number);
    }
    case Json::value_t::number_float: {
        const double whole = std::trunc(value.get<double>());
        if (std::isnan(whole)) {
            return std::nullopt;
        }
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (whole >= limit) {
            return largest;
        }
        if (whole <= -limit) {
            return std::numeric_limits<qint64>::min();
        }
        return static_cast<qint64>(whole);
    }
    default:
        return std::nullopt;
    }
}

bool nestsDeeperThan(QByteArrayView bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

Json parseJson(QByteArrayView bytes) {
    if (nestsDeeperThan(bytes, maximumJsonDepth)) {
        return Json(Json::value_t::discarded);
    }
    return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

QByteArray compactJson(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// ---- value rules

namespace {

// Arrays and objects print as JSON, which never reads as a number or a clock.
bool isStructured(const Json& value) {
    return value.is_structured() || value.is_binary() || value.is_discarded();
}

// A whole number written in decimal, surrounding blanks and a leading sign allowed.
std::optional<qint64> wholeNumber(QStringView text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

qint64 readInt(const Json& value) {
    if (value.is_number()) {
        // A real that is not a number reads as 0, like any other unreadable value.
        return saturatedInteger(value).value_or(0);
    }
    if (isStructured(value)) {
        return 0;
    }
    return wholeNumber(jsonText(value)).value_or(0);
}

std::optional<double> readDouble(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::number_integer:
        return static_cast<double>(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(value.get<quint64>());
    default: {
        if (isStructured(value)) {
            return std::nullopt;
        }
        bool ok = false;
        const double number = jsonText(value).trimmed().toDouble(&ok);
        // "nan" and "inf" are not ratings; a value beyond the range of a real is unreadable.
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    }
}

std::optional<QString> nullableText(const Json& value) {
    if (value.is_null() || value.is_discarded()) {
        return std::nullopt;
    }
    QString text = jsonText(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(std::move(text));
}

std::optional<int> minutesFromClock(const Json& value) {
    if (isStructured(value)) {
        return std::nullopt;
    }
    const QString text = jsonText(value).trimmed();
    const QList<QStringView> parts = QStringView(text).split(u':');
    if (parts.size() < 2) {
        return std::nullopt;
    }
    const std::optional<qint64> hour = wholeNumber(parts.at(0));
    const std::optional<qint64> minute = wholeNumber(parts.at(1));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) {
        return std::nullopt;
    }
    return static_cast<int>(*hour * 60 + *minute);
}

Json optionalJson(const std::optional<QString>& text) {
    return text ? Json(utf8Text(*text)) : Json(nullptr);
}
