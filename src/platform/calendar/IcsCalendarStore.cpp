#include "platform/calendar/CalendarStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <libical/ical.h>

Q_LOGGING_CATEGORY(lcCalendar, "com.Tarnwick.Mirel.platform.Calendar", QtInfoMsg)

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace ph::platform::calendar {

namespace {

struct ComponentDeleter
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};

using Root = std::unique_ptr<icalcomponent, ComponentDeleter>;

// The text libical reads: up to the first NUL, as it reads a string.
QByteArrayView calendarText(const QByteArray &ics)
{
    const qsizetype nul = ics.indexOf('\0');
    return QByteArrayView(ics).first(nul < 0 ? ics.size() : nul);
}

QString tooLarge(const IcsLimits &limits)
{
    return QStringLiteral("it is larger than %1 bytes").arg(limits.fileBytes);
}

// Walks a calendar text's content lines as libical will see them (unfolded)
// and says which limit it passes, if any: one pass, no allocation per line.
class LimitScan
{
public:
    explicit LimitScan(const IcsLimits &limits)
        : m_limits(limits)
    { }

    std::optional<QString> operator()(QByteArrayView text)
    {
        if (text.size() > m_limits.fileBytes)
            return tooLarge(m_limits);
        qsizetype pos = 0;
        while (pos < text.size()) {
            qsizetype end = text.indexOf('\n', pos);
            if (end < 0)
                end = text.size();
            QByteArrayView line = text.sliced(pos, end - pos);
            if (line.endsWith('\r'))
                line.chop(1);
            pos = end + 1;
            const bool continuation = !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
            if (continuation) {
                line = line.sliced(1);
            } else if (const std::optional<QString> passed = endLine()) {
                return passed;
            }
            if (const std::optional<QString> passed = take(line))
                return passed;
        }
        return endLine();
    }

private:
    // How libical splits one content line at its parameters: a quote, colon
    // or semicolon right after a backslash is none to it, so "X;A=\:" leaves
    // the value unopened and the semicolons after it are parameters, each of
    // which libical scans the rest of the line for. Whether the first
    // character after a semicolon counts differs between libical's
    // releases: a line is read both ways, and the larger count holds.
    struct Split
    {
        bool skipsFirst = false;
        bool fresh = true; // the next character starts the line or a parameter
        char previous = 0;
        bool quoted = false;
        bool inValue = false;
        int parameters = 0;

        void take(char c)
        {
            const bool plain = (skipsFirst && fresh) || previous == '\\';
            fresh = false;
            previous = c;
            if (plain || inValue)
                return;
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == ':') {
                inValue = true;
            } else if (!quoted && c == ';') {
                fresh = true;
                ++parameters;
            }
        }
    };

    // One piece of the current content line.
    std::optional<QString> take(QByteArrayView piece)
    {
        m_length += piece.size();
        if (m_length > m_limits.lineBytes)
            return QStringLiteral("a line is longer than %1 bytes").arg(m_limits.lineBytes);
        if (m_head.size() < 6)
            m_head += piece.first(std::min<qsizetype>(piece.size(), 6 - m_head.size())).toByteArray().toUpper();
        for (const char c : piece) {
            if (m_split[0].inValue && m_split[1].inValue)
                break;
            for (Split &split : m_split) {
                split.take(c);
                if (split.parameters > m_limits.parametersPerProperty)
                    return QStringLiteral("a line has more than %1 parameters").arg(m_limits.parametersPerProperty);
            }
        }
        return std::nullopt;
    }

    // The current content line is complete: count it.
    std::optional<QString> endLine()
    {
        const bool any = m_length > 0;
        const QByteArray head = m_head;
        m_length = 0;
        m_split = {Split {false}, Split {true}};
        m_head.clear();
        if (!any)
            return std::nullopt;
        if (++m_lines > m_limits.lines)
            return QStringLiteral("it has more than %1 lines").arg(m_limits.lines);
        if (head.startsWith("BEGIN:")) {
            if (++m_components > m_limits.components)
                return QStringLiteral("it has more than %1 components").arg(m_limits.components);
            m_properties.push_back(0);
            if (int(m_properties.size()) - 1 > m_limits.nesting)
                return QStringLiteral("components nest deeper than %1").arg(m_limits.nesting);
        } else if (head.startsWith("END:")) {
            if (m_properties.size() > 1)
                m_properties.pop_back();
        } else if (++m_properties.back() > m_limits.propertiesPerComponent) {
            return QStringLiteral("a component has more than %1 properties").arg(m_limits.propertiesPerComponent);
        }
        return std::nullopt;
    }

    const IcsLimits &m_limits;
    qsizetype m_length = 0;
    std::array<Split, 2> m_split {Split {false}, Split {true}};
    qint64 m_lines = 0;
    int m_components = 0;
    QByteArray m_head; // the line's first bytes, upper case
    std::vector<int> m_properties {0}; // per open component, the text's top level first
};

