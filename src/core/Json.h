#pragma once

// The one JSON library for every wire record and stored file. nlohmann::json
// keeps integers, floating numbers and booleans apart, and its objects write
// their keys sorted. These converters let records hold Qt types.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace ph {
using Json = nlohmann::json;
}

namespace nlohmann {

template<> struct adl_serializer<QString>
{
    static void to_json(json &j, const QString &s) { j = s.toStdString(); }
    static void from_json(const json &j, QString &s) { s = QString::fromStdString(j.get<std::string>()); }
};

// Times travel as ISO 8601 text in UTC with milliseconds ("2025-03-01T14:05:09.123Z").
template<> struct adl_serializer<QDateTime>
{
    static void to_json(json &j, const QDateTime &t);
    static void from_json(const json &j, QDateTime &t); // throws json::type_error when not a time
};

template<typename T> struct adl_serializer<std::optional<T>>
{
    static void to_json(json &j, const std::optional<T> &value)
    {
        if (value)
            j = *value;
        else
            j = nullptr;
    }
    static void from_json(const json &j, std::optional<T> &value)
    {
        if (j.is_null())
            value.reset();
        else
            value = j.get<T>();
    }
};

template<typename T> struct adl_serializer<QList<T>>
{
    static void to_json(json &j, const QList<T> &list)
    {
        j = json::array();
        for (const T &element : list)
            j.push_back(element);
    }
    static void from_json(const json &j, QList<T> &list)
    {
        if (!j.is_array())
            throw json::type_error::create(302, "type must be array, but is " + std::string(j.type_name()), &j);
        list.clear();
        list.reserve(qsizetype(j.size()));
        for (const json &element : j)
            list.append(element.get<T>());
    }
};

} // namespace nlohmann

namespace ph::json {

// Parses without throwing; nothing when the text is not JSON.
std::optional<Json> parse(QByteArrayView text);
// Compact text; keys of objects come out sorted.
QByteArray dump(const Json &value);
// Indented text for files people read, ending with a line feed.
QByteArray dumpPretty(const Json &value);

// ISO 8601 time text with or without fractional seconds and zone.
std::optional<QDateTime> parseIsoDate(const QString &text);
QString formatIsoDate(const QDateTime &time);

// The member `key` of `object` as T: nothing when absent, null or of another
// type (a tolerant read). Integers are accepted where a floating number is asked.
template<typename T> std::optional<T> optionalMember(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    try {
        if constexpr (std::is_same_v<T, bool>) {
            if (!it->is_boolean())
                return std::nullopt;
        } else if constexpr (std::is_integral_v<T>) {
            if (!it->is_number_integer())
                return std::nullopt;
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!it->is_number())
                return std::nullopt;
        } else if constexpr (std::is_same_v<T, QString>) {
            if (!it->is_string())
                return std::nullopt;
        }
        return it->get<T>();
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

} // namespace ph::json
