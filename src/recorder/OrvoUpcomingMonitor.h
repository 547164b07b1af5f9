#pragma once

#include "recorder/MeetingIntelligence.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
namespace platform {
class UserDefaults;
}
class Clock;
class Timer;
} // namespace ph

namespace ph::meetings {
class OrvoCalendarService;
}

namespace ph::recorder {

class OrvoHistoryStore;
class OrvoThreadStore;

// A nudge about the next meeting with a company the meeting history knows.
struct OrvoNudge
{
    QString companyName;
    OrvoBrief brief;
    QDateTime startsAt;
    friend bool operator==(const OrvoNudge &, const OrvoNudge &) = default;
};

namespace OrvoUpcomingSelector {

// One calendar event the monitor chooses from.
struct Event
{
    QStringList attendeeEmails; // in the calendar's order
    std::optional<QString> title;
    QDateTime startsAt;
    friend bool operator==(const Event &, const Event &) = default;
};

// Whether the nudged meeting starts after `now` and at most `window` later.
bool startsSoon(const std::optional<OrvoNudge> &nudge, const QDateTime &now, std::chrono::milliseconds window);

} // namespace OrvoUpcomingSelector

// "Acme at 9:30 AM: meeting 3, 2 open commitments" in the user's locale.
QString nudgeLine(const OrvoNudge &nudge);

struct RankedItem
{
    QString text;
    QString evidence;
    bool operator==(const RankedItem &) const = default;
};

// One upcoming meeting with a company, for the ranking.
struct RankedMeeting
{
    QString companyKey;
    QString companyName;
    QDateTime startsAt;
    friend bool operator==(const RankedMeeting &, const RankedMeeting &) = default;
};

// What the monitor needs of the meeting recorder's stores and of meeting
// intelligence. The default knows no own domains, no history and ranks
// nothing; StoredMeetingKnowledge reads the stores.
class UpcomingMeetingKnowledge
{
public:
    virtual ~UpcomingMeetingKnowledge() = default;
    // The user's own e-mail domains, lower case.
    virtual QSet<QString> ownEmailDomains() const { return {}; }
    // The pre-meeting brief from the company's stored meetings and open
    // threads; none without stored meetings.
    virtual std::optional<OrvoBrief> buildBrief(const OrvoCompany &, const QString & /*title*/,
                                                const QDateTime & /*now*/) const
    {
        return std::nullopt;
    }
    // The ranked open commitments, given every stored thread and these
    // upcoming meetings.
    virtual QList<RankedItem> rank(const QDateTime & /*now*/, const QList<RankedMeeting> & /*meetings*/) const
    {
        return {};
    }
};

// The user's own domains from the settings, briefs from the stored meetings
// and open threads of the company. Ranking is left to meeting intelligence,
// which derives its knowledge from this one.
class StoredMeetingKnowledge : public UpcomingMeetingKnowledge
{
public:
    // `defaults`: the settings the own domains come from (the standard ones by default).
    StoredMeetingKnowledge(OrvoHistoryStore &history, OrvoThreadStore &threads,
                           platform::UserDefaults *defaults = nullptr);
    QSet<QString> ownEmailDomains() const override;
    std::optional<OrvoBrief> buildBrief(const OrvoCompany &company, const QString &title,
                                        const QDateTime &now) const override;

protected:
    OrvoHistoryStore &history() const { return m_history; }
    OrvoThreadStore &threads() const { return m_threads; }

private:
    OrvoHistoryStore &m_history;
    OrvoThreadStore &m_threads;
    platform::UserDefaults *m_defaults;
};

// Looks at the calendar every two minutes: `nextBrief` for the next meeting
// in two hours with a company the history knows, and `ranked`, the list of
// open commitments that matter now. The calendar is read off the GUI thread;
// both outputs change on the main thread.
class OrvoUpcomingMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::hours kLookAhead {2};

    OrvoUpcomingMonitor(meetings::OrvoCalendarService &calendar, std::shared_ptr<UpcomingMeetingKnowledge> knowledge,
                        Clock *clock = nullptr, QObject *parent = nullptr);
    ~OrvoUpcomingMonitor() override;

    // Refreshes at once and then every 120 s; later calls change nothing.
    void start();
    // Reads the calendar in the background, then publishes both outputs.
    void refresh();

    std::optional<OrvoNudge> nextBrief() const { return m_nextBrief; }
    QList<RankedItem> ranked() const { return m_ranked; }

signals:
    void refreshed();

private:
    void publish(const QList<OrvoUpcomingSelector::Event> &events, const QDateTime &now);

    meetings::OrvoCalendarService &m_calendar;
    std::shared_ptr<UpcomingMeetingKnowledge> m_knowledge;
    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    std::optional<OrvoNudge> m_nextBrief;
    QList<RankedItem> m_ranked;
    QThreadPool m_pool; // one thread: refreshes never overlap
};

} // namespace ph::recorder
