#pragma once

#include "platform/calendar/CalendarStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace ph {
class Clock;
}

namespace ph::meetings {

// Tells, from whichever thread read it, that a calendar of the shared
// service was read (the first time, or since it changed), so a list that
// was answered while it was still being read can be read again. The count
// tells a list answered that way whether a reading ended while it was asked
// (its signal may come before the answer does).
class CalendarReads : public QObject
{
    Q_OBJECT
public:
    // A reading ended (read or set aside); any thread.
    void readingEnded()
    {
        m_ended.fetch_add(1);
        emit calendarRead();
    }
    // How many readings have ended so far.
    quint64 endedReadings() const { return m_ended.load(); }

signals:
    void calendarRead();

private:
    std::atomic<quint64> m_ended {0};
};

// The user's own calendars on this computer, read-only: which event is the
// meeting at or near a time, the events of a range, the meetings starting
// soon and those that ended recently. Every query reads the calendars afresh
// (files on disk): run it off the GUI thread.
//
// Events are returned as the calendar's records; predictedMeeting() gives
// each one as the application's meeting record.
class OrvoCalendarService
{
public:
    using Event = platform::calendar::Event;

    // The settings key of the folders (and files) of .ics calendars read
    // besides Evolution's local calendar, and of the user's own addresses.
    static constexpr char kCalendarFoldersKey[] = "calendarIcsFolders";
    static constexpr char kOwnEmailsKey[] = "calendarOwnEmails";
    // How long a query of the shared service waits for calendars still
    // being read (the first time, or since they changed).
    static constexpr std::chrono::milliseconds kReadingPatience {5'000};

    // The shared service over Evolution's local calendar and the folders of
    // the settings.
    static OrvoCalendarService &shared();
    // The shared service's calendars, as they are read.
    static CalendarReads &reads();
    // The user's own addresses, which tell which participant is the user: the
    // signed-in account's (set by the application as the session changes;
    // empty when signed out) and those of the setting.
    static void setAccountEmail(const QString &email);
    static QStringList ownEmails();

    explicit OrvoCalendarService(std::shared_ptr<platform::calendar::CalendarStore> store, Clock *clock = nullptr);

    // Whether any calendar can be read (there is no prompt on this desktop).
    bool requestAccess() const;

    // The event whose middle is nearest to `date`, within `window` either side.
    std::optional<Event> nearestEvent(const QDateTime &date, std::chrono::milliseconds window) const;
    // `unshown`, when given, gets what the answer leaves out: a calendar
    // still being read or set aside, a series cut short
    // (CalendarStore::eventsWithNotices).
    QList<Event> events(const QDateTime &start, const QDateTime &end,
                        platform::calendar::Unshown *unshown = nullptr) const;
    QList<Event> upcomingEvents(std::chrono::milliseconds span) const;
    QList<Event> upcomingEvents(std::chrono::milliseconds span, const QDateTime &now) const;
    QList<Event> recentEvents(std::chrono::milliseconds span) const;

    // The addresses of the attendees kept in the meeting record, in order.
    static QStringList attendeeEmails(const Event &event);
    static bool isDeclinedByCurrentUser(const Event &event);
    static bool isCancelled(const Event &event);

    // The event as the application's meeting record, in its wire form (the
    // keys of the backend's meeting record). Service attachment point: the
    // models' PredictedMeetingData reads this object.
    static nlohmann::json predictedMeeting(const Event &event);

private:
    QList<Event> query(const QDateTime &from, const QDateTime &to,
                       platform::calendar::Unshown *unshown = nullptr) const;

    std::shared_ptr<platform::calendar::CalendarStore> m_store;
    Clock &m_clock;
};

} // namespace ph::meetings
