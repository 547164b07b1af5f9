#pragma once

// Dates printed through ICU in a given zone and locale. A formatter is slow
// to open (a skeleton's pattern generator most of all), so each pattern, zone
// and locale keeps one per thread; lists print a date on every row they draw.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace ph {

enum class DatePattern {
    Exact, // the pattern as written ("EEEE, d MMMM", "h:mm")
    Skeleton, // fields only ("EEEdMMM", "jmm"): the locale chooses order and separators
    DateStyle, // the locale's own date, no time: "short", "medium", "long" or "full"
};

// `date` in `zone` (UTC when the zone is invalid) and `locale`. A skeleton
// the locale cannot resolve is used as a pattern; a pattern ICU refuses
// prints nothing.
QString formatDate(const QDateTime &date, const char *pattern, const QTimeZone &zone, const QLocale &locale,
                   DatePattern kind = DatePattern::Exact);

} // namespace ph
