// The iCalendar reader over small files of the kinds other programs write:
// zoned, floating and all-day series with moved, declined, cancelled and
// excluded occurrences, zones named without a VTIMEZONE (Windows names and
// vendor prefixes), a zone-less end beside a zoned start, and rules that
// repeat every minute or second, wall times inside a spring-forward gap or a
// fall-back fold, series with a count that began long before the window, and
// damaged files that are set aside before or while they are parsed (and
// remembered so). CTest runs it under two local zones.

#include "platform/calendar/CalendarStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace ph::platform::calendar;

namespace {

QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::UTC);
}

QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
}

int &fileGeneration()
{
    static int generation = 0;
    return generation;
}

QByteArray calendar(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Parleyhound tests//EN\n" + body + "END:VCALENDAR\n";
    text.replace("\n", "\r\n");
    return text;
}

const QByteArray kNewYork = R"(BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:STANDARD
DTSTART:19701101T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700308T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
END:DAYLIGHT
END:VTIMEZONE
)";

const QByteArray kBerlin = R"(BEGIN:VTIMEZONE
TZID:Europe/Berlin
BEGIN:STANDARD
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
END:DAYLIGHT
END:VTIMEZONE
)";

const QByteArray kLordHowe = R"(BEGIN:VTIMEZONE
TZID:Australia/Lord_Howe
BEGIN:STANDARD
DTSTART:19700405T020000
RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU
TZOFFSETFROM:+1100
TZOFFSETTO:+1030
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19701004T020000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU
TZOFFSETFROM:+1030
TZOFFSETTO:+1100
END:DAYLIGHT
END:VTIMEZONE
)";

// A valid calendar of `count` half-hour meetings, one a day from 2024.
QByteArray manyMeetings(int count)
{
    QByteArray body;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QByteArray day = first.addDays(i % 730).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        body += "BEGIN:VEVENT\nUID:m" + QByteArray::number(i) + "\nSUMMARY:Meeting " + QByteArray::number(i)
            + "\nDESCRIPTION:Agenda\\, notes and the dial-in for the meeting with the customer's team. Bring the "
              "figures of the quarter\\, the open questions of the last call and the draft of the proposal.\nDTSTART:"
            + day + "T090000Z\nDTEND:" + day + "T093000Z\nATTENDEE;CN=Ana;PARTSTAT=ACCEPTED:mailto:ana@seller.example\n"
            + "END:VEVENT\n";
    }
    return calendar(body);
}

QList<Event> read(const QByteArray &body, const QDateTime &from, const QDateTime &to)
{
    return IcsCalendarStore::parse(calendar(body), from, to, {"Ana@Seller.example"});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // A rewrite within the same second as the last is still seen as a change.
    return written && file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(qint64(++fileGeneration())),
                            QFileDevice::FileModificationTime);
}

// A folder's first file: one meeting on 6 January 2025 at 09:00 UTC.
bool writeGoodCalendar(const QTemporaryDir &dir)
{
    return writeFile(dir.filePath(QStringLiteral("a-good.ics")),
                     calendar("BEGIN:VEVENT\nUID:g\nSUMMARY:G\nDTSTART:20250106T090000Z\nDTEND:20250106T093000Z\n"
                              "END:VEVENT\n"));
}

QList<QDateTime> starts(const QList<Event> &events)
{
    QList<QDateTime> list;
    for (const Event &event : events)
        list.append(event.start);
    return list;
}

const Participant *self(const Event &event)
{
    for (const Participant &attendee : event.attendees) {
        if (attendee.isCurrentUser)
            return &attendee;
    }
    return nullptr;
}

} // namespace