// The CPU time the calling thread has used so far.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Hands libical the text line by line, as its own string reader does, and
// ends the input early once the parse has used more of its thread's CPU time
// than its bound: time the thread waited for a busy computer does not count.
struct BoundedLines
{
    const char *pos;
    const char *end;
    std::chrono::nanoseconds deadline;
    bool overran = false;

    static char *next(char *out, size_t size, void *data)
    {
        auto *self = static_cast<BoundedLines *>(data);
        if (self->pos >= self->end || size < 2)
            return nullptr;
        if (threadCpuTime() > self->deadline) {
            self->overran = true;
            self->pos = self->end;
            return nullptr;
        }
        const char *newline = static_cast<const char *>(std::memchr(self->pos, '\n', size_t(self->end - self->pos)));
        size_t length = newline ? size_t(newline - self->pos) + 1 : size_t(self->end - self->pos);
        length = std::min(length, size - 1);
        std::memcpy(out, self->pos, length);
        out[length] = '\0';
        self->pos += length;
        return out;
    }
};

// The parsed text, or none when it is no calendar. A text past `limits` is
// not parsed (`refusal` says why); else it is parsed on the calling thread,
// which stops reading lines once the parse used `bound` of its CPU time, and
// a parse that overran is refused as well.
Root parseWithin(const QByteArray &ics, const IcsLimits &limits, std::chrono::milliseconds bound,
                 std::optional<QString> *refusal)
{
    const QByteArrayView text = calendarText(ics);
    if ((*refusal = LimitScan(limits)(text)))
        return nullptr;
    BoundedLines lines {text.data(), text.data() + text.size(), threadCpuTime() + bound};
    std::unique_ptr<icalparser, void (*)(icalparser *)> parser(icalparser_new(), icalparser_free);
    if (!parser)
        return nullptr;
    icalparser_set_gen_data(parser.get(), &lines);
    Root root(icalparser_parse(parser.get(), &BoundedLines::next));
    if (lines.overran || threadCpuTime() > lines.deadline) {
        *refusal = QStringLiteral("reading it took more than %1 ms of processor time").arg(bound.count());
        return nullptr;
    }
    return root;
}

std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// The zone a TZID names when the file carries no VTIMEZONE for it: an IANA
// name, possibly behind a vendor's path prefix ("/mozilla.org/20050126_1/
// America/New_York", "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin"),
// or a Windows zone name ("W. Europe Standard Time").
QTimeZone zoneNamed(const QByteArray &tzid)
{
    const QList<QByteArray> parts = tzid.split('/');
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QByteArray candidate = parts.mid(first).join('/');
        if (!candidate.isEmpty() && QTimeZone::isTimeZoneIdAvailable(candidate))
            return QTimeZone(candidate);
    }
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid.trimmed());
    if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana))
        return QTimeZone(iana);
    return {};
}

