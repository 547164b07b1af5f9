#pragma once

// Reading and writing JSON records: the backend's replies and the live-coach
// socket's frames.
//
// A record either decodes whole or throws DecodeError naming the member that
// failed. The member readers give the three styles records use:
//   - required<T>: the member must be there, non-null and of the right type;
//   - optional<T>: missing or null is absent, a wrong type still fails;
//   - lenient<T>:  any failure gives absent.
// orEmpty<T> is optional<T> with an empty value for absent; the *With forms
// take a reader for records that read themselves. Lists that keep their good
// elements and count the bad ones go through readEach. A record may list its
// members once, as a table of fields (field, fieldOrEmpty, fieldInteger,
// fieldCount) that serves both directions. Writing leaves absent members out; no null is written.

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
#include <type_traits>

namespace ph::wire {

// A record that did not decode; the text names the member that failed.
class DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A record with a static `fromJson(const Json &)` that throws DecodeError.
template<typename T>
concept Decodable = requires(const Json &value)
{
    {
        T::fromJson(value)
        } -> std::same_as<T>;
};

// A record with a `toJson()`.
template<typename T>
concept Encodable = requires(const T &record)
{
    {
        record.toJson()
        } -> std::same_as<Json>;
};

// Throws DecodeError: "`key`": expected `expected`.
[[noreturn]] void fail(const char *key, const char *expected);

// The value as an object; throws when it is something else.
const Json &requireObject(const Json &value, const char *record);

// The member, or nullptr when it is missing or null.
const Json *member(const Json &object, const char *key);

QString toQString(const Json &stringValue);

// The integer of an integer-valued JSON number of any kind, clamped to the
// signed 64-bit range; nothing for another kind or a number with a fraction.
std::optional<qint64> clampedInteger(const Json &value);

// An integer member of any integer-valued kind, clamped as above: missing or
// null is absent; a value of another kind throws DecodeError.
std::optional<qint64> optionalInteger(const Json &object, const char *key);
// An integer member that counts something: as optionalInteger, clamped at zero.
std::optional<qint64> optionalCount(const Json &object, const char *key);

// What the reader `Read` gives for one JSON value.
template<typename Read> using ReadResult = std::remove_cvref_t<std::invoke_result_t<Read, const Json &>>;

// A list whose elements are each read by `read`; anything but a list, or one
// element that fails, fails the whole list.
template<typename Read> QList<ReadResult<Read>> readList(const Json &value, const char *key, Read read)
{
    if (!value.is_array())
        fail(key, "a list");
    QList<ReadResult<Read>> list;
    list.reserve(qsizetype(value.size()));
    for (const Json &element : value)
        list.append(read(element));
    return list;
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
        return readList(value, key, [key](const Json &element) { return read<Element>(element, key); });
    }
}

// The member read by `read`; missing or null is absent.
template<typename Read> std::optional<ReadResult<Read>> optionalWith(const Json &object, const char *key, Read read)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return read(*value);
}

// A list member whose elements are read by `read`; missing or null is absent.
template<typename Read>
std::optional<QList<ReadResult<Read>>> optionalListWith(const Json &object, const char *key, Read read)
{
    return optionalWith(object, key, [key, &read](const Json &value) { return readList(value, key, read); });
}

// The same, but missing or null gives an empty list.
template<typename Read> QList<ReadResult<Read>> listWith(const Json &object, const char *key, Read read)
{
    return optionalListWith(object, key, read).value_or(QList<ReadResult<Read>>());
}

template<typename T> std::optional<T> optional(const Json &object, const char *key)
{
    return optionalWith(object, key, [key](const Json &value) { return read<T>(value, key); });
}

template<typename T> T required(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        fail(key, "a value");
    return read<T>(*value, key);
}

template<typename T> T orEmpty(const Json &object, const char *key)
{
    return optional<T>(object, key).value_or(T());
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

// The elements of a list that decoded, in order, and how many did not.
template<typename T> struct DecodedList
{
    QList<T> items;
    qint64 dropped = 0;
};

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

// A JSON array of the elements, each written by `write`.
template<typename T, typename Write> Json recordArray(const QList<T> &list, Write write)
{
    Json array = Json::array();
    for (const T &element : list)
        array.push_back(write(element));
    return array;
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
        return recordArray(value, [](const auto &element) { return write(element); });
    }
}

template<typename T> void put(Json &object, const char *key, const T &value)
{
    object[key] = write(value);
}