class TestIcsCalendar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("Local zone: %s", QTimeZone::systemTimeZoneId().constData()); }

    // A weekly meeting at 10:00 in Berlin whose second week moved to 14:00,
    // whose third the user declined and whose fourth was cancelled: each
    // replacement takes its original's place, and no original slot is left.
    void overriddenOccurrencesReplaceTheirSlot()
    {
        const QByteArray body = kBerlin + R"(BEGIN:VEVENT
UID:weekly
SUMMARY:Weekly sync
DTSTART;TZID=Europe/Berlin:20250106T100000
DTEND;TZID=Europe/Berlin:20250106T103000
RRULE:FREQ=WEEKLY;COUNT=5
ATTENDEE;PARTSTAT=ACCEPTED:mailto:ana@seller.example
ATTENDEE:mailto:bo@acme.example
END:VEVENT
BEGIN:VEVENT
UID:weekly
SUMMARY:Weekly sync (moved)
RECURRENCE-ID;TZID=Europe/Berlin:20250113T100000
DTSTART;TZID=Europe/Berlin:20250113T140000
DTEND;TZID=Europe/Berlin:20250113T143000
END:VEVENT
BEGIN:VEVENT
UID:weekly
SUMMARY:Weekly sync
RECURRENCE-ID;TZID=Europe/Berlin:20250120T100000
DTSTART;TZID=Europe/Berlin:20250120T100000
DTEND;TZID=Europe/Berlin:20250120T103000
ATTENDEE;PARTSTAT=DECLINED:mailto:ana@seller.example
ATTENDEE:mailto:bo@acme.example
END:VEVENT
BEGIN:VEVENT
UID:weekly
SUMMARY:Weekly sync
RECURRENCE-ID;TZID=Europe/Berlin:20250127T100000
DTSTART;TZID=Europe/Berlin:20250127T100000
DTEND;TZID=Europe/Berlin:20250127T103000
STATUS:CANCELLED
END:VEVENT
)";
        QList<Event> events = read(body, utc(1, 1, 0), utc(2, 10, 0));
        std::stable_sort(events.begin(), events.end(),
                         [](const Event &a, const Event &b) { return a.start < b.start; });
        QCOMPARE(starts(events),
                 QList<QDateTime>({utc(1, 6, 9), utc(1, 13, 13), utc(1, 20, 9), utc(1, 27, 9), utc(2, 3, 9)}));
        QCOMPARE(events.at(1).title, std::optional<QString>("Weekly sync (moved)"));
        QCOMPARE(events.at(1).end, utc(1, 13, 13, 30));
        QVERIFY(self(events.at(0)) && self(events.at(0))->status == ParticipantStatus::Accepted);
        QVERIFY(self(events.at(2)) && self(events.at(2))->status == ParticipantStatus::Declined);
        QVERIFY(events.at(3).isCancelled);
        QVERIFY(!events.at(4).isCancelled);
    }

    // Floating times and days are the computer's local hour and day, for a
    // series as for a single event, and an excluded day is left out.
    void floatingAndAllDaySeriesFollowTheLocalZone()
    {
        const QByteArray body = R"(BEGIN:VEVENT
UID:floating
SUMMARY:Floating standup
DTSTART:20250106T090000
DTEND:20250106T091500
RRULE:FREQ=DAILY;COUNT=3
EXDATE:20250107T090000
END:VEVENT
BEGIN:VEVENT
UID:offsite
SUMMARY:Offsite
DTSTART;VALUE=DATE:20250106
DTEND;VALUE=DATE:20250107
RRULE:FREQ=WEEKLY;COUNT=2
END:VEVENT
BEGIN:VEVENT
UID:single
SUMMARY:Single floating
DTSTART:20250106T160000
DTEND:20250106T163000
END:VEVENT
)";
        const QList<Event> events = read(body, local(1, 1, 0), local(1, 20, 0));
        QCOMPARE(events.size(), 5);
        QCOMPARE(events.at(0).start, local(1, 6, 9));
        QCOMPARE(events.at(0).end, local(1, 6, 9, 15));
        QCOMPARE(events.at(1).start, local(1, 8, 9));
        QCOMPARE(events.at(2).start, local(1, 6, 0));
        QVERIFY(events.at(2).isAllDay);
        QCOMPARE(events.at(2).end, local(1, 7, 0));
        QCOMPARE(events.at(3).start, local(1, 13, 0));
        QCOMPARE(events.at(4).start, local(1, 6, 16));
    }

    void zonesNamedWithoutATimeZoneDefinition_data()
    {
        QTest::addColumn<QByteArray>("tzid");
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("Windows, New York") << QByteArray("\"Eastern Standard Time\"") << utc(1, 6, 14);
        QTest::newRow("Windows, Berlin") << QByteArray("W. Europe Standard Time") << utc(1, 6, 8);
        QTest::newRow("IANA") << QByteArray("Asia/Tokyo") << utc(1, 6, 0);
        QTest::newRow("vendor prefix") << QByteArray("/mozilla.org/20050126_1/America/New_York") << utc(1, 6, 14);
        QTest::newRow("libical prefix") << QByteArray("/freeassociation.sourceforge.net/Tzfile/Europe/Berlin")
                                        << utc(1, 6, 8);
        QTest::newRow("unknown: local") << QByteArray("Nowhere Standard Time") << local(1, 6, 9);
    }

    void zonesNamedWithoutATimeZoneDefinition()
    {
        QFETCH(QByteArray, tzid);
        QFETCH(QDateTime, start);
        const QByteArray body = "BEGIN:VEVENT\nUID:zoned\nSUMMARY:Call\nDTSTART;TZID=" + tzid
            + ":20250106T090000\nDTEND;TZID=" + tzid + ":20250106T093000\nEND:VEVENT\n";
        const QList<Event> events = read(body, utc(1, 5, 0), utc(1, 8, 0));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().start, start);
        QCOMPARE(events.first().end, start.addSecs(1800));
    }

    // A weekly series in a Windows-named zone keeps its local hour across the
    // change to summer time.
    void aSeriesInANamedZoneKeepsItsLocalHour()
    {
        const QByteArray body = R"(BEGIN:VEVENT
UID:ny
SUMMARY:New York weekly
DTSTART;TZID=Eastern Standard Time:20250303T090000
DTEND;TZID=Eastern Standard Time:20250303T100000
RRULE:FREQ=WEEKLY
END:VEVENT
)";
        QCOMPARE(starts(read(body, utc(3, 1, 0), utc(3, 12, 0))), QList<QDateTime>({utc(3, 3, 14), utc(3, 10, 13)}));
    }

    // An end written without a zone is read in the start's zone, so the
    // meeting lasts an hour wherever the computer is.
    void aZonelessEndTakesTheStartsZone()
    {
        const QByteArray body = R"(BEGIN:VEVENT
UID:mixed
SUMMARY:Mixed
DTSTART;TZID=America/New_York:20250106T090000
DTEND:20250106T100000
END:VEVENT
)";
        const QList<Event> events = read(body, utc(1, 5, 0), utc(1, 8, 0));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().start, utc(1, 6, 14));
        QCOMPARE(events.first().end, utc(1, 6, 15));
    }

    // A series that repeats every few hours, minutes or days lists the
    // occurrences its own start sets, however far into the series the window
    // begins: the expansion near the window keeps the rule's phase. UTC and
    // floating series (the local zone's wall clock) alike.
    void intervalsKeepTheirPhaseAtAnyWindow_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        const auto row = [](const char *name, const char *rule, bool floating, QDateTime from, QDateTime to) {
            QTest::newRow(name) << QByteArray(rule) << floating << from << to;
        };
        row("every 4 h, window the same day", "FREQ=HOURLY;INTERVAL=4", false, utc(1, 1, 2), utc(1, 1, 12));
        row("every 4 h, window weeks later", "FREQ=HOURLY;INTERVAL=4", false, utc(2, 10, 7, 30), utc(2, 11, 7));
        row("every 5 h, floating", "FREQ=HOURLY;INTERVAL=5", true, local(1, 20, 3), local(1, 21, 3));
        row("every 3 h on weekdays", "FREQ=HOURLY;INTERVAL=3;BYDAY=MO,TU,WE,TH,FR", false, utc(1, 24, 0),
            utc(1, 27, 0));
        row("every 7 min", "FREQ=MINUTELY;INTERVAL=7", false, utc(2, 3, 10), utc(2, 3, 11));
        row("every 90 min, floating", "FREQ=MINUTELY;INTERVAL=90", true, local(1, 9, 8, 10), local(1, 10, 8));
        row("every 25 s", "FREQ=SECONDLY;INTERVAL=25", false, utc(1, 2, 1), utc(1, 2, 1, 10));
        row("every 3 days", "FREQ=DAILY;INTERVAL=3", false, utc(2, 1, 0), utc(2, 12, 0));
        row("every 3 days, floating", "FREQ=DAILY;INTERVAL=3", true, local(2, 1, 0), local(2, 12, 0));
        row("every 2 weeks", "FREQ=WEEKLY;INTERVAL=2", false, utc(2, 1, 0), utc(3, 1, 0));
        row("every 5 months", "FREQ=MONTHLY;INTERVAL=5", false, utc(6, 15, 0), utc(12, 31, 0));
    }

    void intervalsKeepTheirPhaseAtAnyWindow()
    {
        QFETCH(QByteArray, rule);
        QFETCH(bool, floating);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        // From 1 January 2025, 01:00, ten minutes long.
        const QByteArray start = floating ? "20250101T010000" : "20250101T010000Z";
        const QByteArray end = floating ? "20250101T011000" : "20250101T011000Z";
        const QByteArray body = "BEGIN:VEVENT\nUID:often\nSUMMARY:Check-in\nDTSTART:" + start + "\nDTEND:" + end
            + "\nRRULE:" + rule + "\nEND:VEVENT\n";

        // The occurrences counted out from the series' start, one by one.
        const QString text = QString::fromLatin1(rule);
        const int interval = text.section(QStringLiteral("INTERVAL="), 1).section(u';', 0, 0).toInt();
        const bool weekdaysOnly = text.contains(QStringLiteral("BYDAY"));
        QList<QDateTime> expected;
        QDateTime wall(QDate(2025, 1, 1), QTime(1, 0), Qt::UTC); // the series' wall clock
        for (int i = 0; i < 200'000; ++i) {
            const QDateTime moment = floating ? QDateTime(wall.date(), wall.time(), Qt::LocalTime).toUTC() : wall;
            if (moment >= to)
                break;
            if (moment.addSecs(600) > from && (!weekdaysOnly || wall.date().dayOfWeek() <= 5))
                expected.append(moment);
            if (text.contains(QStringLiteral("SECONDLY")))
                wall = wall.addSecs(interval);
            else if (text.contains(QStringLiteral("MINUTELY")))
                wall = wall.addSecs(60 * interval);
            else if (text.contains(QStringLiteral("HOURLY")))
                wall = wall.addSecs(3600 * interval);
            else if (text.contains(QStringLiteral("DAILY")))
                wall = wall.addDays(interval);
            else if (text.contains(QStringLiteral("WEEKLY")))
                wall = wall.addDays(7 * interval);
            else
                wall = wall.addMonths(interval);
        }
        QVERIFY(!expected.isEmpty());
        QCOMPARE(starts(read(body, from, to)), expected);
    }

    // A file is parsed once while its size and time stay the same; a change
    // is read at the next query, and a file that left the folder is dropped.
    void aFileIsParsedOnceWhileUnchanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("work.ics"));
        const QByteArray one = "BEGIN:VEVENT\nUID:a\nSUMMARY:A\nDTSTART:20250106T090000Z\nDTEND:20250106T093000Z\n"
                               "END:VEVENT\n";
        const QByteArray two = one
            + "BEGIN:VEVENT\nUID:b\nSUMMARY:B\nDTSTART:20250106T100000Z\n"
              "DTEND:20250106T103000Z\nEND:VEVENT\n";
        QVERIFY(writeFile(path, calendar(one)));
        IcsCalendarStore store([&] { return QStringList {dir.path()}; }, [] { return QStringList(); });
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 1);
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 1);
        QCOMPARE(store.events(utc(1, 1, 0), utc(2, 1, 0)).size(), 1);
        QCOMPARE(store.parseCount(), 1);
        QVERIFY(writeFile(path, calendar(two)));
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 2);
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 2);
        QCOMPARE(store.parseCount(), 2);
        QVERIFY(QFile::remove(path));
        QVERIFY(store.events(utc(1, 6, 0), utc(1, 7, 0)).isEmpty());
    }

    // A damaged file whose parse runs past the bound is set aside (not
    // parsed again while it stays as it is); the other files still read, and
    // once the file is mended it reads again.
    void aFileThatParsesTooLongIsSetAside()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("a-good.ics"));
        const QString damaged = dir.filePath(QStringLiteral("b-damaged.ics"));
        const QByteArray event = "BEGIN:VEVENT\nUID:g\nSUMMARY:G\nDTSTART:20250106T090000Z\nDTEND:20250106T093000Z\n"
                                 "END:VEVENT\n";
        QVERIFY(writeFile(good, calendar(event)));
        // 150,000 properties in one event: past the limit of properties per
        // component (libical would need about a second).
        QVERIFY(writeFile(damaged,
                          calendar("BEGIN:VEVENT\nUID:d\n" + QByteArray("X-JUNK:abcdefghij\n").repeated(150'000))));
        IcsCalendarStore store([&] { return QStringList {dir.path()}; }, [] { return QStringList(); },
                               std::chrono::milliseconds(100));
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 1);
        QCOMPARE(store.setAsideFiles(), QStringList {damaged});
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 1);
        QCOMPARE(store.parseCount(), 2);
        QVERIFY(writeFile(damaged, calendar(QByteArray(event).replace("UID:g", "UID:d"))));
        QCOMPARE(store.events(utc(1, 6, 0), utc(1, 7, 0)).size(), 2);
        QVERIFY(store.setAsideFiles().isEmpty());
    }

    // A wall time the zone skips (the spring-forward gap) is read with the
    // offset in force before the gap: 02:30 is the moment the clocks show
    // 03:30. The same for the zone of the file's own VTIMEZONE, for a zone
    // named alone, for a floating time, and for an occurrence of a series.
    void wallTimesInASpringForwardGap_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("file's New York zone") << kNewYork
                + "BEGIN:VEVENT\nUID:g\nSUMMARY:Gap\nDTSTART;TZID=America/New_York:20250309T023000\n"
                  "DTEND;TZID=America/New_York:20250309T040000\nEND:VEVENT\n"
                                              << utc(3, 9, 0) << utc(3, 9, 7, 30) << utc(3, 9, 8);
        QTest::newRow("file's Berlin zone") << kBerlin
                + "BEGIN:VEVENT\nUID:g\nSUMMARY:Gap\nDTSTART;TZID=Europe/Berlin:20250330T021500\n"
                  "DTEND;TZID=Europe/Berlin:20250330T033000\nEND:VEVENT\n"
                                            << utc(3, 30, 0) << utc(3, 30, 1, 15) << utc(3, 30, 1, 30);
        QTest::newRow("daily series in the file's zone") << kBerlin
                + "BEGIN:VEVENT\nUID:g\nSUMMARY:Gap\nDTSTART;TZID=Europe/Berlin:20250328T023000\n"
                  "DTEND;TZID=Europe/Berlin:20250328T024500\nRRULE:FREQ=DAILY;COUNT=4\nEND:VEVENT\n"
                                                         << utc(3, 30, 0) << utc(3, 30, 1, 30) << utc(3, 30, 1, 45);
        QTest::newRow("zone named alone")
            << QByteArray("BEGIN:VEVENT\nUID:g\nSUMMARY:Gap\nDTSTART;TZID=America/Chicago:20250309T023000\n"
                          "DTEND;TZID=America/Chicago:20250309T040000\nEND:VEVENT\n")
            << utc(3, 9, 0) << utc(3, 9, 8, 30) << utc(3, 9, 9);
        // In New York the floating 02:30 is skipped; in Kolkata it is not.
        const QDateTime floatingWall(QDate(2025, 3, 9), QTime(2, 30), Qt::UTC);
        const int localOffsetBefore = QDateTime(QDate(2025, 3, 8), QTime(2, 30), Qt::LocalTime).offsetFromUtc();
        QTest::newRow("floating, the computer's zone")
            << QByteArray("BEGIN:VEVENT\nUID:g\nSUMMARY:Gap\nDTSTART:20250309T023000\n"
                          "DTEND:20250309T040000\nEND:VEVENT\n")
            << utc(3, 8, 12) << floatingWall.addSecs(-localOffsetBefore) << local(3, 9, 4);
    }

    void wallTimesInASpringForwardGap()
    {
        QFETCH(QByteArray, body);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const QList<Event> events = read(body, from, from.addDays(1));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().start, start);
        QCOMPARE(events.first().end, end);
    }

    // A wall time the zone shows twice (clocks going back) is its first
    // occurrence, however the zone is given, Lord Howe's half-hour fold too;
    // a weekly series lands right in the fold week.
    void wallTimesInAFallBackFold_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const auto event
            = [](const QByteArray &tzid, const QByteArray &start, const QByteArray &end, const QByteArray &extra = {}) {
                  return "BEGIN:VEVENT\nUID:f\nSUMMARY:Fold\nDTSTART;TZID=" + tzid + ":" + start
                      + "\nDTEND;TZID=" + tzid + ":" + end + "\n" + extra + "END:VEVENT\n";
              };
        const QByteArray weekly = "RRULE:FREQ=WEEKLY;COUNT=4\n";
        QTest::newRow("New York named alone") << event("America/New_York", "20251102T013000", "20251102T015000")
                                              << utc(11, 2, 0) << utc(11, 2, 5, 30) << utc(11, 2, 5, 50);
        QTest::newRow("New York, the file's own zone")
            << kNewYork + event("America/New_York", "20251102T013000", "20251102T015000") << utc(11, 2, 0)
            << utc(11, 2, 5, 30) << utc(11, 2, 5, 50);
        QTest::newRow("after the fold, standard time")
            << event("America/New_York", "20251102T023000", "20251102T030000") << utc(11, 2, 0) << utc(11, 2, 7, 30)
            << utc(11, 2, 8);
        QTest::newRow("Berlin behind a vendor prefix")
            << event("/mozilla.org/20050126_1/Europe/Berlin", "20251026T023000", "20251026T024500") << utc(10, 26, 0)
            << utc(10, 26, 0, 30) << utc(10, 26, 0, 45);
        QTest::newRow("Berlin by its Windows name")
            << event("W. Europe Standard Time", "20251026T023000", "20251026T024500") << utc(10, 26, 0)
            << utc(10, 26, 0, 30) << utc(10, 26, 0, 45);
        QTest::newRow("Berlin, the file's own zone")
            << kBerlin + event("Europe/Berlin", "20251026T023000", "20251026T024500") << utc(10, 26, 0)
            << utc(10, 26, 0, 30) << utc(10, 26, 0, 45);
        QTest::newRow("Lord Howe's half-hour fold")
            << event("Australia/Lord_Howe", "20250406T014500", "20250406T015500") << utc(4, 5, 12) << utc(4, 5, 14, 45)
            << utc(4, 5, 14, 55);
        QTest::newRow("Lord Howe, the file's own zone")
            << kLordHowe + event("Australia/Lord_Howe", "20250406T014500", "20250406T015500") << utc(4, 5, 12)
            << utc(4, 5, 14, 45) << utc(4, 5, 14, 55);
        QTest::newRow("weekly series in the fold week")
            << event("America/New_York", "20251019T013000", "20251019T014500", weekly) << utc(11, 2, 0)
            << utc(11, 2, 5, 30) << utc(11, 2, 5, 45);
        QTest::newRow("weekly series in the file's own zone")
            << kBerlin + event("Europe/Berlin", "20251012T023000", "20251012T024500", weekly) << utc(10, 26, 0)
            << utc(10, 26, 0, 30) << utc(10, 26, 0, 45);
        // In New York the floating 01:30 of 2 November comes twice; in
        // Kolkata once.
        const bool newYork = QTimeZone::systemTimeZoneId() == "America/New_York";
        QTest::newRow("floating, the computer's zone")
            << QByteArray("BEGIN:VEVENT\nUID:f\nSUMMARY:Fold\nDTSTART:20251102T013000\nDTEND:20251102T015000\n"
                          "END:VEVENT\n")
            << utc(11, 1, 12) << (newYork ? utc(11, 2, 5, 30) : local(11, 2, 1, 30))
            << (newYork ? utc(11, 2, 5, 50) : local(11, 2, 1, 50));
    }

    void wallTimesInAFallBackFold()
    {
        QFETCH(QByteArray, body);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const QList<Event> events = read(body, from, from.addDays(1));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().start, start);
        QCOMPARE(events.first().end, end);
    }

    // Damaged files are set aside before libical sees them, each with the
    // limit it passed; a file beside them still reads, and text inside
    // quotes or after the value's colon is no parameter.
    void filesPastTheLimitsAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("limit"); // the reason logged; empty: the file reads
        const QByteArray open = "BEGIN:VEVENT\nUID:d\nSUMMARY:D\nDTSTART:20250106T100000Z\n";
        const QByteArray close = "END:VEVENT\n";
        const QByteArray folded = QByteArray("\n ").append(QByteArray(70, 'x'));
        QTest::newRow("a line with many parameters") << open + "ATTENDEE" + QByteArray(";X-P=1").repeated(9)
                + ":mailto:a@b.example\n" + close << "more than 8 parameters";
        QTest::newRow("a TZID with a colon, parameters after it")
            << open + "DTEND;TZID=GMT+05:30;X-A=1;X-B=2;VALUE=DATE-TIME:20250106T110000\n" + close << "";
        QTest::newRow("a TZID closed by a colon, parameters after it")
            << open + "X-T;TZID=:x" + QByteArray(";P=v").repeated(9) + ":v\n" + close << "more than 8 parameters";
        QTest::newRow("semicolons quoted or in the value")
            << open + "ATTENDEE;CN=\"A;B;C;D;E;F;G;H;I;J\":mailto:a@b.example;x;y;z;w;v;u;t;s;r\n" + close << "";
        QTest::newRow("a folded line too long")
            << open + "DESCRIPTION:" + folded.repeated(80) + "\n" + close << "a line is longer than 4000 bytes";
        QTest::newRow("a folded line within the bound")
            << open + "DESCRIPTION:" + folded.repeated(40) + "\n" + close << "";
        QTest::newRow("too many properties")
            << open + QByteArray("X-JUNK:j\n").repeated(60) + close << "more than 50 properties";
        QTest::newRow("components nested deep")
            << open + QByteArray("BEGIN:X-A\n").repeated(5) + QByteArray("END:X-A\n").repeated(5) + close
            << "nest deeper than 4";
        QTest::newRow("BEGIN folded across lines still nests") << open + QByteArray("BEG\n IN:X-A\n").repeated(5)
                + QByteArray("END:X-A\n").repeated(5) + close << "nest deeper than 4";
        QTest::newRow("too many components")
            << open + QByteArray("BEGIN:X-A\nEND:X-A\n").repeated(210) + close << "more than 200 components";
        QTest::newRow("too many lines") << open
                + ("BEGIN:X-A\n" + QByteArray("X:1\n").repeated(40) + "END:X-A\n").repeated(30)
                + close << "more than 1000 lines";
        QTest::newRow("a file too large")
            << open + QByteArray("DESCRIPTION:" + QByteArray(3'500, 'x') + "\n").repeated(5) + close
            << "larger than 16000 bytes";
    }

    void filesPastTheLimitsAreSetAside()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, limit);
        QTemporaryDir dir;
        const QString damaged = dir.filePath(QStringLiteral("b-damaged.ics"));
        QVERIFY(writeGoodCalendar(dir));
        QVERIFY(writeFile(damaged, calendar(body)));
        IcsLimits limits;
        limits.fileBytes = 16'000;
        limits.lineBytes = 4'000;
        limits.parametersPerProperty = 8;
        limits.propertiesPerComponent = 50;
        limits.nesting = 4;
        limits.lines = 1'000;
        limits.components = 200;
        IcsCalendarStore store([&] { return QStringList {dir.path()}; }, [] { return QStringList(); },
                               IcsCalendarStore::kDefaultParseBound, limits);
        if (!limit.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("set aside.*") + limit));
        const QList<Event> events = store.events(utc(1, 6, 0), utc(1, 7, 0));
        QCOMPARE(store.setAsideFiles(), limit.isEmpty() ? QStringList() : QStringList {damaged});
        QCOMPARE(events.size(), limit.isEmpty() ? 2 : 1);
    }

    // The damaged shapes that cost libical minutes and gigabytes: one long
    // line of parameters, also behind a colon libical does not take for
    // one (escaped, or right after a semicolon). Within the default limits
    // each is refused by the scan, before libical sees it.
    void aLineOfThousandsOfParametersIsRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("quoted parameters") << "ATTENDEE" + QByteArray(";X-P=\"v\"").repeated(40'000) + ":mailto:a@b\n";
        QTest::newRow("behind an escaped colon")
            << "X-A;B=\\:" + QByteArray(";FOO=b").repeated(170'000) + ":mailto:a@b\n";
        QTest::newRow("behind a colon after a semicolon")
            << "X-A;:" + QByteArray(";FOO=b").repeated(170'000) + ":mailto:a@b\n";
        // libical reads a TZID closed by a colon on to the semicolon before
        // the line's last colon, and every ";P=v" after it is a parameter
        // again, each costing a scan of the rest of the line (at 50,000
        // about 8 s of processor time at every start, at 165,000 over a
        // minute, all inside one line).
        QTest::newRow("behind a TZID closed by a colon, 50,000")
            << "X;TZID=:x" + QByteArray(";P=v").repeated(50'000) + ":v\n";
        QTest::newRow("behind a TZID closed by a colon, 165,000")
            << "X;TZID=:x" + QByteArray(";P=vv").repeated(165'000) + ":v\n";
    }

    void aLineOfThousandsOfParametersIsRefused()
    {
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("damaged.ics")),
                          calendar("BEGIN:VEVENT\nUID:d\nDTSTART:20250106T100000Z\n" + line + "END:VEVENT\n")));
        IcsCalendarStore store([&] { return QStringList {dir.path()}; }, [] { return QStringList(); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("set aside.*more than 64 parameters")));
        Unshown unshown;
        QVERIFY(store.eventsWithNotices(utc(1, 6, 0), utc(1, 7, 0), &unshown).isEmpty());
        QCOMPARE(store.setAsideFiles().size(), 1);
        QCOMPARE(unshown.setAside, 1);
        QCOMPARE(unshown.stillReading, 0);
        QCOMPARE(unshown.notices,
                 QStringList {QStringLiteral("The calendar \u201Cdamaged.ics\u201D is not shown: a line has more than "
                                             "64 parameters. It is read again once it changes.")});
    }

    // A file within every limit whose parse uses more processor time than
    // the bound is given up: the query returns without it, says why, and the
    // file stays set aside while unchanged, also for a later start that
    // shares the memory file, until its content changes.
    void aParseThatOutlastsTheBoundIsGivenUpAndRemembered()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("big.ics"));
        const QString memory = dir.filePath(QStringLiteral("set-aside"));
        QVERIFY(writeFile(big, manyMeetings(20'000)));
        const auto store = [&] {
            auto made = std::make_unique<IcsCalendarStore>([&] { return QStringList {big}; },
                                                           [] { return QStringList(); }, std::chrono::milliseconds(50));
            made->rememberSetAsideIn(memory);
            return made;
        };
        const auto first = store();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("set aside until it changes: reading")));
        Unshown unshown;
        QVERIFY(first->eventsWithNotices(utc(1, 6, 0), utc(1, 7, 0), &unshown).isEmpty());
        QCOMPARE(first->setAsideFiles(), QStringList {big});
        QCOMPARE(unshown.notices.size(), 1);
        QVERIFY2(
            unshown.notices.first().contains(QStringLiteral("\u201Cbig.ics\u201D is not shown: reading it took more")),
            qPrintable(unshown.notices.first()));
        QVERIFY(first->events(utc(1, 6, 0), utc(1, 7, 0)).isEmpty());
        QCOMPARE(first->parseCount(), 1);

        // The next start: the same content is set aside without a parse.
        const auto second = store();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("as at an earlier start")));
        QVERIFY(second->eventsWithNotices(utc(1, 6, 0), utc(1, 7, 0), &unshown).isEmpty());
        QCOMPARE(second->parseCount(), 0);
        QCOMPARE(unshown.notices.size(), 1);

        // Changed content is read again.
        QVERIFY(writeFile(big, manyMeetings(1)));
        const auto third = store();
        const QDateTime newYear(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
        QCOMPARE(third->eventsWithNotices(newYear, newYear.addDays(1), &unshown).size(), 1);
        QCOMPARE(third->parseCount(), 1);
        QVERIFY(unshown.notices.isEmpty());
    }

    // A damaged line libical chews on for seconds (the TZID form above,
    // let past the scan here), read for the first time: the query answers
    // at once that the file is still being read, the reading is stopped
    // inside that one line once it used the bound, in a process of its
    // own, and the next query tells the file was set aside and why. This
    // process did not do that work: its own processor time stays far below
    // the bound, the children's reaches it.
    void aDamagedLineIsReadOffTheQueryAndStoppedInsideTheLine()
    {
        QTemporaryDir dir;
        const QString damaged = dir.filePath(QStringLiteral("b-damaged.ics"));
        QVERIFY(writeGoodCalendar(dir));
        const QByteArray line = "X;TZID=:x" + QByteArray(";P=vv").repeated(60'000) + ":v\n";
        QVERIFY(
            writeFile(damaged, calendar("BEGIN:VEVENT\nUID:d\nDTSTART:20250106T100000Z\n" + line + "END:VEVENT\n")));
        IcsLimits limits;
        limits.parametersPerProperty = 1'000'000;
        const std::chrono::milliseconds bound(500);
        IcsCalendarStore store([&] { return QStringList {dir.path()}; }, [] { return QStringList(); }, bound, limits);
        QSemaphore readings;
        store.onRead([&readings] { readings.release(); });
        store.waitForReadingAtMost(std::chrono::milliseconds(0));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("set aside until it changes: reading it "
                                                               "took more than 500 ms")));
        rusage self {};
        rusage children {};
        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        const auto cpu = [](const rusage &used) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
                + std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec));
        };
        const std::chrono::milliseconds selfBefore = cpu(self);
        const std::chrono::milliseconds childrenBefore = cpu(children);

        Unshown unshown;
        store.eventsWithNotices(utc(1, 6, 0), utc(1, 7, 0), &unshown);
        QVERIFY2(
            unshown.notices.contains(QStringLiteral("The calendar \u201Cb-damaged.ics\u201D is still being read; its "
                                                    "events are shown once it is.")),
            qPrintable(unshown.notices.join(u'\n')));
        QVERIFY(unshown.stillReading >= 1); // the good calendar may be read already
        QCOMPARE(unshown.stillReadingNotices, unshown.notices); // nothing failed yet
        QCOMPARE(unshown.setAside, 0);
        QVERIFY(readings.tryAcquire(2, 600'000)); // only against a hang

        ::getrusage(RUSAGE_SELF, &self);
        ::getrusage(RUSAGE_CHILDREN, &children);
        qInfo("this process: %lld ms of processor time, its readers: %lld ms",
              static_cast<long long>((cpu(self) - selfBefore).count()),
              static_cast<long long>((cpu(children) - childrenBefore).count()));
        QVERIFY(cpu(self) - selfBefore < bound / 2);
        QVERIFY(cpu(children) - childrenBefore >= bound);
        QVERIFY(cpu(children) - childrenBefore < 10 * bound);

        const QList<Event> events = store.eventsWithNotices(utc(1, 6, 0), utc(1, 7, 0), &unshown);
        QCOMPARE(events.size(), 1);
        QCOMPARE(store.setAsideFiles(), QStringList {damaged});
        QCOMPARE(unshown.stillReading, 0);
        QCOMPARE(unshown.setAside, 1);
        QVERIFY(unshown.stillReadingNotices.isEmpty());
        QCOMPARE(
            unshown.notices,
            QStringList {QStringLiteral("The calendar \u201Cb-damaged.ics\u201D is not shown: reading it took more "
                                        "than 500 ms of processor time. It is read again once it changes.")});
    }

    // The bound counts the parsing thread's own processor time: a valid
    // calendar read at the lowest priority on one processor beside a busy
    // loop there (so it waits far longer than the bound, though it works far
    // less) is kept.
    void aStarvedParseKeepsAValidCalendar()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("work.ics"));
        const QByteArray text = manyMeetings(2'000);
        QVERIFY(text.size() > 512 * 1024);
        QVERIFY(writeFile(path, text));
        IcsCalendarStore store([&] { return QStringList {path}; }, [] { return QStringList(); },
                               std::chrono::milliseconds(400));
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        std::atomic<bool> busy {true};
        std::thread loop([&] {
            ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
            volatile quint64 spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
        QList<Event> found;
        Unshown unshown;
        qint64 wallMs = 0;
        rusage used {};
        std::thread reader([&] {
            ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
            ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10); // this thread only
            QElapsedTimer wall;
            wall.start();
            found = store.eventsWithNotices(utc(1, 6, 0), utc(1, 7, 0), &unshown);
            wallMs = wall.elapsed();
            ::getrusage(RUSAGE_THREAD, &used);
        });
        reader.join();
        busy = false;
        loop.join();
        qInfo("the starved read took %lld ms, %lld ms of it on the processor", static_cast<long long>(wallMs),
              static_cast<long long>(used.ru_utime.tv_sec * 1000 + used.ru_utime.tv_usec / 1000));
        QVERIFY(store.setAsideFiles().isEmpty());
        QVERIFY(unshown.notices.isEmpty());
        QCOMPARE(found.size(), 3); // every 730th meeting falls on 6 January 2025
    }

    // A series with a count that began long before the window lists what
    // the rule gives there (as dateutil does); one whose steps cannot be
    // skipped is cut at the step bound and said to be.
    void countedSeriesFromLongAgo_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QList<QDateTime>>("expected");
        QTest::addColumn<bool>("cut");
        QTest::newRow("hourly from 2000, still running")
            << QByteArray("FREQ=HOURLY;COUNT=250000") << QList<QDateTime> {utc(1, 6, 10), utc(1, 6, 11)} << false;
        // 2000-01-01 plus 219,298 hours is 2025-01-06 10:00, the last.
        QTest::newRow("hourly from 2000, ending in the window")
            << QByteArray("FREQ=HOURLY;COUNT=219299") << QList<QDateTime> {utc(1, 6, 10)} << false;
        QTest::newRow("hourly from 2000, ended before")
            << QByteArray("FREQ=HOURLY;COUNT=219000") << QList<QDateTime> {} << false;
        QTest::newRow("every 30 minutes from 2000")
            << QByteArray("FREQ=MINUTELY;INTERVAL=30;COUNT=500000")
            << QList<QDateTime> {utc(1, 6, 10), utc(1, 6, 10, 30), utc(1, 6, 11)} << false;
        // With BY parts the rule moves on by whole days (weeks, when it
        // picks weekdays), and the count drops by what those held.
        QTest::newRow("by minute from 2000, still running") << QByteArray("FREQ=HOURLY;BYMINUTE=0;COUNT=250000")
                                                            << QList<QDateTime> {utc(1, 6, 10), utc(1, 6, 11)} << false;
        // Two a hour for 219,299 hours: the last at 10:30.
        QTest::newRow("by minute from 2000, ending in the window")
            << QByteArray("FREQ=HOURLY;BYMINUTE=0,30;COUNT=438598")
            << QList<QDateTime> {utc(1, 6, 10), utc(1, 6, 10, 30)} << false;
        // 6 January 2025 is a Monday; from 2000 (a Saturday, which the rule
        // does not pick), its 10:30 is the 250,603rd quarter hour of a
        // Monday or Wednesday (as dateutil counts).
        QTest::newRow("every quarter hour of two weekdays, ending in the window")
            << QByteArray("FREQ=MINUTELY;INTERVAL=15;BYDAY=MO,WE;COUNT=250603")
            << QList<QDateTime> {utc(1, 6, 10), utc(1, 6, 10, 15), utc(1, 6, 10, 30)} << false;
        // Months repeat on no span of days: run from the start, the steps
        // run out long before 2025.
        QTest::newRow("by month, every minute")
            << QByteArray("FREQ=MINUTELY;BYMONTH=1;COUNT=2000000") << QList<QDateTime> {} << true;
    }

    void countedSeriesFromLongAgo()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QList<QDateTime>, expected);
        QFETCH(bool, cut);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hourly.ics"));
        QVERIFY(writeFile(path,
                          calendar("BEGIN:VEVENT\nUID:h\nSUMMARY:Status\nDTSTART:20000101T000000Z\n"
                                   "DTEND:20000101T001500Z\nRRULE:"
                                   + rule + "\nEND:VEVENT\n")));
        IcsCalendarStore store([&] { return QStringList {path}; }, [] { return QStringList(); });
        Unshown unshown;
        const QList<Event> events = store.eventsWithNotices(utc(1, 6, 10), utc(1, 6, 11, 30), &unshown);
        QCOMPARE(starts(events), expected);
        QCOMPARE(unshown.notices.size(), cut ? 1 : 0);
        if (cut)
            QCOMPARE(
                unshown.notices.first(),
                expected.isEmpty()
                    ? QStringLiteral("\u201CStatus\u201D in \u201Chourly.ics\u201D repeats too often to list; none "
                                     "of its times here are shown.")
                    : QStringLiteral("\u201CStatus\u201D in \u201Chourly.ics\u201D repeats too often to list every "
                                     "time; some of its times are not shown."));
    }

    // A half-hourly series with a count, from 2000, asked for a month of
    // 2025: every one of its 1,488 times there is listed (as dateutil
    // lists them), and nothing is said to be left out.
    void aCountedSeriesWithByPartsIsListedFarFromItsStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("halfhourly.ics"));
        QVERIFY(writeFile(path,
                          calendar("BEGIN:VEVENT\nUID:h\nSUMMARY:Status\nDTSTART:20000101T000000Z\n"
                                   "DTEND:20000101T001500Z\nRRULE:FREQ=HOURLY;BYMINUTE=0,30;COUNT=3000000\n"
                                   "END:VEVENT\n")));
        IcsCalendarStore store([&] { return QStringList {path}; }, [] { return QStringList(); });
        Unshown unshown;
        const QList<Event> events = store.eventsWithNotices(utc(3, 1, 0), utc(4, 1, 0), &unshown);
        QCOMPARE(events.size(), 1'488);
        QCOMPARE(events.first().start, utc(3, 1, 0));
        QCOMPARE(events.last().start, utc(3, 31, 23, 30));
        QVERIFY2(unshown.notices.isEmpty(), qPrintable(unshown.notices.join(u'\n')));
    }

    // Rules that repeat every minute or second without an end expand only
    // near the window asked, and never past the bound.
    void runawayRulesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QDateTime>("to"); // from 1 April 10:00
        QTest::addColumn<int>("expected"); // -1: as many as the bound allows
        QTest::addColumn<QDateTime>("first");
        QTest::newRow("minutely") << QByteArray("FREQ=MINUTELY") << utc(4, 1, 11) << 60 << utc(4, 1, 10);
        // The occurrence of 09:59:31 still runs at 10:00.
        QTest::newRow("secondly") << QByteArray("FREQ=SECONDLY") << utc(4, 1, 11) << 3'629
                                  << utc(4, 1, 9, 59).addSecs(31);
        QTest::newRow("secondly, a day long")
            << QByteArray("FREQ=SECONDLY") << utc(4, 2, 10) << -1 << utc(4, 1, 9, 59).addSecs(31);
    }

    void runawayRulesAreBounded()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QDateTime, to);
        QFETCH(int, expected);
        QFETCH(QDateTime, first);
        const QByteArray body = "BEGIN:VEVENT\nUID:busy\nSUMMARY:Busy\nDTSTART:20250101T000000Z\n"
                                "DTEND:20250101T000030Z\nRRULE:"
            + rule + "\nEND:VEVENT\n";
        const QList<Event> events = read(body, utc(4, 1, 10), to);
        if (expected >= 0)
            QCOMPARE(events.size(), expected);
        else
            QVERIFY(!events.isEmpty() && events.size() <= 10'000);
        QCOMPARE(events.first().start, first);
    }
};

QTEST_GUILESS_MAIN(TestIcsCalendar)
#include "tst_icscalendar.moc"
