/*
 * A refresh takes the time, reads the next two hours of the calendar on a one-thread pool, and
 * queues the reduced events back to publish() on the monitor's own thread. There the attendee
 * addresses of an event are boiled down to one company, which selects the brief and feeds the
 * ranking. The outputs are written only in publish(), so they need no lock. The calendar service
 * is held by reference and must outlive the monitor.
 */
#include "meetings/OrvoUpcomingMonitor.h"

#include "core/Clock.h"
#include "meetings/OrvoCalendarService.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace ph::meetings {

struct UpcomingEvent
{
    QStringList attendeeEmails;
    QString title;
    QDateTime startsAt;
};

namespace {
const QSet<QString> &freeMailDomains()
{
    static const QSet<QString> domains = {
        "gmail.com", "googlemail.com", "yahoo.com",  "ymail.com", "hotmail.com",  "outlook.com",
        "live.com",  "msn.com",        "icloud.com", "me.com",    "mac.com",      "aol.com",
        "proton.me", "protonmail.com", "gmx.com",    "gmx.de",    "gmx.net",      "web.de",
        "mail.com",  "yandex.com",     "yandex.ru",  "zoho.com",  "fastmail.com", "hey.com",
    };
    return domains;
}
} // namespace

std::optional<OrvoCompany> OrvoCompany::fromAttendeeEmails(const QStringList &emails, const QSet<QString> &ownDomains)
{
    QHash<QString, int> counts;
    // QHash iterates in no dependable order, so the order of first sight is kept here; with the
    // strict comparison below it settles ties.
    QStringList order;
    for (const QString &email : emails) {
        const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
        if (at < 0)
            continue;
        const QString domain = email.mid(at + 1).trimmed().toLower();
        if (domain.isEmpty() || ownDomains.contains(domain) || freeMailDomains().contains(domain))
            continue;
        if (!counts.contains(domain))
            order.append(domain);
        ++counts[domain];
    }
    if (order.isEmpty())
        return std::nullopt;
    // The most frequent; of equals, the first seen.
    QString best = order.first();
    for (const QString &domain : std::as_const(order)) {
        if (counts.value(domain) > counts.value(best))
            best = domain;
    }
    return OrvoCompany {best, displayName(best)};
}

QString OrvoCompany::displayName(const QString &domain)
{
    QString label = domain.section(QLatin1Char('.'), 0, 0).toLower();
    // A domain such as ".com" has an empty first label, which must not be indexed.
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label;
}

OrvoUpcomingMonitor::OrvoUpcomingMonitor(OrvoCalendarService &calendar,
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
    // The worker uses the calendar and this object, so it has to end first. Only then can no new
    // publish() be queued, and those still waiting are dropped.
    m_pool.waitForDone();
    QCoreApplication::removePostedEvents(this);
}

void OrvoUpcomingMonitor::start()
{
    // The timer doubles as the mark that the monitor was started.
    if (m_timer)
        return;
    refresh();
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &Timer::timeout, this, &OrvoUpcomingMonitor::refresh);
    m_timer->start(std::chrono::seconds(120));
}

void OrvoUpcomingMonitor::refresh()
{
    const QDateTime now = m_clock.now();
    m_pool.start([this, now] {
        QList<UpcomingEvent> events;
        for (const OrvoCalendarService::Event &event : m_calendar.upcomingEvents(kLookAhead, now))
            events.append(UpcomingEvent {OrvoCalendarService::attendeeEmails(event), event.title.value_or(QString()),
                                         event.start});
        // The events are captured by value, since the worker's list is gone by the time the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, events, now] { publish(events, now); }, Qt::QueuedConnection);
    });
}

void OrvoUpcomingMonitor::publish(const QList<UpcomingEvent> &events, const QDateTime &now)
{
    const QSet<QString> ownDomains = m_knowledge->ownEmailDomains();

    QList<UpcomingEvent> future;
    for (const UpcomingEvent &event : events) {
        // Measured against the time of the refresh, not of publishing; a meeting starting exactly
        // then no longer counts as next.
        if (event.startsAt > now)
            future.append(event);
    }
    std::stable_sort(future.begin(), future.end(),
                     [](const UpcomingEvent &a, const UpcomingEvent &b) { return a.startsAt < b.startsAt; });
    m_nextBrief.reset();
    for (const UpcomingEvent &event : std::as_const(future)) {
        const auto company = OrvoCompany::fromAttendeeEmails(event.attendeeEmails, ownDomains);
        if (!company)
            continue;
        // A company without a brief is passed over, so the nudge may concern a later meeting than
        // the very next one.
        if (auto brief = m_knowledge->buildBrief(*company, event.title, now)) {
            m_nextBrief = OrvoNudge {company->name, *brief, event.startsAt};
            break;
        }
    }

    QList<RankedMeeting> meetings;
    // The ranking gets the whole list, including meetings that have begun, with one entry per
    // meeting even when a company repeats.
    for (const UpcomingEvent &event : events) {
        if (const auto company = OrvoCompany::fromAttendeeEmails(event.attendeeEmails, ownDomains))
            meetings.append(RankedMeeting {company->key, company->name, event.startsAt});
    }
    m_ranked = m_knowledge->rank(now, meetings);
    // Emitted last, so that a slot reads the brief and the ranking of the same refresh.
    emit refreshed();
}

} // namespace ph::meetings
