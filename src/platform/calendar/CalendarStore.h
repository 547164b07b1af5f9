#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// What a query's answer leaves out: one sentence for each calendar or
// series that could not be read whole (a file still being read, a file set
// aside, a series cut short), for the user to see; and how many calendars
// were still being read (a later query shows them) or set aside (not shown
// at all). None of these from a store that drops nothing.
struct Unshown
{
    QStringList notices;
    // Those of `notices` that tell of a calendar still being read: nothing
    // failed, a later query shows it.
    QStringList stillReadingNotices;
    int stillReading = 0;
    int setAside = 0;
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
    // The same occurrences, and in `unshown` what they leave out.
    virtual QList<Event> eventsWithNotices(const QDateTime &from, const QDateTime &to, Unshown *unshown) const
    {
        if (unshown)
            *unshown = {};
        return events(from, to);
    }
};

// What one calendar file may hold before libical sees it, and what a query
// may expand. A damaged file can cost libical minutes and gigabytes
// (thousands of parameters on one line, components nested without end); a
// file past any of these is set aside. Every bound counts work, never the
// wall clock, so a busy computer never turns a valid calendar away.
struct IcsLimits
{
    qint64 fileBytes = 32 * 1024 * 1024;
    qsizetype lineBytes = 1024 * 1024; // one content line, unfolded
    int parametersPerProperty = 64;
    int propertiesPerComponent = 10'000;
    int nesting = 8; // components inside components
    qint64 lines = 4'000'000; // content lines in the file
    int components = 500'000; // BEGIN lines in the file
    // Memory libical may take to read one file, past what the process has.
    qint64 parseBytes = qint64(3) * 1024 * 1024 * 1024;
    // Rule steps one query may take over all series; past it the remaining
    // series are cut short (and said to be).
    qint64 expansionSteps = 4'000'000;
};

struct IcsExpansion; // what one query may still expand

// iCalendar files read with libical: single .ics files and folders of them.
// A file is read once and kept while its size and modification time stay
// the same: its events are read into their occurrences and only repeating
// ones stay parsed, so the memory it keeps is a fraction of what libical
// took to read it, and a query only picks the occurrences of its window and
// expands the kept series over it (queries from several threads take
// turns). A file past the limits is set aside before libical sees it (the
// scan reads content lines as libical does, so what it would chew on is
// refused). A file within them is read on a thread of its own, never the
// querying one: libical first reads it in a child process that is stopped
// once it has used the parse bound of processor time (also inside one long
// line), so a damaged file costs this process neither the time nor the
// memory; only a file the child read within the bound is parsed here, and
// the memory the parse freed is handed back to the system. A file set aside
// stays so until its content changes: with a memory file, its digest is
// kept there, so a later start sets it aside without reading it.
class IcsCalendarStore final : public CalendarStore
{
public:
    // Processor time of the reading child, not the wall clock.
    static constexpr std::chrono::milliseconds kDefaultParseBound {10'000};
    // A query waits for files being read until they are read.
    static constexpr std::chrono::milliseconds kWaitUntilRead = std::chrono::milliseconds::max();

    // `sources` lists .ics files and folders; `ownEmails` the addresses of the
    // current user (to tell which participant is the user).
    IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails,
                     std::chrono::milliseconds parseBound = kDefaultParseBound, IcsLimits limits = {});
    ~IcsCalendarStore() override;

    bool hasAccess() const override;
    QList<Event> events(const QDateTime &from, const QDateTime &to) const override;
    QList<Event> eventsWithNotices(const QDateTime &from, const QDateTime &to, Unshown *unshown) const override;

    // Where the digests of files set aside are kept across starts (none:
    // in memory only). Set before the first query.
    void rememberSetAsideIn(const QString &memoryFile);
    // How long a query waits for files still being read before it answers
    // without them (and says so); they are read on all the same, and a
    // later query shows them. This only keeps the asking thread free: what
    // a file may cost is bounded by the parse bound alone. Set before the
    // first query.
    void waitForReadingAtMost(std::chrono::milliseconds patience);
    // Called on the reading thread whenever a file's reading ends (read or
    // set aside), so that a query answered without it can be asked again.
    // Set before the first query; it may be called after the store is gone,
    // so it holds what it uses.
    void onRead(std::function<void()> listener);

    // Ends the store's work for good (the application is quitting): queries
    // waiting for files being read answer at once without them, a query
    // under way ends early with what it found, a reading under way ends
    // without its result, and no reading starts that is not already
    // running. Any thread.
    void stop();

    // How many times a file was parsed so far, and the files set aside now.
    int parseCount() const;
    QStringList setAsideFiles() const;

    // Parses one iCalendar text within the default limits and bound on the
    // calling thread; for tests and for sources other than files.
    static QList<Event> parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                              const QStringList &ownEmails);
    // Evolution's local calendar file.
    static QString evolutionCalendarFile();

private:
    struct Cached;
    QStringList files() const;
    std::shared_ptr<Cached> startReading(const QString &path) const;

    std::function<QStringList()> m_sources;
    std::function<QStringList()> m_ownEmails;
    const std::chrono::milliseconds m_parseBound;
    const IcsLimits m_limits;
    mutable std::mutex m_lock; // guards the cache, and the kept series while they are expanded
    mutable std::map<QString, std::shared_ptr<Cached>> m_cache;
    std::shared_ptr<std::atomic<int>> m_parseCount;
    std::shared_ptr<std::atomic<bool>> m_stopped;
    QString m_memoryFile;
    std::chrono::milliseconds m_patience = kWaitUntilRead;
    std::function<void()> m_onRead;
};

// The address of a participant: its URL without the mailto scheme (in any
// case), trimmed.
QString emailOf(const Participant &participant);

} // namespace ph::platform::calendar
