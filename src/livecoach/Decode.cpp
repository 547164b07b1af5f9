#include "livecoach/Decode.h"

#include <cmath>
#include <limits>

namespace ph::livecoach {

namespace {

constexpr qint64 kMaxInt = std::numeric_limits<qint64>::max();
constexpr qint64 kMinInt = std::numeric_limits<qint64>::min();

[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw DecodeError(std::string("\"") + key + "\" is not " + expected);
}

} // namespace

std::optional<qint64> integerValue(const Json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        return unsignedValue > std::uint64_t(kMaxInt) ? kMaxInt : qint64(unsignedValue);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        // 2^63 is exactly representable; anything at or beyond it clamps.
        if (d >= 9223372036854775808.0)
            return kMaxInt;
        if (d <= -9223372036854775808.0)
            return kMinInt;
        return qint64(d);
    }
    return std::nullopt;
}

QString toQString(const Json &stringValue)
{
    const auto &text = stringValue.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Json stringArray(const QStringList &list)
{
    Json array = Json::array();
    for (const QString &s : list)
        array.push_back(s);
    return array;
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QVariant::fromValue(*integerValue(value));
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return toQString(value);
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const Json &element : value)
            list.append(toVariant(element));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary: return {};
    }
    return {};
}

namespace strict {

const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        throw DecodeError(std::string(what) + " is not an object");
}

QString string(const Json &object, const char *key)
{
    if (const auto value = optString(object, key))
        return *value;
    throw DecodeError(std::string("\"") + key + "\" is missing");
}

std::optional<QString> optString(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a string");
    return toQString(*value);
}

QString stringOr(const Json &object, const char *key, const QString &fallback)
{
    return optString(object, key).value_or(fallback);
}

std::optional<qint64> optInt(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto integer = integerValue(*value);
    if (!integer)
        wrongKind(key, "an integer");
    return integer;
}

std::optional<qint64> optCount(const Json &object, const char *key)
{
    const auto value = optInt(object, key);
    if (value && *value < 0)
        return 0;
    return value;
}

std::optional<double> optDouble(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

std::optional<bool> optBool(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "a boolean");
    return value->get<bool>();
}

bool boolOr(const Json &object, const char *key, bool fallback)
{
    return optBool(object, key).value_or(fallback);
}

QStringList stringList(const Json &object, const char *key)
{
    return list(object, key, [key](const Json &element) {
        if (!element.is_string())
            wrongKind(key, "a list of strings");
        return toQString(element);
    });
}

std::optional<QStringList> optStringList(const Json &object, const char *key)
{
    if (!member(object, key))
        return std::nullopt;
    return stringList(object, key);
}

} // namespace strict

namespace lenient {

QString stringOr(const Json &object, const char *key, const QString &fallback)
{
    return optString(object, key).value_or(fallback);
}

std::optional<QString> optString(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return toQString(*it);
}

std::optional<qint64> optInt(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return integerValue(*it);
}

std::optional<double> optDouble(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

std::optional<bool> optBool(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

} // namespace lenient

} // namespace ph::livecoach
