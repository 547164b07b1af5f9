#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

struct icalcomponent_impl; // libical's calendar component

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

// What one calendar file may hold before libical sees it. A damaged file can
// cost libical minutes and gigabytes (thousands of parameters on one line,
// components nested without end); a file past any of these is set aside.
struct IcsLimits
{
    qint64 fileBytes = 32 * 1024 * 1024;
    qsizetype lineBytes = 1024 * 1024; // one content line, unfolded
    int parametersPerProperty = 64;
    int propertiesPerComponent = 10'000;
    int nesting = 8; // components inside components
};

// iCalendar files read with libical: single .ics files and folders of them.
// A file is parsed once and kept parsed while its size and modification time
// stay the same; a query only expands the kept calendars over its window
// (call it off the GUI thread; queries from several threads take turns). A
// file past the limits is set aside before it is parsed; a parse runs on a
// worker thread of its own, and a file whose parse takes longer than the
// parse bound is set aside too (the query goes on without it, the worker ends
// on its own). A file set aside stays so until it changes.
class IcsCalendarStore final : public CalendarStore
{
public:
    static constexpr std::chrono::milliseconds kDefaultParseBound {2'000};

    // `sources` lists .ics files and folders; `ownEmails` the addresses of the
    // current user (to tell which participant is the user).
    IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails,
                     std::chrono::milliseconds parseBound = kDefaultParseBound, IcsLimits limits = {});
    ~IcsCalendarStore() override;

    bool hasAccess() const override;
    QList<Event> events(const QDateTime &from, const QDateTime &to) const override;

    // How many times a file was parsed so far, and the files set aside now.
    int parseCount() const;
    QStringList setAsideFiles() const;

    // Parses one iCalendar text within the default limits and bound; for
    // tests and for sources other than files.
    static QList<Event> parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                              const QStringList &ownEmails);
    // Evolution's local calendar file.
    static QString evolutionCalendarFile();

private:
    struct Cached;
    QStringList files() const;
    static QList<Event> expand(icalcomponent_impl *root, const QDateTime &from, const QDateTime &to,
                               const QStringList &ownEmails);

    std::function<QStringList()> m_sources;
    std::function<QStringList()> m_ownEmails;
    const std::chrono::milliseconds m_parseBound;
    const IcsLimits m_limits;
    mutable std::mutex m_lock; // guards the cache and the parsed trees
    mutable std::map<QString, std::shared_ptr<Cached>> m_cache;
    mutable int m_parseCount = 0;
};

// The address of a participant: its URL without the mailto scheme (in any
// case), trimmed.
QString emailOf(const Participant &participant);

} // namespace ph::platform::calendar
