/*
 * Finds calendar events around a moment and writes an event as JSON. The event searches go through
 * query(), which checks access and asks the store; each search then applies its own filter, and
 * those returning a list sort it by start. shared() builds the one common service over calendar
 * files, whose store fetches its sources and the user's own addresses through callbacks. The
 * account address is process-wide state behind a mutex.
 */
#include "meetings/OrvoCalendarService.h"

#include "core/Clock.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>
#include <QCoreApplication>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace ph::meetings {

using platform::calendar::Participant;
using platform::calendar::ParticipantStatus;
using platform::calendar::ParticipantType;

namespace {

// Written in UTC without milliseconds: 14:30 at two hours ahead of UTC ends in "12:30:00Z". An
// invalid moment gives an empty string.
QString isoText(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

bool hasAttendees(const OrvoCalendarService::Event &event)
{
    return !event.attendees.isEmpty();
}

void sortByStart(QList<OrvoCalendarService::Event> &events, bool newestFirst)
{
    // Stable, so events with the same start keep the store's order in both directions.
    std::stable_sort(events.begin(), events.end(), [newestFirst](const auto &a, const auto &b) {
        return newestFirst ? a.start > b.start : a.start < b.start;
    });
}

} // namespace

// The service is built on the first call and kept until exit. That call must come after the
// application object exists, or the store is not hooked up to be stopped at quit.
OrvoCalendarService &OrvoCalendarService::shared()
{
    static OrvoCalendarService service([] {
        auto store = std::make_shared<platform::calendar::IcsCalendarStore>(
            [] {
                // Evaluated whenever the store calls it, so each call picks up the folder list as
                // the settings hold it then.
                QStringList sources {platform::calendar::IcsCalendarStore::evolutionCalendarFile()};
                sources += platform::UserDefaults::standard().stringList(QString::fromLatin1(kCalendarFoldersKey));
                return sources;
            },
            [] { return ownEmails(); });
        // A calendar set aside is not read again at every start.
        if (platform::Folders::ensurePrivateDirectory(platform::Folders::appData()))
            store->rememberSetAsideIn(platform::Folders::appData() + QStringLiteral("/calendars-set-aside"));
        // A query answers within a few seconds whatever a calendar costs to
        // read: one still being read then is said to be, and the next
        // query shows it.
        store->waitForReadingAtMost(kReadingPatience);
        store->onRead([reads = &reads()] { reads->readingEnded(); });
        // A quit ends whatever the calendars are doing: the queries that wait
        // for them (and the pools that wait for those) answer at once.
        if (QCoreApplication *application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, [store] { store->stop(); });
        return store;
    }());
    return service;
}

CalendarReads &OrvoCalendarService::reads()
{
    // Never destroyed: a reading may end while the process exits.
    static auto *reads = new CalendarReads;
    return *reads;
}

namespace {
// Guards g_accountEmail, so one thread can set the address while another collects the user's
// addresses.
QMutex g_accountEmailLock;
QString g_accountEmail;
} // namespace

void OrvoCalendarService::setAccountEmail(const QString &email)
{
    QMutexLocker locker(&g_accountEmailLock);
    // A blank address becomes empty, which removes the account address from ownEmails().
    g_accountEmail = email.trimmed();
}

QStringList OrvoCalendarService::ownEmails()
{
    // The settings are read before the lock is taken, which then covers only the account address.
    // That address goes first; duplicates are not removed, so one that is also in the settings
    // appears twice.
    QStringList emails = platform::UserDefaults::standard().stringList(QString::fromLatin1(kOwnEmailsKey));
    QMutexLocker locker(&g_accountEmailLock);
    if (!g_accountEmail.isEmpty())
        emails.prepend(g_accountEmail);
    return emails;
}

// A null store is accepted: requestAccess() is then false and every query comes back empty. The
// clock is held by reference and must outlive the service.
OrvoCalendarService::OrvoCalendarService(std::shared_ptr<platform::calendar::CalendarStore> store, Clock *clock)
    : m_store(std::move(store))
    , m_clock(clock ? *clock : Clock::shared())
{ }

bool OrvoCalendarService::requestAccess() const
{
    return m_store && m_store->hasAccess();
}

QList<OrvoCalendarService::Event> OrvoCalendarService::query(const QDateTime &from, const QDateTime &to,
                                                             platform::calendar::Unshown *unshown) const
{
    // Cleared before the access check, so a caller reusing the object does not see notices from an
    // earlier query when access is missing.
    if (unshown)
        *unshown = {};
    if (!requestAccess())
        return {};
    return m_store->eventsWithNotices(from, to, unshown);
}

std::optional<OrvoCalendarService::Event> OrvoCalendarService::nearestEvent(const QDateTime &date,
                                                                            std::chrono::milliseconds window) const
{
    std::optional<Event> nearest;
    qint64 best = 0;
    // The window reaches to both sides of the date: 30 minutes around 10:00 asks for 9:30 to
    // 10:30.
    for (const Event &event : query(date.addDuration(-window), date.addDuration(window))) {
        if (event.isAllDay || isDeclinedByCurrentUser(event))
            continue;
        // Nearness is measured to the middle of an event, not to its start. For 10:00, an event
        // from 9:00 to 10:00 has its middle 30 minutes away, one from 10:00 to 10:30 only 15, so
        // the second wins. On a tie the event the store returned first is kept.
        const qint64 midpoint = (event.start.toMSecsSinceEpoch() + event.end.toMSecsSinceEpoch()) / 2;
        const qint64 distance = std::abs(midpoint - date.toMSecsSinceEpoch());
        if (!nearest || distance < best) {
            nearest = event;
            best = distance;
        }
    }
    return nearest;
}

QList<OrvoCalendarService::Event> OrvoCalendarService::events(const QDateTime &start, const QDateTime &end,
                                                              platform::calendar::Unshown *unshown) const
{
    QList<Event> kept;
    for (const Event &event : query(start, end, unshown)) {
        // Events without attendees are kept here, unlike in the upcoming and recent lists.
        if (!event.isAllDay && !isDeclinedByCurrentUser(event) && !isCancelled(event))
            kept.append(event);
    }
    sortByStart(kept, false);
    return kept;
}

QList<OrvoCalendarService::Event> OrvoCalendarService::upcomingEvents(std::chrono::milliseconds span) const
{
    return upcomingEvents(span, m_clock.now());
}

QList<OrvoCalendarService::Event> OrvoCalendarService::upcomingEvents(std::chrono::milliseconds span,
                                                                      const QDateTime &now) const
{
    QList<Event> kept;
    for (const Event &event : query(now, now.addDuration(span))) {
        // The start is tested again because a meeting under way can overlap the queried range. At
        // 10:00, one that began at 9:55 is dropped, and so is one starting at exactly 10:00.
        if (!event.isAllDay && hasAttendees(event) && !isDeclinedByCurrentUser(event) && event.start > now)
            kept.append(event);
    }
    sortByStart(kept, false);
    return kept;
}

QList<OrvoCalendarService::Event> OrvoCalendarService::recentEvents(std::chrono::milliseconds span) const
{
    // Read once, so the queried range and the end test below use the same moment.
    const QDateTime now = m_clock.now();
    QList<Event> kept;
    for (const Event &event : query(now.addDuration(-span), now)) {
        // Only finished meetings count: one ending exactly now is kept, one still running is not.
        // The result is sorted with the latest start first.
        if (!event.isAllDay && hasAttendees(event) && !isDeclinedByCurrentUser(event) && event.end <= now)
            kept.append(event);
    }
    sortByStart(kept, true);
    return kept;
}

QStringList OrvoCalendarService::attendeeEmails(const Event &event)
{
    QStringList emails;
    for (const Participant &attendee : event.attendees) {
        const QString email = platform::calendar::emailOf(attendee);
        // Attendees without an address are skipped, so positions in the result need not match
        // those in event.attendees.
        if (!email.isEmpty())
            emails.append(email);
    }
    return emails;
}

bool OrvoCalendarService::isDeclinedByCurrentUser(const Event &event)
{
    // Only an entry marked as the current user counts; other people declining changes nothing, and
    // an event without attendees is never declined.
    return std::any_of(event.attendees.begin(), event.attendees.end(),
                       [](const Participant &p) { return p.isCurrentUser && p.status == ParticipantStatus::Declined; });
}

bool OrvoCalendarService::isCancelled(const Event &event)
{
    // Besides the flag, a title prefix in either spelling and any letter case counts, as in
    // "Canceled: Standup". "Standup canceled" does not, and a missing title is treated as empty.
    const QString title = event.title.value_or(QString()).toLower();
    return event.isCancelled || title.startsWith(QLatin1String("canceled:"))
        || title.startsWith(QLatin1String("cancelled:"));
}

// Optional values are left out of the object when the event lacks them, never written as null; the
// title is the exception and becomes an empty string.
nlohmann::json OrvoCalendarService::predictedMeeting(const Event &event)
{
    nlohmann::json attendees = nlohmann::json::array();
    for (const Participant &attendee : event.attendees) {
        const QString email = platform::calendar::emailOf(attendee);
        if (email.isEmpty())
            continue;
        // An attendee is "self" only as a person, so an entry of another type that carries the
        // current-user mark is written as false.
        nlohmann::json a {{"email", email.toStdString()},
                          {"self", attendee.isCurrentUser && attendee.type == ParticipantType::Person}};
        if (attendee.name)
            a["name"] = attendee.name->toStdString();
        attendees.push_back(std::move(a));
    }
    // The count is taken from the entries written above, not from the event: five attendees of
    // whom one has no address give 4.
    nlohmann::json meeting {
        {"title", event.title.value_or(QString()).toStdString()},
        {"attendee_count", attendees.size()},
        {"attendees", attendees},
        {"end_time", isoText(event.end).toStdString()},
        {"source", "eventkit"},
        {"start_time", isoText(event.start).toStdString()},
    };
    if (!event.identifier.isEmpty())
        meeting["event_id"] = event.identifier.toStdString();
    if (event.notes)
        meeting["description"] = event.notes->toStdString();
    if (event.location)
        meeting["location"] = event.location->toStdString();
    if (event.organizer) {
        const QString email = platform::calendar::emailOf(*event.organizer);
        // An organizer without an address is dropped entirely, name included. Its "self" is the
        // plain current-user mark, without the person test used for attendees.
        if (!email.isEmpty()) {
            nlohmann::json organizer {{"email", email.toStdString()}, {"self", event.organizer->isCurrentUser}};
            if (event.organizer->name)
                organizer["name"] = event.organizer->name->toStdString();
            meeting["organizer"] = std::move(organizer);
        }
    }
    return meeting;
}

} // namespace ph::meetings
