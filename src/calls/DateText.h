#pragma once

// Dates as the list prints them, from the locale's own patterns (ICU's
// pattern generator): "Tue 4 Mar" in this year, "Tue 4 Mar 2024" in another,
// and the time in the locale's 12- or 24-hour style.

#include "calls/MeetingRow.h"

namespace ph::calls {

// The short date of `date` (year only when it differs from now's year).
QString shortDateText(const QDateTime &date, const QDateTime &now, const CalendarContext &calendar);
// The time of day ("14:05", "2:05 PM").
QString timeText(const QDateTime &date, const CalendarContext &calendar);
// "<short date>, <time>"; empty without a date.
QString dateText(const std::optional<QDateTime> &date, const QDateTime &now, const CalendarContext &calendar);
// Weekday, month, day, hour and minute in the locale's order (the detail's
// header line).
QString headerDateText(const QDateTime &date, const CalendarContext &calendar);

} // namespace ph::calls
