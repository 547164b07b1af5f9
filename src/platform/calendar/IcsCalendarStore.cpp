#include "platform/calendar/CalendarStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>

#include <libical/ical.h>

Q_LOGGING_CATEGORY(lcCalendar, "com.Tarnwick.Mirel.platform.Calendar", QtInfoMsg)

#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ph::platform::calendar {

namespace {

struct ComponentDeleter
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};

using Root = std::unique_ptr<icalcomponent, ComponentDeleter>;

// The text libical reads: up to the first NUL, as it reads a string.
QByteArrayView calendarText(const QByteArray &ics)
{
    const qsizetype nul = ics.indexOf('\0');
    return QByteArrayView(ics).first(nul < 0 ? ics.size() : nul);
}

QString tooLarge(const IcsLimits &limits)
{
    return QStringLiteral("it is larger than %1 bytes").arg(limits.fileBytes);
}

// How libical looks for a separator in a content line from `from` on: a
// character right after a backslash is none, nor one inside double quotes,
// and whether the first character looked at counts differs between
// libical's releases (`skipsFirst`). -1: none.
qsizetype separatorAt(std::string_view line, qsizetype from, char wanted, bool skipsFirst)
{
    bool quoted = false;
    for (auto i = size_t(from); i < line.size(); ++i) {
        if ((skipsFirst && i == size_t(from)) || (i > size_t(from) && line[i - 1] == '\\'))
            continue;
        if (line[i] == '"')
            quoted = !quoted;
        else if (!quoted && line[i] == wanted)
            return qsizetype(i);
    }
    return -1;
}

// How many parameters libical reads on one unfolded content line, counted
// up to `most + 1`. Its parameters run to the colon that opens the value,
// except that a TZID closed by a colon ("DTSTART;TZID=GMT+05:30:...") is
// read on to the line's last colon, or to the semicolon before it, and
// the parameters go on from there: behind "X;TZID=:x" every ";P=v" that
// follows is one more parameter, each of which libical scans the rest of
// the line for. The count itself stays linear where nothing is quoted or
// escaped: there the colon libical looks for is found once, not per
// parameter.
class ParameterCount
{
public:
    ParameterCount(std::string_view line, bool skipsFirst)
        : m_line(line)
        , m_skip(skipsFirst ? 1 : 0)
    {
        const size_t special = line.find_last_of("\"\\");
        m_plainFrom = special == std::string_view::npos ? 0 : qsizetype(special) + 1;
    }

    int operator()(int most)
    {
        const qsizetype semicolon = find(0, ';');
        const qsizetype colon = find(0, ':');
        if (semicolon < 0 || (colon >= 0 && colon < semicolon))
            return 0; // the name runs to the value
        qsizetype end = semicolon + 1;
        int count = 0;
        while (count <= most && m_line[size_t(end - 1)] != ':') {
            const qsizetype value = find(end, ':');
            qsizetype next = find(end, ';');
            if (value < 0 || next < 0 || next > value)
                next = value;
            if (next < 0)
                break;
            const std::string_view parameter = m_line.substr(size_t(end), size_t(next - end));
            end = next + 1;
            ++count;
            if (m_line[size_t(next)] == ':' && isTzid(parameter)) {
                qsizetype last = lastColon(end);
                const qsizetype following = find(end, ';');
                if (last >= 0 && following >= 0 && following < last)
                    last = following;
                if (last >= 0 && last + 1 < qsizetype(m_line.size()))
                    end = last + 1;
            }
        }
        return count;
    }

private:
    qsizetype find(qsizetype from, char wanted)
    {
        if (from < m_plainFrom)
            return separatorAt(m_line, from, wanted, m_skip);
        const qsizetype start = from + m_skip;
        if (wanted != ':' || start < m_colonFrom || (m_colonAt >= 0 && m_colonAt < start)) {
            const size_t found = m_line.find(wanted, size_t(start));
            const qsizetype at = found == std::string_view::npos ? -1 : qsizetype(found);
            if (wanted != ':')
                return at;
            m_colonFrom = start;
            m_colonAt = at;
        }
        return m_colonAt;
    }

    // The last colon libical finds from `from` on, one colon after another.
    qsizetype lastColon(qsizetype from)
    {
        if (from >= m_plainFrom) {
            const size_t last = m_line.rfind(':');
            return last != std::string_view::npos && qsizetype(last) >= from + m_skip ? qsizetype(last) : -1;
        }
        qsizetype last = -1;
        for (qsizetype c = find(from, ':'); c >= 0; c = find(c + 1, ':'))
            last = c;
        return last;
    }

    // Whether a parameter ("NAME=value") is a TZID, as libical names it.
    bool isTzid(std::string_view parameter) const
    {
        const qsizetype equals = separatorAt(parameter, 0, '=', m_skip);
        return equals >= 0
            && QByteArrayView(parameter.data(), equals).trimmed().compare("TZID", Qt::CaseInsensitive) == 0;
    }

    std::string_view m_line;
    qsizetype m_skip;
    qsizetype m_plainFrom; // nothing quoted or escaped from here on
    qsizetype m_colonFrom = std::numeric_limits<qsizetype>::max(); // the first colon from here on
    qsizetype m_colonAt = -1; // is here (-1: none)
};

// Walks a calendar text's content lines as libical will see them (unfolded)
// and says which limit it passes, if any: one pass, with one buffer for
// the current line.
class LimitScan
{
public:
    explicit LimitScan(const IcsLimits &limits)
        : m_limits(limits)
    { }

    std::optional<QString> operator()(QByteArrayView text)
    {
        if (text.size() > m_limits.fileBytes)
            return tooLarge(m_limits);
        qsizetype pos = 0;
        while (pos < text.size()) {
            qsizetype end = text.indexOf('\n', pos);
            if (end < 0)
                end = text.size();
            QByteArrayView line = text.sliced(pos, end - pos);
            if (line.endsWith('\r'))
                line.chop(1);
            pos = end + 1;
            const bool continuation = !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
            if (continuation) {
                line = line.sliced(1);
            } else if (const std::optional<QString> passed = endLine()) {
                return passed;
            }
            if (const std::optional<QString> passed = take(line))
                return passed;
        }
        return endLine();
    }

private:
    // One piece of the current content line.
    std::optional<QString> take(QByteArrayView piece)
    {
        if (m_line.size() + size_t(piece.size()) > size_t(m_limits.lineBytes))
            return QStringLiteral("a line is longer than %1 bytes").arg(m_limits.lineBytes);
        m_line.append(piece.data(), size_t(piece.size()));
        return std::nullopt;
    }

