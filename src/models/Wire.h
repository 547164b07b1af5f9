#pragma once

// Reading and writing the backend's JSON records.
//
// Every record of this library names its keys and has a static
// `fromJson(const Json &)` that throws DecodeError, and/or a `toJson()`.
// Most records list their members once, as a table of fields (field,
// fieldOrEmpty) that serves both directions. The readers below give the
// three styles the records use:
//   - required<T>: the member must be there, non-null and of the right type;
//   - optional<T>: missing or null is absent, a wrong type still fails;
//   - lenient<T>:  any failure gives absent.
// Lists that keep their good elements and count the bad ones go through
// readEach. Writing leaves absent members out; no null is written.

#include "core/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace ph::models {

// A record that did not decode; the text names the member that failed.
class DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

template<typename T>
concept Decodable = requires(const Json &value)
{
    {
        T::fromJson(value)
        } -> std::same_as<T>;
};

template<typename T>
concept Encodable = requires(const T &record)
{
    {
        record.toJson()
        } -> std::same_as<Json>;
};

// The elements of a list that decoded, in order, and how many did not.
template<typename T> struct DecodedList
{
    QList<T> items;
    qint64 dropped = 0;
};

namespace wire {

[[noreturn]] void fail(const char *key, const char *expected);

// The value as an object; throws when it is something else.
inline const Json &object(const Json &value, const char *record)
{
    if (!value.is_object())
        fail(record, "an object");
    return value;
}

// The member, or nullptr when it is missing or null.
inline const Json *member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

inline QString toQString(const Json &value)
{
    const std::string &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Converts a present, non-null value strictly.
template<typename T> T read(const Json &value, const char *key)
{
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.is_string())
            fail(key, "a string");
        return toQString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            fail(key, "a boolean");
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, qint64>) {
        if (value.is_number_unsigned()) {
            if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
                fail(key, "a 64-bit integer");
            return qint64(value.get<quint64>());
        }
        if (!value.is_number_integer())
            fail(key, "an integer");
        return value.get<qint64>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.is_number())
            fail(key, "a number");
        return value.get<double>();
    } else if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        if (!value.is_object())
            fail(key, "an object of strings");
        QMap<QString, QString> map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), read<QString>(it.value(), key));
        return map;
    } else if constexpr (Decodable<T>) {
        return T::fromJson(value);
    } else {
        static_assert(
            requires { typename T::value_type; }, "no reader for this type");
        using Element = typename T::value_type;
        if (!value.is_array())
            fail(key, "a list");
        T list;
        list.reserve(qsizetype(value.size()));
        for (const Json &element : value)
            list.append(read<Element>(element, key));
        return list;
    }
}

template<typename T> T required(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        fail(key, "a value");
    return read<T>(*value, key);
}

template<typename T> std::optional<T> optional(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return read<T>(*value, key);
}

template<typename T> std::optional<T> lenient(const Json &object, const char *key)
{
    try {
        return optional<T>(object, key);
    } catch (const DecodeError &) {
        return std::nullopt;
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

// Decodes each element of a list on its own: the ones that fail are left out
// and counted. Anything but a list gives an empty list.
template<Decodable T> DecodedList<T> readEach(const Json &list)
{
    DecodedList<T> result;
    if (!list.is_array())
        return result;
    result.items.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        try {
            result.items.append(T::fromJson(element));
        } catch (const DecodeError &) {
            ++result.dropped;
        } catch (const Json::exception &) {
            ++result.dropped;
        }
    }
    return result;
}

// The same for a member; missing or null gives an empty list.
template<Decodable T> DecodedList<T> readEach(const Json &object, const char *key)
{
    const Json *list = member(object, key);
    return list ? readEach<T>(*list) : DecodedList<T> {};
}

template<typename T> Json write(const T &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return value.toStdString();
    } else if constexpr (
        std::is_same_v<T, bool> || std::is_same_v<T, qint64> || std::is_same_v<T, double> || std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, QMap<QString, QString>>) {
        Json map = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            map[it.key().toStdString()] = it.value().toStdString();
        return map;
    } else if constexpr (Encodable<T>) {
        return value.toJson();
    } else {
        Json list = Json::array();
        for (const auto &element : value)
            list.push_back(write(element));
        return list;
    }
}

template<typename T> void put(Json &object, const char *key, const T &value)
{
    object[key] = write(value);
}

template<typename T> void put(Json &object, const char *key, const std::optional<T> &value)
{
    if (value)
        object[key] = write(*value);
}

// A record's member and its JSON key. A std::optional member is absent when
// the key is missing or null; any other member is required, unless it is
// declared with fieldOrEmpty, which gives an empty value instead.
template<typename Record, typename Member, bool OrEmpty = false> struct Field
{
    const char *key;
    Member Record::*member;
};

template<typename Record, typename Member>
constexpr Field<Record, Member> field(const char *key, Member Record::*member)
{
    return {key, member};
}

template<typename Record, typename Member>
constexpr Field<Record, Member, true> fieldOrEmpty(const char *key, Member Record::*member)
{
    return {key, member};
}

template<typename T> inline constexpr bool isOptional = false;
template<typename T> inline constexpr bool isOptional<std::optional<T>> = true;

template<typename Record, typename Member, bool OrEmpty>
void readField(const Json &object, Record &record, const Field<Record, Member, OrEmpty> &field)
{
    Member &target = record.*field.member;
    if constexpr (isOptional<Member>)
        target = optional<typename Member::value_type>(object, field.key);
    else if constexpr (OrEmpty)
        target = optional<Member>(object, field.key).value_or(Member());
    else
        target = required<Member>(object, field.key);
}

// Decodes a record strictly from its field table.
template<typename Record, typename... Fields>
Record decodeFields(const Json &value, const char *record, const std::tuple<Fields...> &fields)
{
    const Json &object = wire::object(value, record);
    Record result {};
    std::apply([&](const auto &...each) { (readField(object, result, each), ...); }, fields);
    return result;
}

// Writes every member of the table; absent optional members are left out.
template<typename Record, typename... Fields>
Json encodeFields(const Record &record, const std::tuple<Fields...> &fields)
{
    Json object = Json::object();
    std::apply([&](const auto &...each) { (put(object, each.key, record.*each.member), ...); }, fields);
    return object;
}

} // namespace wire

// Decodes a record without throwing; `error` receives the reason on failure.
template<Decodable T> std::optional<T> decode(const Json &value, QString *error = nullptr)
{
    try {
        return T::fromJson(value);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Parses a reply body and decodes it.
template<Decodable T> std::optional<T> decode(QByteArrayView body, QString *error = nullptr)
{
    const std::optional<Json> value = ph::json::parse(body);
    if (!value) {
        if (error)
            *error = QStringLiteral("the reply is not JSON");
        return std::nullopt;
    }
    return decode<T>(*value, error);
}

// Lets nlohmann's `get<T>()` and `Json(record)` use the records.
template<Decodable T> void from_json(const Json &value, T &record)
{
    record = T::fromJson(value);
}

template<Encodable T> void to_json(Json &value, const T &record)
{
    value = record.toJson();
}

// A stable identity made from a record's own texts: the same texts always
// give the same identity, in every run.
QString contentIdentity(std::initializer_list<QStringView> parts);

} // namespace ph::models
