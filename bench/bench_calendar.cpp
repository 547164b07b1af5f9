// What reading a calendar file the first time costs this process: a valid
// calendar of 0.5 MB and of 29 MB, busy ones with 8,000 and 45,000 meetings
// in a month (5.4 and 30 MB, the tests' fixture), and a damaged one of one
// long line that libical takes minutes over (a TZID closed by a colon and
// 165,000 parameters after it, 990 KB), refused by the scan, and let past
// the scan so that the reading child is stopped at the bound inside that
// line. Reported per case: the wall time of the query (which waits for the
// reading here), the processor time of this process and of the reading
// children, the children's and this process's peak memory and this
// process's resident memory after; and the wall time of the same query
// again, once the file is read (what each later listing costs). The cases
// run in this order, so the damaged ones are measured before anything
// large was read.

#include "platform/calendar/CalendarStore.h"
#include "Resident.h"
#include "support/BusyCalendar.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

using namespace ph::platform::calendar;

namespace {

QByteArray calendar(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Parleyhound bench//EN\n" + body + "END:VCALENDAR\n";
    text.replace("\n", "\r\n");
    return text;
}

// Half-hour meetings, one a day from 2024, until the text has `bytes`.
QByteArray meetings(qsizetype bytes)
{
    QByteArray body;
    const QDate first(2024, 1, 1);
    for (int i = 0; body.size() < bytes; ++i) {
        const QByteArray day = first.addDays(i % 730).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        body += "BEGIN:VEVENT\nUID:m" + QByteArray::number(i) + "\nSUMMARY:Meeting " + QByteArray::number(i)
            + "\nDESCRIPTION:Agenda\\, notes and the dial-in for the meeting with the customer's team.\nDTSTART:" + day
            + "T090000Z\nDTEND:" + day + "T093000Z\nATTENDEE;CN=Ana;PARTSTAT=ACCEPTED:mailto:ana@seller.example\n"
            + "END:VEVENT\n";
    }
    return calendar(body);
}

QByteArray damagedLine()
{
    return calendar("BEGIN:VEVENT\nUID:d\nDTSTART:20250106T100000Z\nX;TZID=:x" + QByteArray(";P=vv").repeated(165'000)
                    + ":v\nEND:VEVENT\n");
}

double milliseconds(const timeval &user, const timeval &system)
{
    return (user.tv_sec + system.tv_sec) * 1e3 + (user.tv_usec + system.tv_usec) / 1e3;
}

enum Case { Refused, StoppedAtTheBound, Valid500KB, Valid29MB, Busy8000, Busy45000 };

// The busy calendars' month; a query asks for two days of it.
const QDate kBusyMonth(2025, 3, 1);

void BM_FirstRead(benchmark::State &state)
{
    const auto which = Case(state.range(0));
    const QByteArray text = which == Valid500KB ? meetings(512 * 1024)
        : which == Valid29MB                    ? meetings(29 * 1024 * 1024)
        : which == Busy8000                     ? ph::test::busyCalendar(kBusyMonth, 30, 267)
        : which == Busy45000                    ? ph::test::busyCalendar(kBusyMonth, 30, 1'500)
                                                : damagedLine();
    const bool busy = which == Busy8000 || which == Busy45000;
    const QDateTime from = busy ? QDateTime(kBusyMonth.addDays(9), QTime(0, 0), Qt::UTC)
                                : QDateTime(QDate(2025, 1, 6), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(busy ? 2 : 1);
    IcsLimits limits;
    if (which == StoppedAtTheBound)
        limits.parametersPerProperty = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("calendar.ics"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("the calendar could not be written");
            break;
        }
        file.close();
        IcsCalendarStore store([&] { return QStringList {path}; }, [] { return QStringList(); },
                               IcsCalendarStore::kDefaultParseBound, limits);
        rusage self {};
        rusage children {};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        Unshown unshown;
        const QList<Event> events = store.eventsWithNotices(from, to, &unshown);
        const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - started;
        state.PauseTiming();
        const auto again = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(store.eventsWithNotices(from, to, &unshown));
        const std::chrono::duration<double, std::milli> requery = std::chrono::steady_clock::now() - again;
        rusage selfAfter {};
        rusage childrenAfter {};
        ::getrusage(RUSAGE_SELF, &selfAfter);
        ::getrusage(RUSAGE_CHILDREN, &childrenAfter);
        state.counters["query_ms"] = wall.count();
        state.counters["requery_ms"] = requery.count();
        state.counters["file_MB"] = double(text.size()) / (1024 * 1024);
        state.counters["cpu_self_ms"]
            = milliseconds(selfAfter.ru_utime, selfAfter.ru_stime) - milliseconds(self.ru_utime, self.ru_stime);
        state.counters["cpu_child_ms"] = milliseconds(childrenAfter.ru_utime, childrenAfter.ru_stime)
            - milliseconds(children.ru_utime, children.ru_stime);
        state.counters["child_peak_MB"] = double(childrenAfter.ru_maxrss) / 1024;
        state.counters["peak_MB"] = double(selfAfter.ru_maxrss) / 1024;
        state.counters["resident_after_MB"] = ph::bench::residentMegabytes();
        state.counters["events"] = double(events.size());
        state.counters["set_aside"] = store.setAsideFiles().isEmpty() ? 0 : 1;
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_FirstRead)
    ->ArgName("case")
    ->Arg(Refused)
    ->Arg(StoppedAtTheBound)
    ->Arg(Valid500KB)
    ->Arg(Valid29MB)
    ->Arg(Busy8000)
    ->Arg(Busy45000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
