#pragma once

// The calls list's filter: a date preset or one chosen day, where a call comes
// from, one account and one person; and the grouping of the rows that pass
// (with the search text) into day sections.

#include "calls/MeetingRow.h"

namespace ph::calls {

struct DateRange
{
    QDateTime start; // included
    QDateTime end; // excluded: the start of the day (or week) after
    bool contains(const QDateTime &instant) const { return start <= instant && instant < end; }
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

struct DaySection
{
    Bucket bucket;
    QList<MeetingRow> rows;
};

struct MeetingFilter
{
    enum class Preset { AnyTime, Today, Yesterday, ThisWeek, LastWeek, Last30Days };
    enum class Source { Any, Local, Team };

    Preset preset = Preset::AnyTime;
    std::optional<QDate> day; // replaces the preset's range when set
    Source source = Source::Any;
    std::optional<QString> account;
    std::optional<QString> participant;

    bool isActive() const;
    std::optional<DateRange> dateRange(const QDateTime &now, const CalendarContext &calendar) const;
    // Whether a row passes source, account, person and date (not the search).
    bool keeps(const MeetingRow &row, const std::optional<DateRange> &range) const;

    // The sections of the rows that match `query` and the filter, in bucket
    // order, each non-empty; `rows` are in list order already.
    std::vector<DaySection> matchingRows(const QList<MeetingRow> &rows, const QDateTime &now, const QString &query,
                                         const CalendarContext &calendar) const;

    friend bool operator==(const MeetingFilter &, const MeetingFilter &) = default;
};

QString presetLabel(MeetingFilter::Preset preset);
QString sourceLabel(MeetingFilter::Source source);
std::optional<MeetingFilter::Preset> presetFromLabel(const QString &label);
std::optional<MeetingFilter::Source> sourceFromLabel(const QString &label);
inline constexpr MeetingFilter::Preset kPresets[]
    = {MeetingFilter::Preset::AnyTime,  MeetingFilter::Preset::Today,    MeetingFilter::Preset::Yesterday,
       MeetingFilter::Preset::ThisWeek, MeetingFilter::Preset::LastWeek, MeetingFilter::Preset::Last30Days};
inline constexpr MeetingFilter::Source kSources[]
    = {MeetingFilter::Source::Any, MeetingFilter::Source::Local, MeetingFilter::Source::Team};

// The day of `instant` and the week of `instant` (weeks start on the locale's
// first day of the week) in the calendar's zone.
DateRange dayRange(const QDate &day, const CalendarContext &calendar);
DateRange weekRange(const QDate &day, const CalendarContext &calendar);

} // namespace ph::calls