// A wall time in a zone Qt knows (`zone`, or the computer's own when none),
// as RFC 5545 reads it. A time the zone skips (inside a spring-forward gap,
// where Qt gives no moment) is read with the offset in force before the gap:
// 02:30 on the night clocks go from 02:00 to 03:00 is the moment they show
// 03:30. A time the zone shows twice (inside a fall-back fold) is its first
// occurrence, also read with the offset before the change: 01:30 on the night
// clocks go from 02:00 back to 01:00 is the earlier 01:30. Zones change their
// offset months apart, never twice in a day, so the offset a day before is
// the one before the change.
QDateTime wallTimeToUtc(const QDate &date, const QTime &clock, const QTimeZone *zone = nullptr)
{
    const QDateTime asUtc(date, clock, Qt::UTC);
    const QDateTime dayBefore = asUtc.addDays(-1);
    const int offsetBefore = zone ? zone->offsetFromUtc(dayBefore) : dayBefore.toLocalTime().offsetFromUtc();
    const QDateTime moment = zone ? QDateTime(date, clock, *zone) : QDateTime(date, clock, Qt::LocalTime);
    if (!moment.isValid())
        return asUtc.addSecs(-offsetBefore);
    if (offsetBefore > moment.offsetFromUtc()) {
        // Clocks went back around here: the earlier reading, when the wall
        // clock showed this time then too.
        const QDateTime earlier = asUtc.addSecs(-offsetBefore);
        const QDateTime shown = zone ? earlier.toTimeZone(*zone) : earlier.toLocalTime();
        if (shown.date() == date && shown.time() == clock)
            return earlier;
    }
    return moment.toUTC();
}

// How the wall-clock times of one property become moments: the file's own
// VTIMEZONE, a zone named by the TZID alone, UTC, or (a floating time, or a
// zone nobody knows) the computer's local zone.
struct Zone
{
    icaltimezone *ical = nullptr;
    QTimeZone named;
    bool utc = false;

    bool isFloating() const { return !ical && !named.isValid() && !utc; }

    QDateTime toUtc(const icaltimetype &time) const
    {
        if (icaltime_is_null_time(time))
            return {};
        const QDate date(time.year, time.month, time.day);
        if (time.is_date) // a day is the local day, whatever zone its property names
            return wallTimeToUtc(date, QTime(0, 0));
        if (utc || icaltime_is_utc(time))
            return QDateTime(date, QTime(time.hour, time.minute, time.second), Qt::UTC);
        if (ical)
            return inOwnZone(time);
        const QTime clock(time.hour, time.minute, time.second);
        return wallTimeToUtc(date, clock, named.isValid() ? &named : nullptr);
    }

private:
    // A wall time in the file's own VTIMEZONE, read as wallTimeToUtc() reads
    // one: a time the zone skips with the offset before the gap, a time it
    // shows twice as its first occurrence.
    QDateTime inOwnZone(const icaltimetype &time) const
    {
        icaltimetype zoned = time;
        zoned.zone = ical;
        const auto asUtc = [](const icaltimetype &t) {
            return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
        };
        const auto offsetAt = [&](qint64 moment) {
            return asUtc(icaltime_from_timet_with_zone(time_t(moment), 0, ical)).toSecsSinceEpoch() - moment;
        };
        const qint64 moment = qint64(icaltime_as_timet_with_zone(zoned, ical));
        const qint64 offsetBefore = offsetAt(moment - 86'400);
        const QDateTime earlier = asUtc(time).addSecs(-offsetBefore);
        const bool shows = asUtc(icaltime_from_timet_with_zone(time_t(moment), 0, ical)) == asUtc(time);
        if (!shows)
            return earlier; // in a gap
        if (offsetBefore > offsetAt(moment) && offsetAt(earlier.toSecsSinceEpoch()) == offsetBefore)
            return earlier; // in a fold: its first occurrence
        return QDateTime::fromSecsSinceEpoch(moment, Qt::UTC);
    }
};

// The zone of a date-time property (DTSTART, DTEND, RECURRENCE-ID, EXDATE,
// RDATE). A property without TZID and without "Z" takes `fallback`: a DTEND
// written without a zone beside a zoned DTSTART is read in the start's zone.
Zone zoneOf(icalcomponent *calendar, icalproperty *property, const icaltimetype &time, const Zone &fallback = {})
{
    if (icaltime_is_utc(time))
        return Zone {nullptr, {}, true};
    icalparameter *param = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    const char *tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (!tzid || !*tzid)
        return fallback;
    if (icaltimezone *own = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr)
        return Zone {own, {}, false};
    return Zone {nullptr, zoneNamed(QByteArray(tzid)), false};
}

ParticipantType typeOf(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_CUTYPE_PARAMETER);
    if (!param)
        return ParticipantType::Person; // the default of the standard
    switch (icalparameter_get_cutype(param)) {
    case ICAL_CUTYPE_INDIVIDUAL: return ParticipantType::Person;
    case ICAL_CUTYPE_ROOM: return ParticipantType::Room;
    case ICAL_CUTYPE_RESOURCE: return ParticipantType::Resource;
    case ICAL_CUTYPE_GROUP: return ParticipantType::Group;
    default: return ParticipantType::Unknown;
    }
}

