#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::meetings {

class OrvoCalendarService;
struct UpcomingEvent;

// A customer company of the user's meetings.
struct OrvoCompany
{
    QString key; // a lower-cased e-mail domain
    QString name; // its display name

    bool operator==(const OrvoCompany &) const = default;

    // The most frequent domain of the addresses that is neither one of
    // `ownDomains` nor a free-mail provider's; none when none is left.
    static std::optional<OrvoCompany> fromAttendeeEmails(const QStringList &emails, const QSet<QString> &ownDomains);
    // "acme.co.uk" -> "Acme".
    static QString displayName(const QString &domain);
};

// A nudge about the next meeting with a company the meeting history knows.
struct OrvoNudge
{
    QString companyName;
    QVariant brief; // the meeting-intelligence brief, passed on as it is
    QDateTime startsAt;
};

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
};

// What the monitor needs of the meeting recorder's stores and of meeting
// intelligence. Service attachment point: those subsystems provide the real
// one; the default knows no own domains, no history and ranks nothing.
class UpcomingMeetingKnowledge
{
public:
    virtual ~UpcomingMeetingKnowledge() = default;
    // The user's own e-mail domains, lower case.
    virtual QSet<QString> ownEmailDomains() const { return {}; }
    // The pre-meeting brief from the company's stored meetings and open
    // threads; none without stored meetings.
    virtual std::optional<QVariant> buildBrief(const OrvoCompany &, const QString & /*title*/,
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

// Looks at the calendar every two minutes: `nextBrief` for the next meeting
// in two hours with a company the history knows, and `ranked`, the list of
// open commitments that matter now. The calendar is read off the GUI thread;
// both outputs change on the main thread.
class OrvoUpcomingMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::hours kLookAhead {2};

    OrvoUpcomingMonitor(OrvoCalendarService &calendar, std::shared_ptr<UpcomingMeetingKnowledge> knowledge,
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
    void publish(const QList<UpcomingEvent> &events, const QDateTime &now);

    OrvoCalendarService &m_calendar;
    std::shared_ptr<UpcomingMeetingKnowledge> m_knowledge;
    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    std::optional<OrvoNudge> m_nextBrief;
    QList<RankedItem> m_ranked;
    QThreadPool m_pool; // one thread: refreshes never overlap
};

} // namespace ph::meetings
