/*
 * Turns instants into display text by choosing an ICU skeleton for each use and passing it, with
 * the calendar's zone and locale, through one local helper.
 */
#include "calls/DateText.h"

#include "core/DateFormat.h"

namespace ph::calls {
namespace {

QString format(const QDateTime &date, const CalendarContext &calendar, const char *skeleton)
{
    return formatDate(date, skeleton, calendar.zone, calendar.locale, DatePattern::Skeleton);
}

} // namespace

QString shortDateText(const QDateTime &date, const QDateTime &now, const CalendarContext &calendar)
{
    // Both years are read in the calendar's zone: 23:30 UTC on 31 December already belongs to the
    // next year in Berlin.
    const bool sameYear = date.toTimeZone(calendar.zone).date().year() == now.toTimeZone(calendar.zone).date().year();
    return format(date, calendar, sameYear ? "EEEdMMM" : "EEEdMMMy");
}

QString timeText(const QDateTime &date, const CalendarContext &calendar)
{
    // In a skeleton, j stands for the locale's preferred hour style.
    return format(date, calendar, "jmm");
}

QString dateText(const std::optional<QDateTime> &date, const QDateTime &now, const CalendarContext &calendar)
{
    if (!date)
        return {};
    return shortDateText(*date, now, calendar) + QStringLiteral(", ") + timeText(*date, calendar);
}

QString headerDateText(const QDateTime &date, const CalendarContext &calendar)
{
    return format(date, calendar, "EEEMMMdjmm");
}

} // namespace ph::calls
