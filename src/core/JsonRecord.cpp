/*
 * Holds the non-template base of the record readers: member folds missing and null into nullptr,
 * and fail turns a mismatch into a DecodeError naming the key. Integers pass through
 * clampedInteger, then optionalInteger, then optionalCount, each adding one rule to the result
 * before it.
 */
#include "core/JsonRecord.h"

#include <cmath>
#include <cstdint>

namespace ph::wire {

void fail(const char *key, const char *expected)
{
    throw DecodeError(std::string("\"") + key + "\": expected " + expected);
}

const Json &requireObject(const Json &value, const char *record)
{
    if (!value.is_object())
        fail(record, "an object");
    return value;
}

const Json *member(const Json &object, const char *key)
{
    // The returned pointer refers into `object`, so it must not outlive it or a change to it.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString toQString(const Json &stringValue)
{
    const std::string &text = stringValue.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<qint64> clampedInteger(const Json &value)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // Tested first because is_number_integer also holds for unsigned values, and reading one above
    // kMax as signed would turn it negative.
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        return unsignedValue > std::uint64_t(kMax) ? kMax : qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 3.0 passes and becomes 3, while 3.5, NaN and infinity give nothing.
        if (!std::isfinite(d) || d != std::trunc(d))
            return std::nullopt;
        // 2^63 is exactly representable; anything at or beyond it clamps.
        if (d >= 9223372036854775808.0)
            return kMax;
        if (d <= -9223372036854775808.0)
            return kMin;
        // The cast is defined only because both range checks came before it.
        return qint64(d);
    }
    return std::nullopt;
}

std::optional<qint64> optionalInteger(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    const auto integer = clampedInteger(*value);
    if (!integer)
        fail(key, "an integer");
    return integer;
}

std::optional<qint64> optionalCount(const Json &object, const char *key)
{
    const auto value = optionalInteger(object, key);
    // -3 becomes 0, but an absent count stays absent.
    if (value && *value < 0)
        return 0;
    return value;
}

} // namespace ph::wire
