#pragma once

// Reading the live-coach socket's JSON frames. Records use the readers of
// core/JsonRecord.h: the strict ones (wire::optional, wire::required, ...) for
// records that either decode whole or fail with DecodeError, and
// wire::lenient for the lifecycle frames, where a value of another kind
// simply reads as absent. Integers are the one thing read differently here:
// any integer-valued number is accepted and clamped to the signed 64-bit
// range rather than rejected, and counts are clamped at zero.

#include "core/JsonRecord.h"

#include <QVariant>

#include <optional>

namespace ph::livecoach {

using wire::DecodeError;
using wire::optionalCount;
using wire::optionalInteger;
using wire::putOptional;
using wire::recordArray;

// As optionalInteger, but a value of another kind reads as absent.
std::optional<qint64> lenientInt(const Json &object, const char *key);

// A JSON value as the QVariant QML reads: objects become QVariantMap, arrays
// QVariantList.
QVariant toVariant(const Json &value);

} // namespace ph::livecoach