    // The current content line is complete: count it.
    std::optional<QString> endLine()
    {
        if (m_line.empty())
            return std::nullopt;
        const std::string_view line = m_line;
        const int most = m_limits.parametersPerProperty;
        // Read both ways libical's releases split a line; the larger count holds.
        if (ParameterCount(line, false)(most) > most || ParameterCount(line, true)(most) > most)
            return QStringLiteral("a line has more than %1 parameters").arg(most);
        const auto startsWith = [&](QByteArrayView prefix) {
            return line.size() >= size_t(prefix.size())
                && QByteArrayView(line.data(), prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
        };
        const bool begins = startsWith("BEGIN:");
        const bool ends = startsWith("END:");
        m_line.clear(); // keeps its capacity for the next line
        if (++m_lines > m_limits.lines)
            return QStringLiteral("it has more than %1 lines").arg(m_limits.lines);
        if (begins) {
            if (++m_components > m_limits.components)
                return QStringLiteral("it has more than %1 components").arg(m_limits.components);
            m_properties.push_back(0);
            if (int(m_properties.size()) - 1 > m_limits.nesting)
                return QStringLiteral("components nest deeper than %1").arg(m_limits.nesting);
        } else if (ends) {
            if (m_properties.size() > 1)
                m_properties.pop_back();
        } else if (++m_properties.back() > m_limits.propertiesPerComponent) {
            return QStringLiteral("a component has more than %1 properties").arg(m_limits.propertiesPerComponent);
        }
        return std::nullopt;
    }

    const IcsLimits &m_limits;
    std::string m_line; // the current content line, unfolded
    qint64 m_lines = 0;
    int m_components = 0;
    std::vector<int> m_properties {0}; // per open component, the text's top level first
};

// The CPU time the calling thread has used so far.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Hands libical the text line by line, as its own string reader does, and
// ends the input early once the parse has used more of its thread's CPU time
// than its deadline: time the thread waited for a busy computer does not
// count.
struct BoundedLines
{
    const char *pos;
    const char *end;
    std::chrono::nanoseconds deadline = std::chrono::nanoseconds::max();
    const std::atomic<bool> *stop = nullptr; // set: the reading is no longer wanted
    bool overran = false;

    static char *next(char *out, size_t size, void *data)
    {
        auto *self = static_cast<BoundedLines *>(data);
        if (self->pos >= self->end || size < 2)
            return nullptr;
        if (self->deadline != std::chrono::nanoseconds::max() && threadCpuTime() > self->deadline) {
            self->overran = true;
            self->pos = self->end;
            return nullptr;
        }
        if (self->stop && self->stop->load(std::memory_order_relaxed)) {
            self->pos = self->end;
            return nullptr;
        }
        const char *newline = static_cast<const char *>(std::memchr(self->pos, '\n', size_t(self->end - self->pos)));
        size_t length = newline ? size_t(newline - self->pos) + 1 : size_t(self->end - self->pos);
        length = std::min(length, size - 1);
        std::memcpy(out, self->pos, length);
        out[length] = '\0';
        self->pos += length;
        return out;
    }
};

QString overranBound(std::chrono::milliseconds bound)
{
    return QStringLiteral("reading it took more than %1 ms of processor time").arg(bound.count());
}

// How a read in a child process ended, and what it cost there.
struct ChildRead
{
    std::optional<QString> refusal;
    bool lasting = true; // the refusal is the file's, not this computer's at the moment
    std::chrono::milliseconds cpu {0};
    qint64 peakBytes = 0;
};

constexpr int kChildRead = 0;
constexpr int kChildOutOfMemory = 3;
constexpr int kChildFailed = 4;

// This process's address space now, in bytes.
qint64 addressSpace()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "re");
    unsigned long pages = 0;
    if (!statm)
        return 0;
    const bool read = std::fscanf(statm, "%lu", &pages) == 1;
    std::fclose(statm);
    return read ? qint64(pages) * ::sysconf(_SC_PAGESIZE) : 0;
}

// The child's side: libical reads the text, and the kernel stops it once it
// has used `bound` of processor time, wherever it is (SIGXCPU from a timer
// on the process's own CPU clock; RLIMIT_CPU's SIGKILL a few seconds later
// should that not end it), and refuses it memory past `addressSpace` bytes
// (0: no limit). Only system calls and libical's parser run here, as fits a
// child forked from a process with threads.
[[noreturn]] void readAsChild(QByteArrayView text, std::chrono::milliseconds bound, qint64 addressSpace, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(kChildFailed);
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(SIGXCPU, SIG_DFL);
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGXCPU);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    const auto seconds = rlim_t(std::chrono::ceil<std::chrono::seconds>(bound).count());
    const rlimit cpu {seconds + 2, seconds + 3};
    ::setrlimit(RLIMIT_CPU, &cpu);
    sigevent expiry {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = SIGXCPU;
    timer_t timer {};
    const qint64 nanos = std::max<qint64>(std::chrono::nanoseconds(bound).count(), 1);
    itimerspec after {};
    after.it_value.tv_sec = time_t(nanos / 1'000'000'000);
    after.it_value.tv_nsec = long(nanos % 1'000'000'000);
    if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &expiry, &timer) != 0
        || ::timer_settime(timer, 0, &after, nullptr) != 0)
        ::_exit(kChildFailed);
    if (addressSpace > 0) {
        const rlimit memory {rlim_t(addressSpace), rlim_t(addressSpace)};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    BoundedLines lines {text.data(), text.data() + text.size()};
    icalparser *parser = icalparser_new();
    if (!parser)
        ::_exit(kChildOutOfMemory);
    icalparser_set_gen_data(parser, &lines);
    icalparser_parse(parser, &BoundedLines::next); // nothing to free: the process ends
    ::_exit(icalerrno == ICAL_NEWFAILED_ERROR ? kChildOutOfMemory : kChildRead);
}

// Has libical read the text in a child process within `bound` of
// processor time and `memoryBytes` more memory than this process has now
// (0: no limit), and says how that went. The child's memory is the
// system's again once it ends, however it ended.
ChildRead readInChild(QByteArrayView text, std::chrono::milliseconds bound, qint64 memoryBytes)
{
    ChildRead result;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    memoryBytes = 0; // a sanitizer's shadow memory takes most of the address space
#endif
    const qint64 space = memoryBytes > 0 ? addressSpace() + memoryBytes : 0;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        readAsChild(text, bound, space, parent);
    if (child < 0) {
        result.refusal
            = QStringLiteral("it could not be read now (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        result.lasting = false;
        return result;
    }
    int status = 0;
    rusage used {};
    while (::wait4(child, &status, 0, &used) < 0 && errno == EINTR) { }
    result.cpu = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
        + std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec));
    result.peakBytes = qint64(used.ru_maxrss) * 1024;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildRead)
        return result;
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (signal == SIGXCPU || (signal == SIGKILL && result.cpu >= bound))
        result.refusal = overranBound(bound);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == kChildOutOfMemory)
        result.refusal = QStringLiteral("reading it took more than %1 MB of memory").arg(memoryBytes >> 20);
    else
        result.refusal = signal ? QStringLiteral("reading it failed (signal %1)").arg(signal)
                                : QStringLiteral("reading it failed");
    return result;
}

