/*
 * Gives backend calls and locally recorded meetings one common face: id, date, account, people,
 * search and day bucket, each read from whichever kind the row holds. allRows merges both kinds
 * into one list, newest first, and the option functions collect the distinct accounts and names
 * found in such a list.
 */
#include "calls/MeetingRow.h"

#include "records/TimeText.h"

#include <algorithm>
#include <set>

namespace ph::calls {

qint64 calendarDaysBetween(const QDateTime &date, const QDateTime &now, const CalendarContext &calendar)
{
    // Counts calendar days, not elapsed hours: 23:50 to 00:10 the next day is 1. The result is
    // negative when date falls on a later day than now.
    return date.toTimeZone(calendar.zone).date().daysTo(now.toTimeZone(calendar.zone).date());
}

std::optional<QDateTime> readInternetDate(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return records::parseInternetDateTime(*text);
}

QString backendTitle(const records::CallListItem &call)
{
    if (call.callTitle)
        return *call.callTitle;
    if (call.accountName)
        return *call.accountName;
    return QStringLiteral("Unknown");
}

namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Blank text counts as none, so callers never get an empty string.
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QStringList sortedDistinct(const QStringList &texts)
{
    // QString's operator< compares UTF-16 code units: plain text order,
    // case-sensitive, no collation.
    const std::set<QString> distinct(texts.begin(), texts.end());
    return QStringList(distinct.begin(), distinct.end());
}

} // namespace

QString MeetingRow::id() const
{
    // The prefix keeps the two kinds apart in one list: call 42 becomes backend-42, which no local
    // id can equal.
    if (isBackend())
        return QStringLiteral("backend-") + QString::number(call().id);
    return QStringLiteral("local-") + meeting().id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QDateTime> MeetingRow::date() const
{
    if (isLocal())
        return meeting().startedAt;
    // A present start that does not read gives no date: the timestamp is
    // only for calls without a start.
    const records::CallListItem &c = call();
    return c.startedAt ? readInternetDate(c.startedAt) : readInternetDate(c.timestamp);
}

std::optional<QString> MeetingRow::account() const
{
    // Trimmed, so the same name with stray spaces gives one account when filtering and in the
    // options.
    return trimmedOrNone(isLocal() ? meeting().companyName : call().accountName);
}

QStringList MeetingRow::participants() const
{
    // Keeps the source's order and any repeats; participantOptions removes duplicates across rows.
    QStringList names;
    auto add = [&names](const QString &name) {
        QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names.append(std::move(trimmed));
    };
    if (isLocal()) {
        for (const QString &name : meeting().people)
            add(name);
    } else if (call().callParticipants) {
        for (const records::CallParticipantInfo &participant : *call().callParticipants) {
            // A participant without a contact or a contact name adds nothing.
            if (participant.contact && participant.contact->name)
                add(*participant.contact->name);
        }
    }
    return names;
}

bool MeetingRow::matches(const QString &query) const
{
    // A blank query matches every row. The lowered needle is used for backend calls only; a local
    // meeting gets the query as it came and applies its own matching.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (isLocal())
        return meeting().matches(query);
    const records::CallListItem &c = call();
    auto has = [&needle](const std::optional<QString> &field) {
        return field && field->toLower().contains(needle);
    };
    // Searches the title as shown, fallback included, so "unknown" finds a call that has neither
    // title nor account.
    return backendTitle(c).toLower().contains(needle) || has(c.accountName) || has(c.callType) || has(c.callSummary);
}

Bucket MeetingRow::bucket(const QDateTime &now, const CalendarContext &calendar) const
{
    const std::optional<QDateTime> when = date();
    if (!when)
        return Bucket::Undated;
    // Days are counted in the calendar's zone, so the bucket can change at local midnight without
    // the row changing.
    return recorder::OrvoMeeting::bucketForDays(calendarDaysBetween(*when, now, calendar));
}

// Dated rows come first, newest on top, and undated ones follow by id. Two equal dates give false
// both ways, as a sort's ordering requires.
bool MeetingRow::sortsBefore(const MeetingRow &a, const MeetingRow &b)
{
    const std::optional<QDateTime> da = a.date();
    const std::optional<QDateTime> db = b.date();
    if (da && !db)
        return true;
    if (da && db)
        return *da > *db;
    if (!da && !db)
        return a.id() < b.id();
    return false;
}

QList<MeetingRow> MeetingRow::allRows(const QList<records::CallListItem> &calls, const QList<LocalMeeting> &meetings)
{
    // Dates and ids are read once per row, not once per comparison.
    struct Keyed
    {
        std::optional<QDateTime> date;
        QString id;
        MeetingRow row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(calls.size() + meetings.size()));
    for (const records::CallListItem &call : calls) {
        MeetingRow row(call);
        // Braced initialisers run left to right, so the date and id are read before the row is
        // moved from. Putting the row first would break this.
        keyed.push_back({row.date(), row.id(), std::move(row)});
    }
    for (const LocalMeeting &meeting : meetings) {
        MeetingRow row(meeting);
        keyed.push_back({row.date(), row.id(), std::move(row)});
    }
    // The same order as sortsBefore, applied to the stored keys; a change to one belongs in the
    // other. Being stable, the sort keeps rows with equal dates in input order, calls ahead of
    // local meetings.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.date && !b.date)
            return true;
        if (a.date && b.date)
            return *a.date > *b.date;
        if (!a.date && !b.date)
            return a.id < b.id;
        return false;
    });
    QList<MeetingRow> rows;
    rows.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed)
        rows.append(std::move(k.row));
    return rows;
}

QStringList MeetingRow::accountOptions(const QList<MeetingRow> &rows)
{
    QStringList accounts;
    for (const MeetingRow &row : rows) {
        // Rows without an account offer no choice.
        if (std::optional<QString> account = row.account())
            accounts.append(*account);
    }
    return sortedDistinct(accounts);
}

QStringList MeetingRow::participantOptions(const QList<MeetingRow> &rows)
{
    QStringList names;
    for (const MeetingRow &row : rows)
        names.append(row.participants());
    // Repeats within a row and between rows collapse here into one sorted entry each.
    return sortedDistinct(names);
}

} // namespace ph::calls
