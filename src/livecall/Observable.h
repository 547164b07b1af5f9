#pragma once

// Small helpers of the live-call state objects: one observable write, and the
// QVariant forms that QML reads of optional values and records.

#include "livecoach/Decode.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace ph::livecall {

// Stores `value` and emits `changed` when it differs from what was there.
template<typename Owner, typename T>
void assignAndNotify(Owner *owner, T &field, const T &value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(owner->*changed)();
}

// A record's JSON form as QVariantMap; null when absent.
template<typename Record> QVariant variantOf(const std::optional<Record> &record)
{
    return record ? livecoach::toVariant(record->toJson()) : QVariant();
}

// An optional value as QML reads it: undefined when absent.
inline QVariant variantOf(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

inline QVariant variantOf(const std::optional<bool> &value)
{
    return value ? QVariant(*value) : QVariant();
}

inline QVariant variantOf(const std::optional<QStringList> &list)
{
    return list ? QVariant(*list) : QVariant();
}

} // namespace ph::livecall
