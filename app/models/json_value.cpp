#include "models/json_value.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <limits>

QString jsonText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return qtText(value.get_ref<const std::string&>());
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Integers print their digits; reals print the shortest form that reads back the
        // same, always with a fraction or an exponent ("4.0", "0.1", "1e+21"). A text inside
        // an array or object that is not valid UTF-8 prints with replacement characters
        // instead of throwing: reading a value never fails.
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

Json parseJson(const QByteArray& bytes) {
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QByteArray compactJson(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