// The parsed text, or none when it is no calendar or is refused (`refusal`
// says why). A text past `limits` is not parsed; else a child process reads
// it first, stopped at `bound` of processor time, and only a text the child
// read within the bound is parsed here (with the bound, doubled, kept
// between lines as a backstop); the memory that parse freed is handed back.
Root parseWithin(const QByteArray &ics, const IcsLimits &limits, std::chrono::milliseconds bound,
                 std::optional<QString> *refusal, bool *lasting = nullptr, const std::atomic<bool> *stop = nullptr)
{
    const QByteArrayView text = calendarText(ics);
    if (lasting)
        *lasting = true;
    if ((*refusal = LimitScan(limits)(text)))
        return nullptr;
    const auto quitting = [&] {
        if (!stop || !stop->load())
            return false;
        if (lasting)
            *lasting = false;
        *refusal = QStringLiteral("the application is quitting");
        return true;
    };
    if (quitting())
        return nullptr;
    const ChildRead trial = readInChild(text, bound, limits.parseBytes);
    qCDebug(lcCalendar).noquote() << QStringLiteral("A calendar of %1 bytes read in a child: %2 ms of processor "
                                                    "time, %3 KiB at most")
                                         .arg(text.size())
                                         .arg(trial.cpu.count())
                                         .arg(trial.peakBytes / 1024);
    if ((*refusal = trial.refusal)) {
        if (lasting)
            *lasting = trial.lasting;
        return nullptr;
    }
    if (quitting())
        return nullptr;
    BoundedLines lines {text.data(), text.data() + text.size(), threadCpuTime() + 2 * bound, stop};
    std::unique_ptr<icalparser, void (*)(icalparser *)> parser(icalparser_new(), icalparser_free);
    if (!parser)
        return nullptr;
    icalparser_set_gen_data(parser.get(), &lines);
    Root root(icalparser_parse(parser.get(), &BoundedLines::next));
    parser.reset();
    ::malloc_trim(0);
    if (lines.overran) {
        *refusal = overranBound(bound);
        return nullptr;
    }
    if (quitting())
        return nullptr;
    return root;
}

std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// The zone a TZID names when the file carries no VTIMEZONE for it: an IANA
// name, possibly behind a vendor's path prefix ("/mozilla.org/20050126_1/
// America/New_York", "/freeassociation.sourceforge.net/Tzfile/Europe/Berlin"),
// or a Windows zone name ("W. Europe Standard Time").
QTimeZone lookUpZone(const QByteArray &tzid)
{
    const QList<QByteArray> parts = tzid.split('/');
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QByteArray candidate = parts.mid(first).join('/');
        if (!candidate.isEmpty() && QTimeZone::isTimeZoneIdAvailable(candidate))
            return QTimeZone(candidate);
    }
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid.trimmed());
    if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana))
        return QTimeZone(iana);
    return {};
}

// The same, remembered: a calendar names few zones, each on many events,
// and looking a name up costs more than the rest of reading an event. A
// thread keeps a bounded number of names.
QTimeZone zoneNamed(const QByteArray &tzid)
{
    constexpr qsizetype kKnownZones = 256;
    thread_local QHash<QByteArray, QTimeZone> known;
    if (const auto found = known.constFind(tzid); found != known.cend())
        return *found;
    const QTimeZone zone = lookUpZone(tzid);
    if (known.size() < kKnownZones)
        known.insert(tzid, zone);
    return zone;
}

// A wall time in a zone Qt knows (`zone`, or the computer's own when none),
// as RFC 5545 reads it. A time the zone skips (inside a spring-forward gap,
// where Qt gives no moment) is read with the offset in force before the gap:
// 02:30 on the night clocks go from 02:00 to 03:00 is the moment they show
// 03:30. A time the zone shows twice (inside a fall-back fold) is its first
// occurrence, also read with the offset before the change: 01:30 on the night
// clocks go from 02:00 back to 01:00 is the earlier 01:30. Zones change their
// offset months apart, never twice in a day, so the offset a day before is
// the one before the change.
QDateTime wallTimeToUtc(const QDate &date, const QTime &clock, const QTimeZone *zone = nullptr)
{
    const QDateTime asUtc(date, clock, Qt::UTC);
    const QDateTime dayBefore = asUtc.addDays(-1);
    const int offsetBefore = zone ? zone->offsetFromUtc(dayBefore) : dayBefore.toLocalTime().offsetFromUtc();
    const QDateTime moment = zone ? QDateTime(date, clock, *zone) : QDateTime(date, clock, Qt::LocalTime);
    if (!moment.isValid())
        return asUtc.addSecs(-offsetBefore);
    if (offsetBefore > moment.offsetFromUtc()) {
        // Clocks went back around here: the earlier reading, when the wall
        // clock showed this time then too.
        const QDateTime earlier = asUtc.addSecs(-offsetBefore);
        const QDateTime shown = zone ? earlier.toTimeZone(*zone) : earlier.toLocalTime();
        if (shown.date() == date && shown.time() == clock)
            return earlier;
    }
    return moment.toUTC();
}

// How the wall-clock times of one property become moments: the file's own
// VTIMEZONE, a zone named by the TZID alone, UTC, or (a floating time, or a
// zone nobody knows) the computer's local zone.
struct Zone
{
    icaltimezone *ical = nullptr;
    QTimeZone named;
    bool utc = false;

    bool isFloating() const { return !ical && !named.isValid() && !utc; }