ParticipantStatus statusOf(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    if (!param)
        return ParticipantStatus::Unknown;
    switch (icalparameter_get_partstat(param)) {
    case ICAL_PARTSTAT_NEEDSACTION: return ParticipantStatus::Pending;
    case ICAL_PARTSTAT_ACCEPTED: return ParticipantStatus::Accepted;
    case ICAL_PARTSTAT_DECLINED: return ParticipantStatus::Declined;
    case ICAL_PARTSTAT_TENTATIVE: return ParticipantStatus::Tentative;
    case ICAL_PARTSTAT_DELEGATED: return ParticipantStatus::Delegated;
    case ICAL_PARTSTAT_COMPLETED: return ParticipantStatus::Completed;
    case ICAL_PARTSTAT_INPROCESS: return ParticipantStatus::InProcess;
    default: return ParticipantStatus::Unknown;
    }
}

Participant participantOf(icalproperty *property, const char *value, const QSet<QString> &own)
{
    Participant participant;
    participant.url = QString::fromUtf8(value ? value : "");
    if (icalparameter *cn = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER))
        participant.name = text(icalparameter_get_cn(cn));
    participant.type = typeOf(property);
    participant.status = statusOf(property);
    participant.isCurrentUser = own.contains(emailOf(participant).toLower());
    return participant;
}

// The parts of an event shared by its occurrences.
Event describe(icalcomponent *event, const QSet<QString> &own)
{
    Event e;
    e.identifier = QString::fromUtf8(icalcomponent_get_uid(event) ? icalcomponent_get_uid(event) : "");
    e.title = text(icalcomponent_get_summary(event));
    e.notes = text(icalcomponent_get_description(event));
    e.location = text(icalcomponent_get_location(event));
    e.isCancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
    e.isAllDay = icalcomponent_get_dtstart(event).is_date;
    if (icalproperty *organizer = icalcomponent_get_first_property(event, ICAL_ORGANIZER_PROPERTY))
        e.organizer = participantOf(organizer, icalproperty_get_organizer(organizer), own);
    for (icalproperty *attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); attendee;
         attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY))
        e.attendees.append(participantOf(attendee, icalproperty_get_attendee(attendee), own));
    return e;
}

bool overlaps(const Event &e, const QDateTime &from, const QDateTime &to)
{
    if (e.start == e.end)
        return e.start >= from && e.start <= to;
    return e.start < to && e.end > from;
}

// How long each occurrence of an event lasts: whole days for an all-day
// event (so a day stays a local day across a change of clocks), else seconds.
struct Span
{
    bool days = false;
    qint64 length = 0; // days or seconds

    QDateTime endOf(const icaltimetype &wallStart, const QDateTime &start) const
    {
        if (days)
            return wallTimeToUtc(QDate(wallStart.year, wallStart.month, wallStart.day).addDays(length), QTime(0, 0));
        return start.addSecs(length);
    }
};

Span spanOf(icalcomponent *calendar, icalcomponent *event, const icaltimetype &wallStart, const Zone &zone,
            const QDateTime &start)
{
    const QDate startDay(wallStart.year, wallStart.month, wallStart.day);
    if (icalproperty *endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype endTime = icalproperty_get_dtend(endProperty);
        if (wallStart.is_date && endTime.is_date) {
            const qint64 days = startDay.daysTo(QDate(endTime.year, endTime.month, endTime.day));
            return Span {true, std::max<qint64>(days, 1)};
        }
        const QDateTime end = zoneOf(calendar, endProperty, endTime, zone).toUtc(endTime);
        if (end.isValid() && end >= start)
            return Span {false, start.secsTo(end)};
    } else if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const qint64 seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        if (wallStart.is_date)
            return Span {true, std::max<qint64>(seconds / 86'400, 1)};
        if (seconds >= 0)
            return Span {false, seconds};
    }
    return wallStart.is_date ? Span {true, 1} : Span {false, 0};
}

} // namespace

