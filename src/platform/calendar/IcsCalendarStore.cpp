#include "platform/calendar/CalendarStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>

namespace ph::platform::calendar {

namespace {

// Files larger than this are not calendars a person keeps by hand.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

struct ComponentDeleter
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};

std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// A date-time of the file as a moment: with its own zone, in UTC, or (a
// floating time) in the local zone; a date is local midnight.
QDateTime toDateTime(const icaltimetype &time)
{
    if (icaltime_is_null_time(time))
        return {};
    if (time.is_date)
        return QDateTime(QDate(time.year, time.month, time.day), QTime(0, 0), Qt::LocalTime).toUTC();
    if (time.zone || icaltime_is_utc(time))
        return QDateTime::fromSecsSinceEpoch(
            qint64(icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone())),
            Qt::UTC);
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second), Qt::LocalTime)
        .toUTC();
}

icaltimetype toIcal(const QDateTime &moment)
{
    return icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

ParticipantType typeOf(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_CUTYPE_PARAMETER);
    if (!param)
        return ParticipantType::person; // the default of the standard
    switch (icalparameter_get_cutype(param)) {
    case ICAL_CUTYPE_INDIVIDUAL: return ParticipantType::person;
    case ICAL_CUTYPE_ROOM: return ParticipantType::room;
    case ICAL_CUTYPE_RESOURCE: return ParticipantType::resource;
    case ICAL_CUTYPE_GROUP: return ParticipantType::group;
    default: return ParticipantType::unknown;
    }
}

ParticipantStatus statusOf(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    if (!param)
        return ParticipantStatus::unknown;
    switch (icalparameter_get_partstat(param)) {
    case ICAL_PARTSTAT_NEEDSACTION: return ParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED: return ParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED: return ParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE: return ParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED: return ParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED: return ParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS: return ParticipantStatus::inProcess;
    default: return ParticipantStatus::unknown;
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

} // namespace

QString emailOf(const Participant &participant)
{
    QString url = participant.url.trimmed();
    if (url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        url.remove(0, 7);
    return url.trimmed();
}

IcsCalendarStore::IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails)
    : m_sources(std::move(sources))
    , m_ownEmails(std::move(ownEmails))
{ }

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
    QList<Event> all;
    for (const QString &path : files()) {
        QFile file(path);
        if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        all.append(parse(file.readAll(), from, to, own));
    }
    return all;
}

QList<Event> IcsCalendarStore::parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                                     const QStringList &ownEmails)
{
    QSet<QString> own;
    for (const QString &email : ownEmails)
        own.insert(email.trimmed().toLower());
    std::unique_ptr<icalcomponent, ComponentDeleter> root(icalparser_parse_string(ics.constData()));
    if (!root)
        return {};
    // A file holds one calendar, or (rarely) several.
    QList<icalcomponent *> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root.get());
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    }

    QList<Event> found;
    for (icalcomponent *calendar : calendars) {
        // Occurrences moved or changed on their own replace those of the series.
        QHash<QString, QSet<qint64>> overridden;
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            const icaltimetype recurrenceId = icalcomponent_get_recurrenceid(event);
            if (!icaltime_is_null_time(recurrenceId) && icalcomponent_get_uid(event))
                overridden[QString::fromUtf8(icalcomponent_get_uid(event))].insert(
                    toDateTime(recurrenceId).toSecsSinceEpoch());
        }
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            const Event base = describe(event, own);
            const QDateTime start = toDateTime(icalcomponent_get_dtstart(event));
            if (!start.isValid())
                continue; // an event without a start is no meeting
            QDateTime end = toDateTime(icalcomponent_get_dtend(event));
            if (!end.isValid() || end < start)
                end = base.isAllDay ? start.addDays(1) : start;
            const bool recurs = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
            if (!recurs || !icaltime_is_null_time(icalcomponent_get_recurrenceid(event))) {
                Event single = base;
                single.start = start;
                single.end = end;
                if (overlaps(single, from, to))
                    found.append(single);
                continue;
            }
            struct Expansion
            {
                const Event *base;
                qint64 duration;
                const QSet<qint64> *skip;
                QList<Event> *out;
                QDateTime from, to;
            };
            const QSet<qint64> skip = overridden.value(base.identifier);
            Expansion expansion {&base, start.secsTo(end), &skip, &found, from, to};
            // Ask from one occurrence's length earlier, so one that began
            // before the range but still runs is found.
            icalcomponent_foreach_recurrence(
                event, toIcal(from.addSecs(-expansion.duration - 1)), toIcal(to.addSecs(1)),
                [](icalcomponent *, icaltime_span *span, void *data) {
                    auto *x = static_cast<Expansion *>(data);
                    if (x->skip->contains(qint64(span->start)))
                        return;
                    Event occurrence = *x->base;
                    occurrence.start = QDateTime::fromSecsSinceEpoch(qint64(span->start), Qt::UTC);
                    occurrence.end = occurrence.start.addSecs(x->duration);
                    if (overlaps(occurrence, x->from, x->to))
                        x->out->append(occurrence);
                },
                &expansion);
        }
    }
    return found;
}

} // namespace ph::platform::calendar