    QDateTime toUtc(const icaltimetype &time) const
    {
        if (icaltime_is_null_time(time))
            return {};
        const QDate date(time.year, time.month, time.day);
        if (time.is_date) // a day is the local day, whatever zone its property names
            return wallTimeToUtc(date, QTime(0, 0));
        if (utc || icaltime_is_utc(time))
            return QDateTime(date, QTime(time.hour, time.minute, time.second), Qt::UTC);
        if (ical)
            return inOwnZone(time);
        const QTime clock(time.hour, time.minute, time.second);
        return wallTimeToUtc(date, clock, named.isValid() ? &named : nullptr);
    }

private:
    // A wall time in the file's own VTIMEZONE, read as wallTimeToUtc() reads
    // one: a time the zone skips with the offset before the gap, a time it
    // shows twice as its first occurrence.
    QDateTime inOwnZone(const icaltimetype &time) const
    {
        icaltimetype zoned = time;
        zoned.zone = ical;
        const auto asUtc = [](const icaltimetype &t) {
            return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
        };
        const auto offsetAt = [&](qint64 moment) {
            return asUtc(icaltime_from_timet_with_zone(time_t(moment), 0, ical)).toSecsSinceEpoch() - moment;
        };
        const qint64 moment = qint64(icaltime_as_timet_with_zone(zoned, ical));
        const qint64 offsetBefore = offsetAt(moment - 86'400);
        const QDateTime earlier = asUtc(time).addSecs(-offsetBefore);
        const bool shows = asUtc(icaltime_from_timet_with_zone(time_t(moment), 0, ical)) == asUtc(time);
        if (!shows)
            return earlier; // in a gap
        if (offsetBefore > offsetAt(moment) && offsetAt(earlier.toSecsSinceEpoch()) == offsetBefore)
            return earlier; // in a fold: its first occurrence
        return QDateTime::fromSecsSinceEpoch(moment, Qt::UTC);
    }
};

// The zone of a date-time property (DTSTART, DTEND, RECURRENCE-ID, EXDATE,
// RDATE). A property without TZID and without "Z" takes `fallback`: a DTEND
// written without a zone beside a zoned DTSTART is read in the start's zone.
Zone zoneOf(icalcomponent *calendar, icalproperty *property, const icaltimetype &time, const Zone &fallback = {})
{
    if (icaltime_is_utc(time))
        return Zone {nullptr, {}, true};
    icalparameter *param = property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    const char *tzid = param ? icalparameter_get_tzid(param) : nullptr;
    if (!tzid || !*tzid)
        return fallback;
    if (icaltimezone *own = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr)
        return Zone {own, {}, false};
    return Zone {nullptr, zoneNamed(QByteArray(tzid)), false};
}

ParticipantType typeOf(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_CUTYPE_PARAMETER);
    if (!param)
        return ParticipantType::Person; // the default of the standard
    switch (icalparameter_get_cutype(param)) {
    case ICAL_CUTYPE_INDIVIDUAL: return ParticipantType::Person;
    case ICAL_CUTYPE_ROOM: return ParticipantType::Room;
    case ICAL_CUTYPE_RESOURCE: return ParticipantType::Resource;
    case ICAL_CUTYPE_GROUP: return ParticipantType::Group;
    default: return ParticipantType::Unknown;
    }
}