// What one query may still expand, and the series it cut short.
struct IcsExpansion
{
    qint64 stepsLeft = 0;
    QStringList cut; // the titles of series not listed whole
};

namespace {

// Whether a rule steps once per interval with nothing to pick inside it (no
// BY parts): then its n-th step is its n-th occurrence.
bool stepsPlainly(const icalrecurrencetype &rule)
{
    for (const short *part : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
                              rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return false;
    }
    return true;
}

// One repeating event's occurrences inside a window. The rule runs on the
// event's wall clock (its own zone, or the local one for floating times and
// days), and each occurrence becomes a moment in that zone, so a series keeps
// its local hour across changes of clocks. The expansion starts near the
// window and stops at its end, after kMaxOccurrences or kMaxSteps, or when
// the query's budget is spent, so a rule that repeats every second cannot
// run away; a series stopped before its end is said to be cut.
struct Series
{
    static constexpr int kMaxOccurrences = 1'000;
    static constexpr int kMaxSteps = 100'000;

    icalcomponent *calendar;
    icalcomponent *event;
    const Event &base;
    icaltimetype wallStart;
    Zone zone;
    Span span;
    QDateTime from, to;
    QSet<qint64> skip; // overridden and excluded occurrences (UTC seconds)
    IcsExpansion &budget;
    bool cut = false;

    void expandInto(QList<Event> &out)
    {
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype excluded = icalproperty_get_exdate(p);
            const QDateTime moment = zoneOf(calendar, p, excluded, zone).toUtc(excluded);
            if (moment.isValid())
                skip.insert(moment.toSecsSinceEpoch());
        }
        QList<Event> occurrences;
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))
            expandRule(icalproperty_get_rrule(p), occurrences);
        // The series' first occurrence and any extra dates.
        add(wallStart, occurrences);
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype extra = icalproperty_get_rdate(p);
            add(icaltime_is_null_time(extra.time) ? extra.period.start : extra.time, occurrences, p);
        }
        std::stable_sort(occurrences.begin(), occurrences.end(),
                         [](const Event &a, const Event &b) { return a.start < b.start; });
        QSet<qint64> seen;
        for (const Event &occurrence : std::as_const(occurrences)) {
            if (!seen.contains(occurrence.start.toSecsSinceEpoch())) {
                seen.insert(occurrence.start.toSecsSinceEpoch());
                out.append(occurrence);
            }
        }
        if (cut)
            budget.cut.append(base.title.value_or(QString()).trimmed());
    }

