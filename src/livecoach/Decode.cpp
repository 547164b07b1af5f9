/*
 * Turns parsed JSON values into Qt types, either one integer that may be absent or a whole tree
 * for QML.
 */
#include "livecoach/Decode.h"

namespace ph::livecoach {

std::optional<qint64> lenientInt(const Json &object, const char *key)
{
    const Json *value = wire::member(object, key);
    return value ? wire::clampedInteger(*value) : std::nullopt;
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    // An unsigned value above 9223372036854775807 is clamped to it, as a signed 64-bit integer
    // cannot hold more.
    case Json::value_t::number_unsigned: return QVariant::fromValue(*wire::clampedInteger(value));
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return wire::toQString(value);
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        // Recurses once per nesting level, keeping the order of the elements.
        for (const Json &element : value)
            list.append(toVariant(element));
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the members' order in the JSON text does not reach QML.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary: return {};
    }
    return {};
}

} // namespace ph::livecoach
