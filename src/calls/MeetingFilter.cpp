/*
 * Decides which rows the calls list shows and groups them by day bucket. matchingRows turns the
 * preset or chosen day into one half-open range, tests each row against the search text and the
 * filter, and files those that pass under their bucket. The label functions translate the filter's
 * choices to display text and back.
 */
#include "calls/MeetingFilter.h"

namespace ph::calls {

QString presetLabel(MeetingFilter::Preset preset)
{
    using P = MeetingFilter::Preset;
    switch (preset) {
    case P::AnyTime: return QStringLiteral("Any time");
    case P::Today: return QStringLiteral("Today");
    case P::Yesterday: return QStringLiteral("Yesterday");
    case P::ThisWeek: return QStringLiteral("This week");
    case P::LastWeek: return QStringLiteral("Last week");
    // Breaks to the return after the switch, so every path returns a label.
    case P::Last30Days: break;
    }
    return QStringLiteral("Last 30 days");
}

QString sourceLabel(MeetingFilter::Source source)
{
    using S = MeetingFilter::Source;
    switch (source) {
    case S::Any: return QStringLiteral("All");
    case S::Local: return QStringLiteral("This computer");
    case S::Team: break;
    }
    return QStringLiteral("Team");
}

std::optional<MeetingFilter::Preset> presetFromLabel(const QString &label)
{
    // Searches the labels themselves, so text and value can't drift apart; unknown text gives no
    // preset.
    for (MeetingFilter::Preset preset : kPresets) {
        if (presetLabel(preset) == label)
            return preset;
    }
    return std::nullopt;
}

std::optional<MeetingFilter::Source> sourceFromLabel(const QString &label)
{
    for (MeetingFilter::Source source : kSources) {
        if (sourceLabel(source) == label)
            return source;
    }
    return std::nullopt;
}

DateRange dayRange(const QDate &day, const CalendarContext &calendar)
{
    // Ends at the next day's start rather than 24 hours on, as a day with a clock change is
    // shorter or longer.
    return {day.startOfDay(calendar.zone), day.addDays(1).startOfDay(calendar.zone)};
}

DateRange weekRange(const QDate &day, const CalendarContext &calendar)
{
    const int first = int(calendar.locale.firstDayOfWeek()); // 1 Monday .. 7 Sunday
    // Days since the week began, with 7 added to avoid a negative remainder. Wednesday (3) in a
    // Sunday-first locale (7) gives (3 - 7 + 7) % 7 = 3, back to Sunday.
    const int back = (day.dayOfWeek() - first + 7) % 7;
    const QDate start = day.addDays(-back);
    return {start.startOfDay(calendar.zone), start.addDays(7).startOfDay(calendar.zone)};
}

bool MeetingFilter::isActive() const
{
    return preset != Preset::AnyTime || day || source != Source::Any || account || participant;
}

std::optional<DateRange> MeetingFilter::dateRange(const QDateTime &now, const CalendarContext &calendar) const
{
    if (day)
        return dayRange(*day, calendar);
    // Today depends on the calendar's zone, not on the zone now carries.
    const QDate today = now.toTimeZone(calendar.zone).date();
    if (!today.isValid())
        return std::nullopt;
    switch (preset) {
    case Preset::AnyTime: return std::nullopt;
    case Preset::Today: return dayRange(today, calendar);
    case Preset::Yesterday: return dayRange(today.addDays(-1), calendar);
    case Preset::ThisWeek: return weekRange(today, calendar);
    case Preset::LastWeek: return weekRange(today.addDays(-7), calendar);
    case Preset::Last30Days:
        // Thirty days counting today: on 30 March the range runs from 1 March up to the start of
        // 31 March.
        return DateRange {today.addDays(-29).startOfDay(calendar.zone), today.addDays(1).startOfDay(calendar.zone)};
    }
    return std::nullopt;
}

bool MeetingFilter::keeps(const MeetingRow &row, const std::optional<DateRange> &range) const
{
    if (source == Source::Local && row.isBackend())
        return false;
    if (source == Source::Team && row.isLocal())
        return false;
    // A row without an account differs from any chosen one and is dropped.
    if (account && row.account() != account)
        return false;
    if (participant && !row.participants().contains(*participant))
        return false;
    if (range) {
        // Undated rows pass only while no range is set.
        const std::optional<QDateTime> date = row.date();
        if (!date || !range->contains(*date))
            return false;
    }
    return true;
}

std::vector<DaySection> MeetingFilter::matchingRows(const QList<MeetingRow> &rows, const QDateTime &now,
                                                    const QString &query, const CalendarContext &calendar) const
{
    const std::optional<DateRange> range = dateRange(now, calendar);
    std::vector<DaySection> sections;
    // One section per bucket, empty ones included, because the loop below indexes by the bucket's
    // value; this needs kBuckets to follow the enumerator order.
    for (Bucket bucket : kBuckets)
        sections.push_back({bucket, {}});
    for (const MeetingRow &row : rows) {
        if (row.matches(query) && keeps(row, range))
            sections[size_t(row.bucket(now, calendar))].rows.append(row);
    }
    // Done last, since removing a section earlier would shift those indexes.
    std::erase_if(sections, [](const DaySection &section) { return section.rows.isEmpty(); });
    return sections;
}

} // namespace ph::calls