private:
    void expandRule(icalrecurrencetype rule, QList<Event> &occurrences)
    {
        // Start close to the first occurrence that may still run inside the
        // window: the rule runs from a later start of its own, the series'
        // start moved on by whole intervals, so it keeps the series' phase
        // (every 4 hours from 01:00, asked from 02:00, goes on at 05:00).
        // libical's own restart (icalrecur_iterator_set_start) loses the
        // phase of rules that repeat by the minute or second. A rule with a
        // count moves on only when each interval holds one occurrence (no BY
        // parts), and its count drops by the intervals passed; others run
        // from the series' start.
        icaltimetype ruleStart = wallStart;
        const QDateTime earliest = from.addSecs(span.days ? -span.length * 86'400 - 86'400 : -span.length - 1);
        if ((rule.count == 0 || stepsPlainly(rule)) && earliest > zone.toUtc(wallStart)) {
            if (const std::optional<std::pair<icaltimetype, qint64>> jump
                = inPhaseBefore(rule, wallClockAt(earliest))) {
                if (rule.count > 0) {
                    if (jump->second >= rule.count)
                        return; // the series ended before the window
                    rule.count -= int(jump->second);
                }
                ruleStart = jump->first;
            }
        }
        std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> it(icalrecur_iterator_new(rule, ruleStart),
                                                                               icalrecur_iterator_free);
        if (!it)
            return;
        int found = 0;
        for (int step = 0;; ++step) {
            if (step >= kMaxSteps || found >= kMaxOccurrences || budget.stepsLeft <= 0) {
                cut = true;
                break;
            }
            --budget.stepsLeft;
            const icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next))
                break;
            const QDateTime start = zone.toUtc(next);
            if (start > to)
                break;
            if (add(next, occurrences))
                ++found;
        }
    }

    // The latest wall-clock time at or before `limit` that is the series'
    // start plus a whole number of the rule's intervals, with that number;
    // none when that is the start itself.
    std::optional<std::pair<icaltimetype, qint64>> inPhaseBefore(const icalrecurrencetype &rule,
                                                                 const icaltimetype &limit) const
    {
        const auto clock = [](const icaltimetype &t) {
            return QDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second),
                             Qt::UTC);
        };
        const QDateTime first = clock(wallStart);
        const QDateTime last = clock(limit);
        const qint64 interval = std::max<qint64>(rule.interval, 1);
        QDateTime jump;
        qint64 intervals = 0;
        switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
        case ICAL_MINUTELY_RECURRENCE:
        case ICAL_HOURLY_RECURRENCE: {
            const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE ? 1
                : rule.freq == ICAL_MINUTELY_RECURRENCE               ? 60
                                                                      : 3'600;
            const qint64 period = unit * interval;
            intervals = first.secsTo(last) / period;
            jump = first.addSecs(intervals * period);
            break;
        }
        case ICAL_DAILY_RECURRENCE:
        case ICAL_WEEKLY_RECURRENCE: {
            const qint64 period = (rule.freq == ICAL_DAILY_RECURRENCE ? 1 : 7) * interval;
            // Whole days only, so the jump never passes `limit`.
            const qint64 days = first.daysTo(last) - (last.time() < first.time() ? 1 : 0);
            intervals = days / period;
            jump = first.addDays(intervals * period);
            break;
        }
        default:
            // Months and years: few enough steps to run the rule from its
            // start, where the month's and year's own rules stay simple.
            return std::nullopt;
        }
        if (jump <= first || jump > last)
            return std::nullopt;
        icaltimetype t = wallStart;
        t.year = jump.date().year();
        t.month = jump.date().month();
        t.day = jump.date().day();
        if (!t.is_date) {
            t.hour = jump.time().hour();
            t.minute = jump.time().minute();
            t.second = jump.time().second();
        }
        return std::pair {t, intervals};
    }

    // The event's wall clock at a moment (the form the rule iterator takes).
    icaltimetype wallClockAt(const QDateTime &moment) const
    {
        QDateTime wall;
        if (zone.utc)
            wall = moment.toUTC();
        else if (zone.ical) {
            icaltimetype t
                = icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
            icaltimezone_convert_time(&t, icaltimezone_get_utc_timezone(), zone.ical);
            t.zone = wallStart.zone;
            t.is_date = wallStart.is_date;
            return t;
        } else if (zone.named.isValid())
            wall = moment.toTimeZone(zone.named);
        else
            wall = moment.toLocalTime();
        icaltimetype t = wallStart;
        t.year = wall.date().year();
        t.month = wall.date().month();
        t.day = wall.date().day();
        if (!t.is_date) {
            t.hour = wall.time().hour();
            t.minute = wall.time().minute();
            t.second = wall.time().second();
        }
        return t;
    }

    // Adds the occurrence starting at a wall-clock time when it is neither
    // overridden nor excluded and overlaps the window; true when added.
    bool add(const icaltimetype &wall, QList<Event> &occurrences, icalproperty *own = nullptr)
    {
        const Zone occurrenceZone = own ? zoneOf(calendar, own, wall, zone) : zone;
        const QDateTime start = occurrenceZone.toUtc(wall);
        if (!start.isValid() || skip.contains(start.toSecsSinceEpoch()))
            return false;
        Event occurrence = base;
        occurrence.start = start;
        occurrence.end = span.endOf(wall, start);
        if (!overlaps(occurrence, from, to))
            return false;
        occurrences.append(occurrence);
        return true;
    }
};

} // namespace

QString emailOf(const Participant &participant)
{
    QString url = participant.url.trimmed();
    if (url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        url.remove(0, 7);
    return url.trimmed();
}

// One file as last seen: its size and time, and its parsed calendar (none
// when it held no calendar or was set aside, and then why).
struct IcsCalendarStore::Cached
{
    qint64 size = -1;
    QDateTime modified;
    Root root;
    std::optional<QString> setAside;
};

IcsCalendarStore::IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails,
                                   std::chrono::milliseconds parseBound, IcsLimits limits)
    : m_sources(std::move(sources))
    , m_ownEmails(std::move(ownEmails))
    , m_parseBound(parseBound)
    , m_limits(limits)
{ }

