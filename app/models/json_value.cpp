#include "models/json_value.h"

#include <QByteArray>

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

Json parseJson(const QByteArray& bytes) {
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QByteArray compactJson(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
