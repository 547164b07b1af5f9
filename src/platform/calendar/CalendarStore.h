#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ph::platform::calendar {

enum class ParticipantType { Person, Room, Resource, Group, Unknown };
enum class ParticipantStatus { Unknown, Pending, Accepted, Declined, Tentative, Delegated, Completed, InProcess };

struct Participant
{
    QString url; // as the calendar holds it, usually "mailto:..."
    std::optional<QString> name;
    ParticipantType type = ParticipantType::Person;
    ParticipantStatus status = ParticipantStatus::Unknown;
    bool isCurrentUser = false;
};

// One occurrence of a calendar event.
struct Event
{
    QString identifier; // the event's UID; every occurrence of a series shares it
    std::optional<QString> title;
    QDateTime start; // UTC
    QDateTime end; // UTC
    bool isAllDay = false;
    bool isCancelled = false; // STATUS:CANCELLED
    std::optional<QString> notes;
    std::optional<QString> location;
    std::optional<Participant> organizer;
    QList<Participant> attendees;
};

// The user's calendars, read-only.
class CalendarStore
{
public:
    virtual ~CalendarStore() = default;
    // Whether any calendar can be read.
    virtual bool hasAccess() const = 0;
    // The occurrences that overlap [from, to], in the store's order (calendar
    // by calendar, event by event, occurrences in time order).
    virtual QList<Event> events(const QDateTime &from, const QDateTime &to) const = 0;
};

// iCalendar files read with libical: single .ics files and folders of them.
// Each query reads the files afresh (call it off the GUI thread).
class IcsCalendarStore final : public CalendarStore
{
public:
    // `sources` lists .ics files and folders; `ownEmails` the addresses of the
    // current user (to tell which participant is the user).
    IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails);

    bool hasAccess() const override;
    QList<Event> events(const QDateTime &from, const QDateTime &to) const override;

    // Parses one iCalendar text; for tests and for sources other than files.
    static QList<Event> parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                              const QStringList &ownEmails);
    // Evolution's local calendar file.
    static QString evolutionCalendarFile();

private:
    QStringList files() const;

    std::function<QStringList()> m_sources;
    std::function<QStringList()> m_ownEmails;
};

// The address of a participant: its URL without the mailto scheme (in any
// case), trimmed.
QString emailOf(const Participant &participant);

} // namespace ph::platform::calendar
