// The iCalendar reader over small files of the kinds other programs write:
// zoned, floating and all-day series with moved, declined, cancelled and
// excluded occurrences, zones named without a VTIMEZONE (Windows names and
// vendor prefixes), a zone-less end beside a zoned start, and rules that
// repeat every minute or second. CTest runs it under two local zones.

#include "platform/calendar/CalendarStore.h"

#include <QTest>
#include <QTimeZone>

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

QByteArray calendar(const QByteArray &body)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Parleyhound tests//EN\n" + body + "END:VCALENDAR\n";
    text.replace("\n", "\r\n");
    return text;
}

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

QList<Event> read(const QByteArray &body, const QDateTime &from, const QDateTime &to)
{
    return IcsCalendarStore::parse(calendar(body), from, to, {"Ana@Seller.example"});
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

    // Rules that repeat every minute or second without an end expand only
    // near the window asked, and never past the bound.
    void runawayRulesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("expected"); // -1: as many as the bound allows
        QTest::addColumn<QDateTime>("first");
        QTest::newRow("minutely") << QByteArray("FREQ=MINUTELY") << 60 << utc(4, 1, 10);
        // The occurrence of 09:59:31 still runs at 10:00.
        QTest::newRow("secondly") << QByteArray("FREQ=SECONDLY") << -1 << utc(4, 1, 9, 59).addSecs(31);
    }

    void runawayRulesAreBounded()
    {
        QFETCH(QByteArray, rule);
        QFETCH(int, expected);
        QFETCH(QDateTime, first);
        const QByteArray body = "BEGIN:VEVENT\nUID:busy\nSUMMARY:Busy\nDTSTART:20250101T000000Z\n"
                                "DTEND:20250101T000030Z\nRRULE:"
            + rule + "\nEND:VEVENT\n";
        const QList<Event> events = read(body, utc(4, 1, 10), utc(4, 1, 11));
        if (expected >= 0)
            QCOMPARE(events.size(), expected);
        else
            QVERIFY(!events.isEmpty() && events.size() <= 1'000);
        QCOMPARE(events.first().start, first);
    }
};

QTEST_GUILESS_MAIN(TestIcsCalendar)
#include "tst_icscalendar.moc"
