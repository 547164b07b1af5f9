#pragma once

// The home panel's day sections: the meetings running or still ahead today
// ("Up next"), tomorrow's, and open loops, each in start order. Days are the
// zone's calendar days, so a day of 23 or 25 hours keeps its midnights. Pure.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace ph::brief {

struct DaySection
{
    enum class Kind { UpNext, Tomorrow, OpenLoops };
    Kind kind = Kind::UpNext;
    QStringList ids;
    friend bool operator==(const DaySection &, const DaySection &) = default;
};

struct DayEntry
{
    QString eventId;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
};

// Keeps the entries with a start before the day after tomorrow whose end (or
// start plus 30 minutes without one) is not before `now`; sorted by start,
// stable. At most five open loops. Empty sections are left out.
QList<DaySection> buildDaySections(const QList<DayEntry> &entries, const QStringList &openLoops, const QDateTime &now,
                                   const QTimeZone &zone);

QString daySectionTitle(DaySection::Kind kind);

} // namespace ph::brief
