#pragma once

// What was on the user's screen around a meeting: the places seen in the ten
// minutes before it, during it and in the twenty minutes after, personal and
// ambient surfaces left out, written as a few lines per meeting. Pure
// functions; any thread.

#include "workmemory/WorkMemoryDigest.h"
#include "workmemory/WorkMemoryText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::workmemory::WorkMemoryMeetingJoin {

inline constexpr qint64 kBeforeSeconds = 600;
inline constexpr qint64 kAfterSeconds = 1200;
inline constexpr qsizetype kMaxLabels = 6;

struct Meeting
{
    QString id;
    QString title;
    QDateTime startedAt;
    QDateTime endedAt;
    friend bool operator==(const Meeting &, const Meeting &) = default;
};

struct Join
{
    Meeting meeting;
    QStringList before;
    QStringList during;
    QStringList after;
    friend bool operator==(const Join &, const Join &) = default;
};

std::optional<QString> placeLabel(const WorkMemoryDigest::Visit &visit);
// The distinct labels of the visits in [start, end), at most six, in the
// visits' order.
QStringList labels(const QDateTime &start, const QDateTime &end, const QList<WorkMemoryDigest::Visit> &sorted);
// The join of one meeting over visits sorted by capture time.
Join join(const Meeting &meeting, const QList<WorkMemoryDigest::Visit> &sorted);
QString render(const Join &join, const WorkMemoryCalendar &calendar);

} // namespace ph::workmemory::WorkMemoryMeetingJoin