ParticipantStatus statusOf(icalproperty *property)
{
    icalparameter *param = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    if (!param)
        return ParticipantStatus::Unknown;
    switch (icalparameter_get_partstat(param)) {
    case ICAL_PARTSTAT_NEEDSACTION: return ParticipantStatus::Pending;
    case ICAL_PARTSTAT_ACCEPTED: return ParticipantStatus::Accepted;
    case ICAL_PARTSTAT_DECLINED: return ParticipantStatus::Declined;
    case ICAL_PARTSTAT_TENTATIVE: return ParticipantStatus::Tentative;
    case ICAL_PARTSTAT_DELEGATED: return ParticipantStatus::Delegated;
    case ICAL_PARTSTAT_COMPLETED: return ParticipantStatus::Completed;
    case ICAL_PARTSTAT_INPROCESS: return ParticipantStatus::InProcess;
    default: return ParticipantStatus::Unknown;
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

// How long each occurrence of an event lasts: whole days for an all-day
// event (so a day stays a local day across a change of clocks), else seconds.
struct Span
{
    bool days = false;
    qint64 length = 0; // days or seconds

    QDateTime endOf(const icaltimetype &wallStart, const QDateTime &start) const
    {
        if (days)
            return wallTimeToUtc(QDate(wallStart.year, wallStart.month, wallStart.day).addDays(length), QTime(0, 0));
        return start.addSecs(length);
    }
};

Span spanOf(icalcomponent *calendar, icalcomponent *event, const icaltimetype &wallStart, const Zone &zone,
            const QDateTime &start)
{
    const QDate startDay(wallStart.year, wallStart.month, wallStart.day);
    if (icalproperty *endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype endTime = icalproperty_get_dtend(endProperty);
        if (wallStart.is_date && endTime.is_date) {
            const qint64 days = startDay.daysTo(QDate(endTime.year, endTime.month, endTime.day));
            return Span {true, std::max<qint64>(days, 1)};
        }
        const QDateTime end = zoneOf(calendar, endProperty, endTime, zone).toUtc(endTime);
        if (end.isValid() && end >= start)
            return Span {false, start.secsTo(end)};
    } else if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const qint64 seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        if (wallStart.is_date)
            return Span {true, std::max<qint64>(seconds / 86'400, 1)};
        if (seconds >= 0)
            return Span {false, seconds};
    }
    return wallStart.is_date ? Span {true, 1} : Span {false, 0};
}

} // namespace

// What one query may still expand, and the series it cut short.
struct IcsExpansion
{
    struct Cut
    {
        QString title; // empty when the series has none
        bool someShown = false; // some of its times in the window are listed
    };
    qint64 stepsLeft = 0;
    QList<Cut> cut; // the series not listed whole
    const std::atomic<bool> *stop = nullptr; // set: the answer is no longer wanted

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

namespace {

// The sentence that tells a series in `file` was not listed whole.
QString cutNotice(const IcsExpansion::Cut &cut, const QString &file)
{
    const QString which = cut.title.isEmpty() ? QStringLiteral("A repeating event in \u201C%1\u201D").arg(file)
                                              : QStringLiteral("\u201C%1\u201D in \u201C%2\u201D").arg(cut.title, file);
    return cut.someShown
        ? QStringLiteral("%1 repeats too often to list every time; some of its times are not shown.").arg(which)
        : QStringLiteral("%1 repeats too often to list; none of its times here are shown.").arg(which);
}

// One repeating event's occurrences inside a window. The rule runs on the
// event's wall clock (its own zone, or the local one for floating times and
// days), and each occurrence becomes a moment in that zone, so a series keeps
// its local hour across changes of clocks. The expansion starts near the
// window and stops at its end, after kMaxOccurrences or kMaxSteps, or when
// the query's budget is spent, so a rule that repeats every second cannot
// run away; a series stopped with times of the window still to come is said
// to be cut.
struct Series
{
    static constexpr int kMaxOccurrences = 10'000;
    static constexpr int kMaxSteps = 100'000;

    icalcomponent *calendar;
    icalcomponent *event;
    const Event &base;
    icaltimetype wallStart;
    Zone zone;
    Span span;
    QDateTime from, to;
    QSet<qint64> skip; // overridden and excluded occurrences (UTC seconds)
    IcsExpansion &budget;
    bool cut = false;

    void expandInto(QList<Event> &out)
    {
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype excluded = icalproperty_get_exdate(p);
            const QDateTime moment = zoneOf(calendar, p, excluded, zone).toUtc(excluded);
            if (moment.isValid())
                skip.insert(moment.toSecsSinceEpoch());
        }
        QList<Event> occurrences;
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))
            expandRule(icalproperty_get_rrule(p), occurrences);
        // The series' first occurrence and any extra dates.
        add(wallStart, occurrences);
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype extra = icalproperty_get_rdate(p);
            add(icaltime_is_null_time(extra.time) ? extra.period.start : extra.time, occurrences, p);
        }
        std::stable_sort(occurrences.begin(), occurrences.end(),
                         [](const Event &a, const Event &b) { return a.start < b.start; });
        const qsizetype before = out.size();
        QSet<qint64> seen;
        for (const Event &occurrence : std::as_const(occurrences)) {
            if (!seen.contains(occurrence.start.toSecsSinceEpoch())) {
                seen.insert(occurrence.start.toSecsSinceEpoch());
                out.append(occurrence);
            }
        }
        if (cut)
            budget.cut.append({base.title.value_or(QString()).trimmed(), out.size() > before});
    }

private:
    void expandRule(icalrecurrencetype rule, QList<Event> &occurrences)
    {
        // Start close to the first occurrence that may still run inside the
        // window: the rule runs from a later start of its own, the series'
        // start moved on by whole cycles of the rule (cycleOf), so it keeps
        // the series' phase (every 4 hours from 01:00, asked from 02:00, goes
        // on at 05:00) and a count drops by the occurrences of the cycles
        // passed. libical's own restart (icalrecur_iterator_set_start) loses
        // the phase of rules that repeat by the minute or second. Rules that
        // cannot be moved on so run from the series' start.
        icaltimetype ruleStart = wallStart;
        const QDateTime earliest = from.addSecs(span.days ? -span.length * 86'400 - 86'400 : -span.length - 1);
        if (earliest > zone.toUtc(wallStart)) {
            if (const std::optional<Jump> jump = jumpBefore(rule, wallClockAt(earliest))) {
                if (rule.count > 0) {
                    if (jump->passed >= rule.count)
                        return; // the series ended before the window
                    rule.count -= int(jump->passed);
                }
                ruleStart = jump->start;
            }
        }
        std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> it(icalrecur_iterator_new(rule, ruleStart),
                                                                               icalrecur_iterator_free);
        if (!it)
            return;
        int found = 0;
        for (int step = 0;; ++step) {
            // Past a bound, one more step tells whether anything was left out.
            if (budget.stopped())
                break;
            const bool bounded = step >= kMaxSteps || found >= kMaxOccurrences || budget.stepsLeft <= 0;
            --budget.stepsLeft;
            const icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next))
                break;
            const QDateTime start = zone.toUtc(next);
            if (start > to)
                break;
            if (bounded) {
                cut = true;
                break;
            }
            if (add(next, occurrences))
                ++found;
        }
    }

    // A time of the rule's wall clock as the seconds of a clock without
    // changes of offset.
    static QDateTime clock(const icaltimetype &t)
    {
        return QDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second),
                         Qt::UTC);
    }

    // The span, in seconds of the wall clock, after which the rule's
    // occurrences repeat themselves moved on by it, when `counted` (so the
    // occurrences passed can be told): its interval; with BY parts that
    // pick times of the day or days of the week, whole days or weeks of it.
    // Rules that pick by the calendar (months, days of the month or year,
    // weeks of the year, positions in a set) repeat on no such span; a rule
    // without a count moves on by its interval whatever it picks. Rules by
    // the month or year have few enough steps to run from their start.
    static std::optional<qint64> cycleOf(const icalrecurrencetype &rule, bool counted)
    {
        const qint64 interval = std::max<qint64>(rule.interval, 1);
        qint64 period = 0;
        switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE: period = interval; break;
        case ICAL_MINUTELY_RECURRENCE: period = 60 * interval; break;
        case ICAL_HOURLY_RECURRENCE: period = 3'600 * interval; break;
        case ICAL_DAILY_RECURRENCE: period = 86'400 * interval; break;
        case ICAL_WEEKLY_RECURRENCE: period = 7 * 86'400 * interval; break;
        default: return std::nullopt;
        }
        if (!counted)
            return period;
        const auto has = [](const short *part) {
            return part[0] != ICAL_RECURRENCE_ARRAY_MAX;
        };
        if (has(rule.by_month_day) || has(rule.by_year_day) || has(rule.by_week_no) || has(rule.by_month)
            || has(rule.by_set_pos))
            return std::nullopt;
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                return std::nullopt; // "the second Monday": the month's
        }
        if (has(rule.by_day))
            return std::lcm(period, qint64(7 * 86'400));
        if (has(rule.by_hour) || has(rule.by_minute) || has(rule.by_second))
            return std::lcm(period, qint64(86'400));
        return period;
    }

    // How many occurrences the rule has in each cycle from the series'
    // start: its first two cycles are run (within the query's budget), and
    // they must hold as many (a start the rule would not pick, which counts
    // as an occurrence all the same, makes the first differ); none else.
    std::optional<qint64> perCycle(icalrecurrencetype rule, qint64 cycle)
    {
        rule.count = 0; // the pattern, without its end
        rule.until = icaltime_null_time();
        std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator *)> it(icalrecur_iterator_new(rule, wallStart),
                                                                               icalrecur_iterator_free);
        if (!it)
            return std::nullopt;
        const QDateTime first = clock(wallStart);
        std::array<qint64, 2> counts {0, 0};
        for (int step = 0;; ++step) {
            if (step >= kMaxSteps || budget.stepsLeft <= 0)
                return std::nullopt;
            --budget.stepsLeft;
            const icaltimetype next = icalrecur_iterator_next(it.get());
            if (icaltime_is_null_time(next))
                break;
            const qint64 at = first.secsTo(clock(next));
            if (at >= 2 * cycle)
                break;
            if (at >= 0)
                ++counts[size_t(at / cycle)];
        }
        if (counts[0] != counts[1])
            return std::nullopt;
        return counts[0];
    }

    // Where the rule may start instead of the series' start: the latest
    // time at or before `limit` (a wall-clock time) that is the series'
    // start plus whole cycles of the rule, and how many occurrences those
    // cycles held (counted only for a rule with a count); none when that is
    // the start itself or the rule cannot be moved on.
    struct Jump
    {
        icaltimetype start;
        qint64 passed = 0;
    };

    std::optional<Jump> jumpBefore(const icalrecurrencetype &rule, const icaltimetype &limit)
    {
        const bool counted = rule.count > 0;
        const std::optional<qint64> cycle = cycleOf(rule, counted);
        if (!cycle)
            return std::nullopt;
        const QDateTime first = clock(wallStart);
        const qint64 cycles = first.secsTo(clock(limit)) / *cycle;
        if (cycles < 1)
            return std::nullopt;
        qint64 passed = 0;
        if (counted) {
            const std::optional<qint64> each = perCycle(rule, *cycle);
            if (!each)
                return std::nullopt;
            passed = cycles * *each;
        }
        const QDateTime jump = first.addSecs(cycles * *cycle);
        icaltimetype t = wallStart;
        t.year = jump.date().year();
        t.month = jump.date().month();
        t.day = jump.date().day();
        if (!t.is_date) {
            t.hour = jump.time().hour();
            t.minute = jump.time().minute();
            t.second = jump.time().second();
        }
        return Jump {t, passed};
    }

    // The event's wall clock at a moment (the form the rule iterator takes).
    icaltimetype wallClockAt(const QDateTime &moment) const
    {
        QDateTime wall;
        if (zone.utc)
            wall = moment.toUTC();
        else if (zone.ical) {
            icaltimetype t
                = icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
            icaltimezone_convert_time(&t, icaltimezone_get_utc_timezone(), zone.ical);
            t.zone = wallStart.zone;
            t.is_date = wallStart.is_date;
            return t;
        } else if (zone.named.isValid())
            wall = moment.toTimeZone(zone.named);
        else
            wall = moment.toLocalTime();
        icaltimetype t = wallStart;
        t.year = wall.date().year();
        t.month = wall.date().month();
        t.day = wall.date().day();
        if (!t.is_date) {
            t.hour = wall.time().hour();
            t.minute = wall.time().minute();
            t.second = wall.time().second();
        }
        return t;
    }

    // Adds the occurrence starting at a wall-clock time when it is neither
    // overridden nor excluded and overlaps the window; true when added.
    bool add(const icaltimetype &wall, QList<Event> &occurrences, icalproperty *own = nullptr)
    {
        const Zone occurrenceZone = own ? zoneOf(calendar, own, wall, zone) : zone;
        const QDateTime start = occurrenceZone.toUtc(wall);
        if (!start.isValid() || skip.contains(start.toSecsSinceEpoch()))
            return false;
        Event occurrence = base;
        occurrence.start = start;
        occurrence.end = span.endOf(wall, start);
        if (!overlaps(occurrence, from, to))
            return false;
        occurrences.append(occurrence);
        return true;
    }
};

// The calendars a text holds: itself, or (rarely) several inside it.
QList<icalcomponent *> calendarsIn(icalcomponent *root)
{
    QList<icalcomponent *> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.append(root);
    } else {
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.append(c);
    }
    return calendars;
}