IcsCalendarStore::~IcsCalendarStore() = default;

void IcsCalendarStore::rememberSetAsideIn(const QString &memoryFile)
{
    std::lock_guard guard(m_lock);
    m_memoryFile = memoryFile;
}

int IcsCalendarStore::parseCount() const
{
    std::lock_guard guard(m_lock);
    return m_parseCount;
}

QStringList IcsCalendarStore::setAsideFiles() const
{
    std::lock_guard guard(m_lock);
    QStringList aside;
    for (const auto &[path, cached] : m_cache) {
        if (cached->setAside)
            aside.append(path);
    }
    return aside;
}

QString IcsCalendarStore::evolutionCalendarFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/evolution/calendar/system/calendar.ics");
}

QStringList IcsCalendarStore::files() const
{
    QStringList files;
    for (const QString &source : m_sources ? m_sources() : QStringList()) {
        const QFileInfo info(source);
        if (info.isDir()) {
            for (const QFileInfo &file :
                 QDir(source).entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name))
                files.append(file.absoluteFilePath());
        } else if (info.isFile() && info.isReadable()) {
            files.append(info.absoluteFilePath());
        }
    }
    return files;
}

bool IcsCalendarStore::hasAccess() const
{
    return !files().isEmpty();
}

namespace {

// The memory of files set aside: one line per file, its SHA-256 digest in
// hex, a space and the reason. The newest lines are kept, so a file set
// aside long ago and since deleted leaves in time.
constexpr qsizetype kRememberedFiles = 64;
constexpr qint64 kMemoryBytes = 64 * 1024;

QList<QByteArray> memoryLines(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.read(kMemoryBytes).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace

bool IcsCalendarStore::isRemembered(const QByteArray &digest, QString *reason) const
{
    for (const QByteArray &line : memoryLines(m_memoryFile)) {
        if (line.startsWith(digest + ' ')) {
            *reason = QString::fromUtf8(line.mid(digest.size() + 1));
            return true;
        }
    }
    return false;
}

void IcsCalendarStore::remember(const QByteArray &digest, const QString &reason) const
{
    if (m_memoryFile.isEmpty())
        return;
    QList<QByteArray> lines = memoryLines(m_memoryFile);
    lines.removeIf([&](const QByteArray &line) { return line.startsWith(digest + ' '); });
    QByteArray said = reason.toUtf8();
    said.replace('\n', ' ');
    lines.append(digest + ' ' + said);
    if (lines.size() > kRememberedFiles)
        lines.remove(0, lines.size() - kRememberedFiles);
    QSaveFile file(m_memoryFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join('\n') + '\n') < 0 || !file.commit())
        qCWarning(lcCalendar).noquote() << QStringLiteral("The calendars set aside could not be remembered:")
                                        << file.errorString();
}

QList<Event> IcsCalendarStore::events(const QDateTime &from, const QDateTime &to) const
{
    return eventsWithNotices(from, to, nullptr);
}

QList<Event> IcsCalendarStore::eventsWithNotices(const QDateTime &from, const QDateTime &to, QStringList *notices) const
{
    const QStringList own = m_ownEmails ? m_ownEmails() : QStringList();
    const QStringList paths = files();
    std::lock_guard guard(m_lock);
    std::map<QString, std::shared_ptr<Cached>> seen;
    QList<Event> all;
    QStringList told;
    IcsExpansion budget {m_limits.expansionSteps, {}};
    for (const QString &path : paths) {
        const QFileInfo info(path);
        std::shared_ptr<Cached> cached;
        if (const auto known = m_cache.find(path); known != m_cache.end() && known->second->size == info.size()
            && known->second->modified == info.lastModified())
            cached = known->second;
        if (!cached) {
            cached = std::make_shared<Cached>();
            cached->size = info.size();
            cached->modified = info.lastModified();
            QFile file(path);
            std::optional<QString> refusal;
            bool recalled = false;
            if (info.size() > m_limits.fileBytes) {
                refusal = tooLarge(m_limits);
            } else if (!file.open(QIODevice::ReadOnly)) {
                qCWarning(lcCalendar).noquote()
                    << QStringLiteral("A calendar file could not be opened:") << file.errorString();
            } else {
                const QByteArray content = file.read(m_limits.fileBytes + 1);
                const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
                QString reason;
                if (content.size() > m_limits.fileBytes) {
                    refusal = tooLarge(m_limits);
                } else if ((recalled = isRemembered(digest, &reason))) {
                    refusal = reason;
                } else {
                    ++m_parseCount;
                    cached->root = parseWithin(content, m_limits, m_parseBound, &refusal);
                    if (refusal)
                        remember(digest, *refusal);
                }
            }
            if (refusal) {
                cached->setAside = refusal;
                qCWarning(lcCalendar).noquote()
                    << QStringLiteral("A calendar file of %1 bytes is set aside until it changes%2: %3")
                           .arg(info.size())
                           .arg(recalled ? QStringLiteral(" (as at an earlier start)") : QString())
                           .arg(*refusal);
            }
        }
        seen.emplace(path, cached);
        if (cached->setAside) {
            told.append(
                QStringLiteral("The calendar \u201C%1\u201D is not shown: %2. It is read again once it changes.")
                    .arg(info.fileName(), *cached->setAside));
        }
        if (cached->root) {
            budget.cut.clear();
            all.append(expand(cached->root.get(), from, to, own, budget));
            for (const QString &title : std::as_const(budget.cut)) {
                told.append(title.isEmpty() ? QStringLiteral("A repeating event in \u201C%1\u201D repeats too often to "
                                                             "list every time; some of its times are not shown.")
                                                  .arg(info.fileName())
                                            : QStringLiteral("\u201C%1\u201D in \u201C%2\u201D repeats too often to "
                                                             "list every time; some of its times are not shown.")
                                                  .arg(title, info.fileName()));
            }
        }
    }
    m_cache = std::move(seen); // files gone from the sources are forgotten
    told.removeDuplicates();
    if (notices)
        *notices = told;
    return all;
}

QList<Event> IcsCalendarStore::parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                                     const QStringList &ownEmails)
{
    std::optional<QString> refusal;
    const Root root = parseWithin(ics, IcsLimits {}, kDefaultParseBound, &refusal);
    if (!root)
        return {};
    IcsExpansion budget {IcsLimits {}.expansionSteps, {}};
    return expand(root.get(), from, to, ownEmails, budget);
}

