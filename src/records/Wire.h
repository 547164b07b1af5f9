#pragma once

// Reading and writing the backend's JSON records.
//
// Every record of this library names its keys and has a static
// `fromJson(const Json &)` that throws DecodeError, and/or a `toJson()`.
// Most records list their members once, as a table of fields (wire::field,
// wire::fieldOrEmpty) that serves both directions; the readers and writers
// are those of core/JsonRecord.h.

#include "core/Expected.h"
#include "core/JsonRecord.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace ph::records {

using wire::Decodable;
using wire::DecodeError;
using wire::Encodable;

// Decodes a record without throwing: the record, or the reason it did not
// decode. The records' DecodeError (and the JSON library's exceptions) stop
// here.
template<Decodable T> Expected<T, QString> decode(const Json &value)
{
    try {
        return T::fromJson(value);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Parses a reply body and decodes it.
template<Decodable T> Expected<T, QString> decode(QByteArrayView body)
{
    const std::optional<Json> value = ph::json::parse(body);
    if (!value)
        return QStringLiteral("the reply is not JSON");
    return decode<T>(*value);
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

} // namespace ph::records