// Writes `value` under `key` when present; absent values are left out.
template<typename T> void putOptional(Json &object, const char *key, const std::optional<T> &value)
{
    if (value)
        object[key] = write(*value);
}

template<typename T> void put(Json &object, const char *key, const std::optional<T> &value)
{
    putOptional(object, key, value);
}

// How a field reads its member: a std::optional member is absent when the key
// is missing or null and any other member is required (Plain); OrEmpty gives
// an empty value instead of failing; Integer and Count read an optional
// integer with optionalInteger and optionalCount.
enum class FieldKind { Plain, OrEmpty, Integer, Count };

// A record's member and its JSON key, declared with field, fieldOrEmpty,
// fieldInteger or fieldCount.
template<typename Record, typename Member, FieldKind Kind = FieldKind::Plain> struct Field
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
constexpr Field<Record, Member, FieldKind::OrEmpty> fieldOrEmpty(const char *key, Member Record::*member)
{
    return {key, member};
}

template<typename Record>
constexpr Field<Record, std::optional<qint64>, FieldKind::Integer> fieldInteger(const char *key,
                                                                                std::optional<qint64> Record::*member)
{
    return {key, member};
}

template<typename Record>
constexpr Field<Record, std::optional<qint64>, FieldKind::Count> fieldCount(const char *key,
                                                                            std::optional<qint64> Record::*member)
{
    return {key, member};
}

template<typename T> inline constexpr bool isOptional = false;
template<typename T> inline constexpr bool isOptional<std::optional<T>> = true;

template<typename Record, typename Member, FieldKind Kind>
void readField(const Json &object, Record &record, const Field<Record, Member, Kind> &field)
{
    Member &target = record.*field.member;
    if constexpr (Kind == FieldKind::Integer)
        target = optionalInteger(object, field.key);
    else if constexpr (Kind == FieldKind::Count)
        target = optionalCount(object, field.key);
    else if constexpr (isOptional<Member>)
        target = optional<typename Member::value_type>(object, field.key);
    else if constexpr (Kind == FieldKind::OrEmpty)
        target = orEmpty<Member>(object, field.key);
    else
        target = required<Member>(object, field.key);
}

// A member whose JSON form is given by `Codec`: `static T read(const Json &,
// const char *key)` (throws DecodeError) and `static Json write(const T &)`,
// for values such as identifiers, enumerations and dates that have their own
// text. A std::optional member is absent when the key is missing or null.
template<typename Record, typename Member, typename Codec> struct CodecField
{
    const char *key;
    Member Record::*member;
};

template<typename Codec, typename Record, typename Member>
constexpr CodecField<Record, Member, Codec> fieldAs(const char *key, Member Record::*member)
{
    return {key, member};
}

template<typename Record, typename Member, typename Codec>
void readField(const Json &object, Record &record, const CodecField<Record, Member, Codec> &field)
{
    Member &target = record.*field.member;
    const Json *value = member(object, field.key);
    if constexpr (isOptional<Member>) {
        target = value ? std::optional(Codec::read(*value, field.key)) : std::nullopt;
    } else {
        if (!value)
            fail(field.key, "a value");
        target = Codec::read(*value, field.key);
    }
}

template<typename Record, typename Member, FieldKind Kind>
void writeField(Json &object, const Record &record, const Field<Record, Member, Kind> &field)
{
    put(object, field.key, record.*field.member);
}

template<typename Record, typename Member, typename Codec>
void writeField(Json &object, const Record &record, const CodecField<Record, Member, Codec> &field)
{
    const Member &value = record.*field.member;
    if constexpr (isOptional<Member>) {
        if (value)
            object[field.key] = Codec::write(*value);
    } else {
        object[field.key] = Codec::write(value);
    }
}

// Decodes a record strictly from its field table.
template<typename Record, typename... Fields>
Record decodeFields(const Json &value, const char *record, const std::tuple<Fields...> &fields)
{
    const Json &object = requireObject(value, record);
    Record result {};
    std::apply([&](const auto &...each) { (readField(object, result, each), ...); }, fields);
    return result;
}

// Writes every member of the table; absent optional members are left out.
template<typename Record, typename... Fields>
Json encodeFields(const Record &record, const std::tuple<Fields...> &fields)
{
    Json object = Json::object();
    std::apply([&](const auto &...each) { (writeField(object, record, each), ...); }, fields);
    return object;
}

} // namespace ph::wire
