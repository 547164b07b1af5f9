#pragma once

// One row of the calls list: a call the backend keeps for the team or a
// meeting stored on this computer, behind one set of pure rules (identity,
// instant, account, people, search, order, day section, date label).

#include "calls/MeetingSource.h"
#include "recorder/OrvoMeeting.h"
#include "records/CallList.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <optional>
#include <variant>

namespace ph::calls {

// The calendar the list's day rules use: its time zone and the locale, which
// also gives the first day of the week.
struct CalendarContext
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;

    static CalendarContext system() { return {QTimeZone::systemTimeZone(), QLocale::system()}; }
};

// The day sections, in list order: the stored meetings' own.
using Bucket = recorder::OrvoMeeting::Bucket;
inline constexpr Bucket kBuckets[]
    = {Bucket::Today, Bucket::Yesterday, Bucket::ThisWeek, Bucket::ThisMonth, Bucket::Earlier, Bucket::Undated};
// "Today", ..., "No date"
inline QString bucketLabel(Bucket bucket)
{
    return recorder::OrvoMeeting::bucketTitle(bucket);
}

// Whole calendar days from the start of `date`'s day to the start of `now`'s
// day in the calendar's zone.
qint64 calendarDaysBetween(const QDateTime &date, const QDateTime &now, const CalendarContext &calendar);

class MeetingRow
{
public:
    explicit MeetingRow(records::CallListItem call)
        : m_payload(std::move(call))
    { }
    explicit MeetingRow(LocalMeeting meeting)
        : m_payload(std::move(meeting))
    { }

    bool isBackend() const { return m_payload.index() == 0; }
    bool isLocal() const { return m_payload.index() == 1; }
    const records::CallListItem &call() const { return std::get<0>(m_payload); }
    const LocalMeeting &meeting() const { return std::get<1>(m_payload); }

    // "backend-42", "local-<UUID in upper case>"
    QString id() const;
    std::optional<QDateTime> date() const;
    std::optional<QString> account() const;
    QStringList participants() const;
    bool matches(const QString &query) const;
    Bucket bucket(const QDateTime &now, const CalendarContext &calendar) const;

    // Newer first, undated last, undated among themselves by id.
    static bool sortsBefore(const MeetingRow &a, const MeetingRow &b);
    // Backend rows, then local ones, stably sorted into list order.
    static QList<MeetingRow> allRows(const QList<records::CallListItem> &calls, const QList<LocalMeeting> &meetings);
    static QStringList accountOptions(const QList<MeetingRow> &rows);
    static QStringList participantOptions(const QList<MeetingRow> &rows);

private:
    std::variant<records::CallListItem, LocalMeeting> m_payload;
};

// The title a backend call shows: its title, else its account, else "Unknown".
QString backendTitle(const records::CallListItem &call);
// An RFC 3339 date-time with or without fractional seconds.
std::optional<QDateTime> readInternetDate(const std::optional<QString> &text);

} // namespace ph::calls