// Tells which of an event's participants are the user.
void markOwn(Event &event, const QSet<QString> &own)
{
    const auto mark = [&](Participant &participant) {
        participant.isCurrentUser = own.contains(emailOf(participant).toLower());
    };
    if (event.organizer)
        mark(*event.organizer);
    for (Participant &attendee : event.attendees)
        mark(attendee);
}

} // namespace

// A file's calendars as queries read them. Most of what libical parses is
// events that do not repeat (and moved or cancelled occurrences of a
// series): each is read once into its occurrence, and its components are
// freed. Only repeating events stay libical's components, in a calendar of
// their own beside the file's time zones, for each query to expand over its
// window. The events keep the file's order.
struct IcsContent
{
    struct Item
    {
        std::optional<Event> single; // an occurrence of its own; else a series:
        size_t calendar = 0; // its calendar in `calendars`
        icalcomponent *series = nullptr;
        QSet<qint64> overridden; // its occurrences that moved or cancelled ones replace (UTC seconds)
    };
    std::vector<Root> calendars; // per calendar of the file: its series and time zones (none without series)
    std::vector<Item> items;

    // Reads the parsed text and frees it; stops early once `stop` is set.
    static IcsContent of(Root root, const std::atomic<bool> &stop)
    {
        IcsContent content;
        const QSet<QString> nobody; // who the user is is told per query
        for (icalcomponent *calendar : calendarsIn(root.get())) {
            // Occurrences moved, declined or cancelled on their own replace the
            // series' occurrence they name.
            QHash<QString, QSet<qint64>> overridden;
            for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
                 event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                icalproperty *property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
                if (!property || !icalcomponent_get_uid(event))
                    continue;
                const icaltimetype id = icalproperty_get_recurrenceid(property);
                const QDateTime moment = zoneOf(calendar, property, id).toUtc(id);
                if (moment.isValid())
                    overridden[QString::fromUtf8(icalcomponent_get_uid(event))].insert(moment.toSecsSinceEpoch());
            }
            Root kept(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
            for (icalcomponent *zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
                 zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT))
                icalcomponent_add_component(kept.get(), icalcomponent_new_clone(zone));
            bool hasSeries = false;
            for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
                 event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                if (stop.load(std::memory_order_relaxed))
                    return content;
                icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
                if (!startProperty)
                    continue; // an event without a start is no meeting
                const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
                const bool recurs = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
                    || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
                if (recurs && !isOverride) {
                    icalcomponent *series = icalcomponent_new_clone(event);
                    icalcomponent_add_component(kept.get(), series);
                    const char *uid = icalcomponent_get_uid(event);
                    content.items.push_back({std::nullopt, content.calendars.size(), series,
                                             overridden.value(QString::fromUtf8(uid ? uid : ""))});
                    hasSeries = true;
                    continue;
                }
                const icaltimetype startTime = icalproperty_get_dtstart(startProperty);
                const Zone zone = zoneOf(calendar, startProperty, startTime);
                const QDateTime start = zone.toUtc(startTime);
                if (!start.isValid())
                    continue;
                Event single = describe(event, nobody);
                single.start = start;
                single.end = spanOf(calendar, event, startTime, zone, start).endOf(startTime, start);
                content.items.push_back({std::move(single), 0, nullptr, {}});
            }
            content.calendars.push_back(hasSeries ? std::move(kept) : Root());
        }
        return content;
    }

    // The occurrences that overlap [from, to], in the file's order; `own`
    // holds the user's addresses in lower case.
    QList<Event> expand(const QDateTime &from, const QDateTime &to, const QSet<QString> &own,
                        IcsExpansion &budget) const
    {
        QList<Event> found;
        for (const Item &item : items) {
            if (budget.stopped())
                break;
            if (item.single) {
                if (overlaps(*item.single, from, to)) {
                    found.append(*item.single);
                    markOwn(found.back(), own);
                }
                continue;
            }
            icalcomponent *calendar = calendars.at(item.calendar).get();
            icalcomponent *event = item.series;
            const Event base = describe(event, own);
            icalproperty *startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            const icaltimetype startTime = icalproperty_get_dtstart(startProperty);
            const Zone zone = zoneOf(calendar, startProperty, startTime);
            const QDateTime start = zone.toUtc(startTime);
            if (!start.isValid())
                continue;
            const Span span = spanOf(calendar, event, startTime, zone, start);
            Series series {calendar, event, base, startTime, zone, span, from, to, item.overridden, budget};
            series.expandInto(found);
        }
        return found;
    }
};