QList<Event> IcsCalendarStore::expand(icalcomponent *root, const QDateTime &from, const QDateTime &to,
                                      const QStringList &ownEmails, IcsExpansion &budget)
{
    QSet<QString> own;
    for (const QString &email : ownEmails)
        own.insert(email.trimmed().toLower());
    // A file holds one calendar, or (rarely) several.
    QList<icalcomponent *> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root);
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    }

    QList<Event> found;
    for (icalcomponent *calendar : calendars) {
        // Occurrences moved, declined or cancelled on their own replace the
        // series' occurrence they name.
        QHash<QString, QSet<qint64>> overridden;
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            icalproperty *property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (!property || !icalcomponent_get_uid(event))
                continue;
            const icaltimetype id = icalproperty_get_recurrenceid(property);
            const QDateTime moment = zoneOf(calendar, property, id).toUtc(id);
            if (moment.isValid())
                overridden[QString::fromUtf8(icalcomponent_get_uid(event))].insert(moment.toSecsSinceEpoch());
        }
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            const Event base = describe(event, own);
            icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            if (!startProperty)
                continue; // an event without a start is no meeting
            const icaltimetype startTime = icalproperty_get_dtstart(startProperty);
            const Zone zone = zoneOf(calendar, startProperty, startTime);
            const QDateTime start = zone.toUtc(startTime);
            if (!start.isValid())
                continue;
            const Span span = spanOf(calendar, event, startTime, zone, start);
            const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            const bool recurs = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
            if (!recurs || isOverride) {
                Event single = base;
                single.start = start;
                single.end = span.endOf(startTime, start);
                if (overlaps(single, from, to))
                    found.append(single);
                continue;
            }
            Series series {calendar, event, base, startTime, zone, span, from, to, overridden.value(base.identifier),
                           budget};
            series.expandInto(found);
        }
    }
    return found;
}

} // namespace ph::platform::calendar
