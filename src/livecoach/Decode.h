#pragma once

// Readers for the live-coach socket's JSON frames. Two families:
//  - strict readers (namespace `strict`) for records that either decode whole
//    or fail: a present, non-null value of the wrong JSON kind throws
//    DecodeError, and so does a missing required key;
//  - lenient readers (namespace `lenient`) for the lifecycle frames, where a
//    value of another kind simply reads as absent.
// Numbers never overflow: integers beyond the signed 64-bit range are clamped
// to it, and counts are clamped at zero.

#include "core/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace ph::livecoach {

class DecodeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The integer value of an integer-valued JSON number, clamped to the signed
// 64-bit range; nothing for another kind or a number with a fraction.
std::optional<qint64> integerValue(const Json &value);
QString toQString(const Json &stringValue);

// A JSON value as the QVariant QML reads: objects become QVariantMap, arrays
// QVariantList.
QVariant toVariant(const Json &value);

// Writes `value` under `key` when present; absent values are left out.
template<typename T> void putOptional(Json &object, const char *key, const std::optional<T> &value)
{
    if (value)
        object[key] = *value;
}

Json stringArray(const QStringList &list);

// A JSON array of records, each written by `write` (their toJson() without one).
template<typename T, typename Write> Json recordArray(const QList<T> &list, Write write)
{
    Json array = Json::array();
    for (const T &record : list)
        array.push_back(write(record));
    return array;
}
template<typename T> Json recordArray(const QList<T> &list)
{
    return recordArray(list, [](const T &record) { return record.toJson(); });
}

namespace strict {

// The member, or nullptr when it is missing or null.
const Json *member(const Json &object, const char *key);
void requireObject(const Json &value, const char *what);

QString string(const Json &object, const char *key);
std::optional<QString> optString(const Json &object, const char *key);
QString stringOr(const Json &object, const char *key, const QString &fallback);
std::optional<qint64> optInt(const Json &object, const char *key);
// An integer member that counts something: clamped at zero.
std::optional<qint64> optCount(const Json &object, const char *key);
std::optional<double> optDouble(const Json &object, const char *key);
std::optional<bool> optBool(const Json &object, const char *key);
bool boolOr(const Json &object, const char *key, bool fallback);
QStringList stringList(const Json &object, const char *key);
std::optional<QStringList> optStringList(const Json &object, const char *key);

// A list of records read by `read` from each element; missing or null gives
// an empty list; any element that fails fails the whole list.
template<typename Read> auto list(const Json &object, const char *key, Read read)
{
    using T = decltype(read(std::declval<const Json &>()));
    QList<T> result;
    const Json *value = member(object, key);
    if (!value)
        return result;
    if (!value->is_array())
        throw DecodeError(std::string("\"") + key + "\" is not an array");
    result.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        result.append(read(element));
    return result;
}

template<typename Read> auto optList(const Json &object, const char *key, Read read)
{
    using T = decltype(read(std::declval<const Json &>()));
    if (!member(object, key))
        return std::optional<QList<T>>();
    return std::optional<QList<T>>(list(object, key, read));
}

template<typename Read> auto optRecord(const Json &object, const char *key, Read read)
{
    using T = decltype(read(std::declval<const Json &>()));
    const Json *value = member(object, key);
    if (!value)
        return std::optional<T>();
    return std::optional<T>(read(*value));
}

} // namespace strict

namespace lenient {

QString stringOr(const Json &object, const char *key, const QString &fallback = {});
std::optional<QString> optString(const Json &object, const char *key);
std::optional<qint64> optInt(const Json &object, const char *key);
std::optional<double> optDouble(const Json &object, const char *key);
std::optional<bool> optBool(const Json &object, const char *key);

} // namespace lenient

// Decodes `bytes` as one JSON object read by `read`; nothing when the bytes
// are not JSON or the record fails. `error` receives the reason.
template<typename Read>
auto decodeBytes(QByteArrayView bytes, Read read, QString *error = nullptr)
    -> std::optional<decltype(read(std::declval<const Json &>()))>
{
    const std::optional<Json> json = ph::json::parse(bytes);
    if (!json) {
        if (error)
            *error = QStringLiteral("not JSON");
        return std::nullopt;
    }
    try {
        return read(*json);
    } catch (const DecodeError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace ph::livecoach