QString emailOf(const Participant &participant)
{
    QString url = participant.url.trimmed();
    if (url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        url.remove(0, 7);
    return url.trimmed();
}

// One file as last seen: its size and time, and once its reading ended,
// its parsed calendar (none when it held no calendar or was set aside, and
// then why). The reading thread fills it in under `lock`; after `read` it
// no longer changes.
namespace {
struct CachedFile
{
    qint64 size = -1;
    QDateTime modified;
    std::mutex lock;
    std::condition_variable ended;
    bool read = false;
    bool readAgain = false; // not read for a reason of the moment: the next query tries again
    std::unique_ptr<const IcsContent> content;
    std::optional<QString> setAside;
};
} // namespace

struct IcsCalendarStore::Cached : CachedFile
{ };

IcsCalendarStore::IcsCalendarStore(std::function<QStringList()> sources, std::function<QStringList()> ownEmails,
                                   std::chrono::milliseconds parseBound, IcsLimits limits)
    : m_sources(std::move(sources))
    , m_ownEmails(std::move(ownEmails))
    , m_parseBound(parseBound)
    , m_limits(limits)
    , m_parseCount(std::make_shared<std::atomic<int>>(0))
    , m_stopped(std::make_shared<std::atomic<bool>>(false))
{ }

IcsCalendarStore::~IcsCalendarStore() = default;

void IcsCalendarStore::rememberSetAsideIn(const QString &memoryFile)
{
    std::lock_guard guard(m_lock);
    m_memoryFile = memoryFile;
}

void IcsCalendarStore::waitForReadingAtMost(std::chrono::milliseconds patience)
{
    std::lock_guard guard(m_lock);
    m_patience = patience;
}

void IcsCalendarStore::onRead(std::function<void()> listener)
{
    std::lock_guard guard(m_lock);
    m_onRead = std::move(listener);
}

void IcsCalendarStore::stop()
{
    m_stopped->store(true);
    std::lock_guard guard(m_lock);
    for (const auto &[path, cached] : m_cache) {
        std::lock_guard read(cached->lock);
        cached->ended.notify_all();
    }
}

int IcsCalendarStore::parseCount() const
{
    return m_parseCount->load();
}

QStringList IcsCalendarStore::setAsideFiles() const
{
    std::lock_guard guard(m_lock);
    QStringList aside;
    for (const auto &[path, cached] : m_cache) {
        std::lock_guard read(cached->lock);
        if (cached->setAside)
            aside.append(path);
    }
    return aside;
}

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

namespace {

// The memory of files set aside: one line per file, its SHA-256 digest in
// hex, a space and the reason. The newest lines are kept, so a file set
// aside long ago and since deleted leaves in time. Readings of several
// files may end together: they change the memory one at a time.
constexpr qsizetype kRememberedFiles = 64;
constexpr qint64 kMemoryBytes = 64 * 1024;
std::mutex g_memoryLock;

QList<QByteArray> memoryLines(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.read(kMemoryBytes).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

std::optional<QString> remembered(const QString &memoryFile, const QByteArray &digest)
{
    std::lock_guard guard(g_memoryLock);
    for (const QByteArray &line : memoryLines(memoryFile)) {
        if (line.startsWith(digest + ' '))
            return QString::fromUtf8(line.mid(digest.size() + 1));
    }
    return std::nullopt;
}

void remember(const QString &memoryFile, const QByteArray &digest, const QString &reason)
{
    if (memoryFile.isEmpty())
        return;
    std::lock_guard guard(g_memoryLock);
    QList<QByteArray> lines = memoryLines(memoryFile);
    lines.removeIf([&](const QByteArray &line) { return line.startsWith(digest + ' '); });
    QByteArray said = reason.toUtf8();
    said.replace('\n', ' ');
    lines.append(digest + ' ' + said);
    if (lines.size() > kRememberedFiles)
        lines.remove(0, lines.size() - kRememberedFiles);
    QSaveFile file(memoryFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join('\n') + '\n') < 0 || !file.commit())
        qCWarning(lcCalendar).noquote() << QStringLiteral("The calendars set aside could not be remembered:")
                                        << file.errorString();
}

// Reads one file into `cached`: set aside when it is too large, remembered
// as set aside, past the limits or read past the bound (and then
// remembered); else parsed.
void readFile(const QString &path, CachedFile &cached, const IcsLimits &limits, std::chrono::milliseconds bound,
              const QString &memoryFile, std::atomic<int> &parses, const std::atomic<bool> &stop)
{
    QFile file(path);
    std::unique_ptr<const IcsContent> kept;
    std::optional<QString> refusal;
    bool recalled = false;
    bool lasting = true;
    if (cached.size > limits.fileBytes) {
        refusal = tooLarge(limits);
    } else if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCalendar).noquote() << QStringLiteral("A calendar file could not be opened:") << file.errorString();
    } else {
        qCInfo(lcCalendar).noquote() << QStringLiteral("Reading a calendar file of %1 bytes").arg(cached.size);
        QByteArray content = file.read(limits.fileBytes + 1);
        file.close();
        const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
        if (content.size() > limits.fileBytes) {
            refusal = tooLarge(limits);
        } else if ((refusal = remembered(memoryFile, digest))) {
            recalled = true;
        } else {
            ++parses;
            Root root = parseWithin(content, limits, bound, &refusal, &lasting, &stop);
            if (refusal && lasting)
                remember(memoryFile, digest, *refusal);
            content = QByteArray(); // parsed: its text is no longer needed
            if (root)
                kept = std::make_unique<const IcsContent>(IcsContent::of(std::move(root), stop));
        }
    }
    if (stop.load()) {
        // The application is quitting: nothing was read, nor set aside.
        kept.reset();
        refusal.reset();
        lasting = false;
    } else if (kept) {
        ::malloc_trim(0); // what libical parsed is freed
    }
    if (refusal) {
        qCWarning(lcCalendar).noquote() << QStringLiteral("A calendar file of %1 bytes is set aside %2%3: %4")
                                               .arg(cached.size)
                                               .arg(lasting ? QStringLiteral("until it changes")
                                                            : QStringLiteral("for now"))
                                               .arg(recalled ? QStringLiteral(" (as at an earlier start)") : QString())
                                               .arg(*refusal);
    }
    std::lock_guard guard(cached.lock);
    cached.content = std::move(kept);
    cached.setAside = refusal;
    cached.readAgain = !lasting;
    cached.read = true;
    cached.ended.notify_all();
}

} // namespace

