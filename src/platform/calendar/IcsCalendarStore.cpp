#include "platform/calendar/CalendarStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <libical/ical.h>

Q_LOGGING_CATEGORY(lcCalendar, "com.Tarnwick.Mirel.platform.Calendar", QtInfoMsg)

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <thread>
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
    // One piece of the current content line.
    std::optional<QString> take(QByteArrayView piece)
    {
        m_length += piece.size();
        if (m_length > m_limits.lineBytes)
            return QStringLiteral("a line is longer than %1 bytes").arg(m_limits.lineBytes);
        if (m_head.size() < 6)
            m_head += piece.first(std::min<qsizetype>(piece.size(), 6 - m_head.size())).toByteArray().toUpper();
        for (const char c : piece) {
            if (m_inValue)
                break;
            if (c == '"')
                m_quoted = !m_quoted;
            else if (!m_quoted && c == ':')
                m_inValue = true;
            else if (!m_quoted && c == ';' && ++m_parameters > m_limits.parametersPerProperty)
                return QStringLiteral("a line has more than %1 parameters").arg(m_limits.parametersPerProperty);
        }
        return std::nullopt;
    }

    // The current content line is complete: count it.
    std::optional<QString> endLine()
    {
        const bool any = m_length > 0;
        const QByteArray head = m_head;
        m_length = 0;
        m_parameters = 0;
        m_inValue = m_quoted = false;
        m_head.clear();
        if (!any)
            return std::nullopt;
        if (head.startsWith("BEGIN:")) {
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
    int m_parameters = 0;
    bool m_inValue = false;
    bool m_quoted = false;
    QByteArray m_head; // the line's first bytes, upper case
    std::vector<int> m_properties {0}; // per open component, the text's top level first
};

// Hands libical the text line by line, as its own string reader does, and
// ends the input early once the parse has run past its bound.
struct BoundedLines
{
    const char *pos;
    const char *end;
    QElapsedTimer clock;
    qint64 boundMs;
    bool overran = false;

    static char *next(char *out, size_t size, void *data)
    {
        auto *self = static_cast<BoundedLines *>(data);
        if (self->pos >= self->end || size < 2)
            return nullptr;
        if (self->clock.elapsed() > self->boundMs) {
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

// Parses on the calling thread; none when the text is no calendar or the
// parse ran past `bound` (checked between lines).
Root parseBounded(QByteArrayView text, std::chrono::milliseconds bound, bool *overran)
{
    BoundedLines lines {text.data(), text.data() + text.size(), {}, bound.count()};
    lines.clock.start();
    std::unique_ptr<icalparser, void (*)(icalparser *)> parser(icalparser_new(), icalparser_free);
    if (!parser)
        return nullptr;
    icalparser_set_gen_data(parser.get(), &lines);
    Root root(icalparser_parse(parser.get(), &BoundedLines::next));
    if (lines.overran || lines.clock.elapsed() > bound.count()) {
        *overran = true;
        return nullptr;
    }
    return root;
}

// The parsed text, or none when it is no calendar. A text past `limits` is
// not parsed (`refusal` says why); else it is parsed on a worker thread of its
// own, waited for at most `bound` (the worker stops reading lines then too),
// and a parse that overran is refused as well. A worker given up on ends on
// its own and frees what it made.
Root parseWithin(const QByteArray &ics, const IcsLimits &limits, std::chrono::milliseconds bound,
                 std::optional<QString> *refusal)
{
    if ((*refusal = LimitScan(limits)(calendarText(ics))))
        return nullptr;
    struct Job
    {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        bool overran = false;
        Root root;
    };
    auto job = std::make_shared<Job>();
    std::thread([job, ics, bound] {
        bool overran = false;
        Root root = parseBounded(calendarText(ics), bound, &overran);
        std::lock_guard guard(job->lock);
        job->root = std::move(root);
        job->overran = overran;
        job->done = true;
        job->finished.notify_all();
    }).detach();
    std::unique_lock guard(job->lock);
    if (!job->finished.wait_for(guard, bound, [&] { return job->done; }) || job->overran) {
        *refusal = QStringLiteral("its parse took longer than %1 ms").arg(bound.count());
        return nullptr;
    }
    return std::move(job->root);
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

// A wall time in a zone Qt knows (`zone`, or the computer's own when none).
// A time the zone skips (inside a spring-forward gap, where Qt gives no
// moment) is read with the offset in force before the gap, as RFC 5545 says:
// 02:30 on the night clocks go from 02:00 to 03:00 is the moment they show
// 03:30. Zones change their offset months apart, never twice in a day, so
// the offset a day before is the one before the gap.
QDateTime wallTimeToUtc(const QDate &date, const QTime &clock, const QTimeZone *zone = nullptr)
{
    const QDateTime moment = zone ? QDateTime(date, clock, *zone) : QDateTime(date, clock, Qt::LocalTime);
    if (moment.isValid())
        return moment.toUTC();
    const QDateTime asUtc(date, clock, Qt::UTC);
    const QDateTime dayBefore = asUtc.addDays(-1);
    const int offsetBefore = zone ? zone->offsetFromUtc(dayBefore) : dayBefore.toLocalTime().offsetFromUtc();
    return asUtc.addSecs(-offsetBefore);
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
    // A wall time in the file's own VTIMEZONE; a time the zone skips is read
    // as wallTimeToUtc() reads it.
    QDateTime inOwnZone(const icaltimetype &time) const
    {
        icaltimetype zoned = time;
        zoned.zone = ical;
        const auto asUtc = [](const icaltimetype &t) {
            return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
        };
        const qint64 moment = qint64(icaltime_as_timet_with_zone(zoned, ical));
        const icaltimetype back = icaltime_from_timet_with_zone(time_t(moment), 0, ical);
        if (asUtc(back) == asUtc(time))
            return QDateTime::fromSecsSinceEpoch(moment, Qt::UTC);
        const qint64 dayBefore = moment - 86'400;
        const qint64 offsetBefore
            = asUtc(icaltime_from_timet_with_zone(time_t(dayBefore), 0, ical)).toSecsSinceEpoch() - dayBefore;
        return asUtc(time).addSecs(-offsetBefore);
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

// One repeating event's occurrences inside a window. The rule runs on the
// event's wall clock (its own zone, or the local one for floating times and
// days), and each occurrence becomes a moment in that zone, so a series keeps
// its local hour across changes of clocks. The expansion starts near the
// window and stops at its end or after kMaxOccurrences, so a rule that
// repeats every second cannot run away.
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
    }

private:
    void expandRule(const icalrecurrencetype &rule, QList<Event> &occurrences)
    {
        // Start close to the first occurrence that may still run inside the
        // window (not for a rule with a count, which is bounded anyway): the
        // rule runs from a later start of its own, the series' start moved on
        // by whole intervals, so it keeps the series' phase (every 4 hours
        // from 01:00, asked from 02:00, goes on at 05:00). libical's own
        // restart (icalrecur_iterator_set_start) loses the phase of rules
        // that repeat by the minute or second.
        icaltimetype ruleStart = wallStart;
        const QDateTime earliest = from.addSecs(span.days ? -span.length * 86'400 - 86'400 : -span.length - 1);
        if (rule.count == 0 && earliest > zone.toUtc(wallStart)) {
            if (const std::optional<icaltimetype> jump = inPhaseBefore(rule, wallClockAt(earliest)))
                ruleStart = *jump;
        }
        std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> it(icalrecur_iterator_new(rule, ruleStart),
                                                                               icalrecur_iterator_free);
        if (!it)
            return;
        int found = 0;
        for (int step = 0; step < kMaxSteps && found < kMaxOccurrences; ++step) {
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
    // start plus a whole number of the rule's intervals; none when that is
    // the start itself.
    std::optional<icaltimetype> inPhaseBefore(const icalrecurrencetype &rule, const icaltimetype &limit) const
    {
        const auto clock = [](const icaltimetype &t) {
            return QDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second),
                             Qt::UTC);
        };
        const QDateTime first = clock(wallStart);
        const QDateTime last = clock(limit);
        const qint64 interval = std::max<qint64>(rule.interval, 1);
        QDateTime jump;
        switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
        case ICAL_MINUTELY_RECURRENCE:
        case ICAL_HOURLY_RECURRENCE: {
            const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE ? 1
                : rule.freq == ICAL_MINUTELY_RECURRENCE               ? 60
                                                                      : 3'600;
            const qint64 period = unit * interval;
            jump = first.addSecs(first.secsTo(last) / period * period);
            break;
        }
        case ICAL_DAILY_RECURRENCE:
        case ICAL_WEEKLY_RECURRENCE: {
            const qint64 period = (rule.freq == ICAL_DAILY_RECURRENCE ? 1 : 7) * interval;
            // Whole days only, so the jump never passes `limit`.
            const qint64 days = first.daysTo(last) - (last.time() < first.time() ? 1 : 0);
            jump = first.addDays(days / period * period);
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
        return t;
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
// when it held no calendar or was set aside).
struct IcsCalendarStore::Cached
{
    qint64 size = -1;
    QDateTime modified;
    Root root;
    bool setAside = false;
};

IcsCalendarStore::IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails,
                                   std::chrono::milliseconds parseBound, IcsLimits limits)
    : m_sources(std::move(sources))
    , m_ownEmails(std::move(ownEmails))
    , m_parseBound(parseBound)
    , m_limits(limits)
{ }

IcsCalendarStore::~IcsCalendarStore() = default;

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

QList<Event> IcsCalendarStore::events(const QDateTime &from, const QDateTime &to) const
{
    const QStringList own = m_ownEmails ? m_ownEmails() : QStringList();
    const QStringList paths = files();
    std::lock_guard guard(m_lock);
    std::map<QString, std::shared_ptr<Cached>> seen;
    QList<Event> all;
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
            ++m_parseCount;
            std::optional<QString> refusal;
            if (info.size() > m_limits.fileBytes)
                refusal = tooLarge(m_limits);
            else if (!file.open(QIODevice::ReadOnly))
                qCWarning(lcCalendar).noquote()
                    << QStringLiteral("A calendar file could not be opened:") << file.errorString();
            else
                cached->root = parseWithin(file.readAll(), m_limits, m_parseBound, &refusal);
            if (refusal) {
                cached->setAside = true;
                qCWarning(lcCalendar).noquote()
                    << QStringLiteral("A calendar file of %1 bytes is set aside until it changes: %2")
                           .arg(info.size())
                           .arg(*refusal);
            }
        }
        seen.emplace(path, cached);
        if (cached->root)
            all.append(expand(cached->root.get(), from, to, own));
    }
    m_cache = std::move(seen); // files gone from the sources are forgotten
    return all;
}

QList<Event> IcsCalendarStore::parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                                     const QStringList &ownEmails)
{
    std::optional<QString> refusal;
    const Root root = parseWithin(ics, IcsLimits {}, kDefaultParseBound, &refusal);
    if (!root)
        return {};
    return expand(root.get(), from, to, ownEmails);
}

QList<Event> IcsCalendarStore::expand(icalcomponent *root, const QDateTime &from, const QDateTime &to,
                                      const QStringList &ownEmails)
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
            Series series {calendar, event, base, startTime, zone, span, from, to, overridden.value(base.identifier)};
            series.expandInto(found);
        }
    }
    return found;
}

} // namespace ph::platform::calendar
