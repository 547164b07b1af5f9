/*
 * Reads upcoming events on a one-thread pool and turns them into a brief for the next known
 * company and a ranked list of commitments. Each refresh takes the time once, reads the calendar
 * on the worker, then queues publish back to the monitor's own thread, where the knowledge object
 * is consulted and both results are replaced. Because the worker uses the monitor and its
 * calendar, destruction has to wait for it.
 */
#include "recorder/OrvoUpcomingMonitor.h"

#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/UserDefaults.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace ph::recorder {

bool OrvoUpcomingSelector::startsSoon(const std::optional<OrvoNudge> &nudge, const QDateTime &now,
                                      std::chrono::milliseconds window)
{
    // A meeting starting exactly now no longer counts, while the far edge does: with a ten-minute
    // window, 10:00 is soon at 9:50 but not at 9:49.
    if (!nudge || nudge->startsAt <= now)
        return false;
    return now.msecsTo(nudge->startsAt) <= window.count();
}

StoredMeetingKnowledge::StoredMeetingKnowledge(OrvoHistoryStore &history, OrvoThreadStore &threads,
                                               platform::UserDefaults *defaults)
    : m_history(history)
    , m_threads(threads)
    , m_defaults(defaults)
{ }

QSet<QString> StoredMeetingKnowledge::ownEmailDomains() const
{
    // With no settings passed in, the standard ones are looked up on each call.
    return ph::ownEmailDomains(std::nullopt, m_defaults ? *m_defaults : platform::UserDefaults::standard());
}

std::optional<OrvoBrief> StoredMeetingKnowledge::buildBrief(const OrvoCompany &company, const QString &title,
                                                            const QDateTime &) const
{
    // Both stores are queried by the company's key; the time argument is not used here.
    return OrvoBrief::build(company, m_history.meetingsForCompany(company.key), m_threads.openThreads(company.key), {},
                            title);
}

QString nudgeLine(const OrvoNudge &nudge)
{
    QString line
        = QStringLiteral("%1 at %2: meeting %3")
              .arg(nudge.companyName, QLocale().toString(nudge.startsAt.toLocalTime().time(), QLocale::ShortFormat))
              .arg(nudge.brief.meetingOrdinal);
    // With no open threads the line ends after the meeting number.
    const auto open = nudge.brief.openThreads.size();
    if (open == 1)
        line += QStringLiteral(", 1 open commitment");
    else if (open > 1)
        line += QStringLiteral(", %1 open commitments").arg(open);
    return line;
}

// Without a knowledge object the base class stands in, so refreshes still run and publish no brief
// and an empty ranking.
OrvoUpcomingMonitor::OrvoUpcomingMonitor(meetings::OrvoCalendarService &calendar,
                                         std::shared_ptr<UpcomingMeetingKnowledge> knowledge, Clock *clock,
                                         QObject *parent)
    : QObject(parent)
    , m_calendar(calendar)
    , m_knowledge(knowledge ? std::move(knowledge) : std::make_shared<UpcomingMeetingKnowledge>())
    , m_clock(clock ? *clock : Clock::shared())
{
    m_pool.setMaxThreadCount(1);
}

OrvoUpcomingMonitor::~OrvoUpcomingMonitor()
{
    // Running and waiting reads capture this object, so they must finish before its members go
    // away. Only then is it certain that no further publish can be queued, and those already
    // queued are dropped.
    m_pool.waitForDone();
    QCoreApplication::removePostedEvents(this);
}

void OrvoUpcomingMonitor::start()
{
    // The timer doubles as the started flag.
    if (m_timer)
        return;
    refresh();
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &Timer::timeout, this, &OrvoUpcomingMonitor::refresh);
    m_timer->start(std::chrono::seconds(120));
}

void OrvoUpcomingMonitor::refresh()
{
    // The same instant bounds the calendar read and later decides in publish which events are
    // still ahead, however long the read takes.
    const QDateTime now = m_clock.now();
    m_pool.start([this, now] {
        QList<OrvoUpcomingSelector::Event> events;
        for (const meetings::OrvoCalendarService::Event &event : m_calendar.upcomingEvents(kLookAhead, now))
            events.append(OrvoUpcomingSelector::Event {meetings::OrvoCalendarService::attendeeEmails(event),
                                                       event.title, event.start});
        QMetaObject::invokeMethod(
            this, [this, events, now] { publish(events, now); }, Qt::QueuedConnection);
    });
}

void OrvoUpcomingMonitor::publish(const QList<OrvoUpcomingSelector::Event> &events, const QDateTime &now)
{
    const QSet<QString> ownDomains = m_knowledge->ownEmailDomains();

    QList<OrvoUpcomingSelector::Event> future;
    for (const OrvoUpcomingSelector::Event &event : events) {
        // Meetings already under way cannot get a brief, but they still take part in the ranking
        // below.
        if (event.startsAt > now)
            future.append(event);
    }
    // Being stable, the sort keeps the calendar's order for meetings that start together.
    std::stable_sort(future.begin(), future.end(),
                     [](const OrvoUpcomingSelector::Event &a, const OrvoUpcomingSelector::Event &b) {
                         return a.startsAt < b.startsAt;
                     });
    // Cleared first, so that a pass without a match leaves no outdated brief behind.
    m_nextBrief.reset();
    for (const OrvoUpcomingSelector::Event &event : std::as_const(future)) {
        const auto company = OrvoCompany::fromAttendeeEmails(event.attendeeEmails, ownDomains);
        if (!company)
            continue;
        // The earliest meeting that yields a brief wins: if the 9:30 company has no history and
        // the 10:00 one has, the 10:00 meeting is chosen.
        if (auto brief = m_knowledge->buildBrief(*company, event.title.value_or(QString()), now)) {
            m_nextBrief = OrvoNudge {company->name, *brief, event.startsAt};
            break;
        }
    }

    QList<RankedMeeting> meetings;
    for (const OrvoUpcomingSelector::Event &event : events) {
        if (const auto company = OrvoCompany::fromAttendeeEmails(event.attendeeEmails, ownDomains))
            meetings.append(RankedMeeting {company->key, company->name, event.startsAt});
    }
    m_ranked = m_knowledge->rank(now, meetings);
    // Sent after both results are set, so a listener reads a matching pair.
    emit refreshed();
}

} // namespace ph::recorder

#include "moc_OrvoUpcomingMonitor.cpp"
