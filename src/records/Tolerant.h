#pragma once

// Field-by-field reading for the records that must survive a bad member: a
// member of the wrong type is absent and never fails its record, and a list
// keeps its good elements and counts the ones it left out (DecodeTally), so a
// caller can log how much of a reply it could not read.

#include "records/Wire.h"

#include <QList>
#include <QString>

#include <optional>
#include <tuple>
#include <type_traits>

namespace ph::records {

// The elements left out while one record was read.
struct DecodeTally
{
    qint64 dropped = 0;
};

// A record that reads itself member by member: `read` never throws for a
// member, and fails (DecodeError) only when the value is not an object.
template<typename T>
concept TolerantRecord = requires(const Json &value, DecodeTally &tally)
{
    {
        T::read(value, tally)
        } -> std::same_as<T>;
};

namespace tolerant {

template<typename T> inline constexpr bool isList = false;
template<typename E> inline constexpr bool isList<QList<E>> = true;

// One present, non-null value as T; nothing when it does not fit.
template<typename T> std::optional<T> value(const Json &json, DecodeTally &tally)
{
    if constexpr (std::is_same_v<T, QString>) {
        if (!json.is_string())
            return std::nullopt;
        return wire::toQString(json);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean())
            return std::nullopt;
        return json.get<bool>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!json.is_number())
            return std::nullopt;
        return json.get<double>();
    } else if constexpr (std::is_same_v<T, qint64>) {
        if (json.is_number_integer() && !json.is_number_unsigned())
            return json.get<qint64>();
        if (json.is_number_unsigned() && json.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(json.get<quint64>());
        return std::nullopt;
    } else if constexpr (isList<T>) {
        using Element = typename T::value_type;
        if (!json.is_array())
            return std::nullopt;
        T list;
        list.reserve(qsizetype(json.size()));
        for (const Json &element : json) {
            if (element.is_null()) {
                ++tally.dropped;
                continue;
            }
            std::optional<Element> item = value<Element>(element, tally);
            if (item)
                list.append(std::move(*item));
            else
                ++tally.dropped;
        }
        return list;
    } else if constexpr (TolerantRecord<T>) {
        if (!json.is_object())
            return std::nullopt;
        return T::read(json, tally);
    } else {
        static_assert(wire::Decodable<T>, "no tolerant reader for this type");
        try {
            return T::fromJson(json);
        } catch (const wire::DecodeError &) {
            return std::nullopt;
        } catch (const Json::exception &) {
            return std::nullopt;
        }
    }
}

template<typename Record, typename Member, wire::FieldKind Kind>
void readField(const Json &object, Record &record, const wire::Field<Record, Member, Kind> &field, DecodeTally &tally)
{
    static_assert(wire::isOptional<Member>, "tolerant records hold optional members only");
    const Json *json = wire::member(object, field.key);
    if (json)
        record.*field.member = value<typename Member::value_type>(*json, tally);
}

// Reads every member of the table on its own; fails only when `json` is not an object.
template<typename Record, typename... Fields>
Record decodeFields(const Json &json, const char *name, const std::tuple<Fields...> &fields, DecodeTally &tally)
{
    const Json &object = wire::requireObject(json, name);
    Record result {};
    std::apply([&](const auto &...each) { (readField(object, result, each, tally), ...); }, fields);
    return result;
}

} // namespace tolerant

// An identity made from a record's whole content, for a record without a
// name of its own: the same content gives the same identity on every read.
QString encodedIdentity(const Json &encoded);

} // namespace ph::records