// A file new or changed since it was last seen: read on a thread of its
// own, which holds what it needs (never this store, which may be gone
// before the reading ends).
std::shared_ptr<IcsCalendarStore::Cached> IcsCalendarStore::startReading(const QString &path) const
{
    const QFileInfo info(path);
    auto cached = std::make_shared<Cached>();
    cached->size = info.size();
    cached->modified = info.lastModified();
    std::thread([path, cached, limits = m_limits, bound = m_parseBound, memoryFile = m_memoryFile,
                 parses = m_parseCount, listener = m_onRead, stopped = m_stopped] {
        readFile(path, *cached, limits, bound, memoryFile, *parses, *stopped);
        if (listener)
            listener();
    }).detach();
    return cached;
}

QList<Event> IcsCalendarStore::events(const QDateTime &from, const QDateTime &to) const
{
    return eventsWithNotices(from, to, nullptr);
}

QList<Event> IcsCalendarStore::eventsWithNotices(const QDateTime &from, const QDateTime &to, Unshown *unshown) const
{
    if (unshown)
        *unshown = {};
    if (m_stopped->load())
        return {};
    const QStringList own = m_ownEmails ? m_ownEmails() : QStringList();
    const QStringList paths = files();
    std::vector<std::pair<QString, std::shared_ptr<Cached>>> seen;
    std::chrono::milliseconds patience;
    {
        // Files new or changed since the last query start their reading.
        std::lock_guard guard(m_lock);
        patience = m_patience;
        std::map<QString, std::shared_ptr<Cached>> kept;
        for (const QString &path : paths) {
            const QFileInfo info(path);
            std::shared_ptr<Cached> cached;
            if (const auto known = m_cache.find(path); known != m_cache.end() && known->second->size == info.size()
                && known->second->modified == info.lastModified()) {
                cached = known->second;
                std::lock_guard read(cached->lock);
                if (cached->read && cached->readAgain)
                    cached.reset();
            }
            if (!cached)
                cached = startReading(path);
            kept.emplace(path, cached);
            seen.emplace_back(path, cached);
        }
        m_cache = std::move(kept); // files gone from the sources are forgotten
    }

    // Wait for the readings (this thread takes no part in them), at most
    // `patience` for all of them together.
    const auto deadline = patience == kWaitUntilRead ? std::chrono::steady_clock::time_point::max()
                                                     : std::chrono::steady_clock::now() + patience;
    Unshown told;
    std::vector<std::pair<QString, std::shared_ptr<Cached>>> ready;
    for (const auto &[path, cached] : seen) {
        const QString name = QFileInfo(path).fileName();
        std::unique_lock read(cached->lock);
        const auto ended = [&] {
            return cached->read || m_stopped->load();
        };
        if (deadline == std::chrono::steady_clock::time_point::max())
            cached->ended.wait(read, ended);
        else
            cached->ended.wait_until(read, deadline, ended);
        if (!cached->read) {
            ++told.stillReading;
            told.stillReadingNotices.append(
                QStringLiteral("The calendar \u201C%1\u201D is still being read; its events are shown once it is.")
                    .arg(name));
            told.notices.append(told.stillReadingNotices.constLast());
        } else if (cached->setAside) {
            ++told.setAside;
            told.notices.append(
                QStringLiteral("The calendar \u201C%1\u201D is not shown: %2. It is read again once it changes.")
                    .arg(name, *cached->setAside));
        } else if (cached->content) {
            ready.emplace_back(name, cached);
        }
    }

    QSet<QString> ownAddresses;
    for (const QString &email : own)
        ownAddresses.insert(email.trimmed().toLower());
    QList<Event> all;
    std::lock_guard guard(m_lock); // one expansion of the kept series at a time
    IcsExpansion budget {m_limits.expansionSteps, {}, m_stopped.get()};
    for (const auto &[name, cached] : ready) {
        budget.cut.clear();
        all.append(cached->content->expand(from, to, ownAddresses, budget));
        for (const IcsExpansion::Cut &cut : std::as_const(budget.cut))
            told.notices.append(cutNotice(cut, name));
    }
    told.notices.removeDuplicates();
    told.stillReadingNotices.removeDuplicates();
    if (unshown)
        *unshown = std::move(told);
    return all;
}

QList<Event> IcsCalendarStore::parse(const QByteArray &ics, const QDateTime &from, const QDateTime &to,
                                     const QStringList &ownEmails)
{
    std::optional<QString> refusal;
    Root root = parseWithin(ics, IcsLimits {}, kDefaultParseBound, &refusal);
    if (!root)
        return {};
    const std::atomic<bool> going {false};
    const IcsContent content = IcsContent::of(std::move(root), going);
    QSet<QString> own;
    for (const QString &email : ownEmails)
        own.insert(email.trimmed().toLower());
    IcsExpansion budget {IcsLimits {}.expansionSteps, {}, nullptr};
    return content.expand(from, to, own, budget);
}

} // namespace ph::platform::calendar
