// The platform calendar over small iCalendar fixtures (time zones, all-day,
// declined and cancelled events, a daily series with an exception).

#include "core/Clock.h"
#include "meetings/OrvoCalendarService.h"

#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace ph::meetings;
using ph::platform::calendar::IcsCalendarStore;

namespace {

QDateTime utc(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute, second), Qt::UTC);
}

std::shared_ptr<IcsCalendarStore> fixtureStore()
{
    const QString folder = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/calendar");
    return std::make_shared<IcsCalendarStore>(
        [folder] {
            return QStringList {folder, "/nonexistent/calendar.ics"};
        },
        [] { return QStringList {"Ana@Seller.example"}; });
}

QStringList titles(const QList<OrvoCalendarService::Event> &events)
{
    QStringList list;
    for (const auto &event : events)
        list.append(event.title.value_or("<none>"));
    return list;
}

} // namespace

class TestCalendar : public QObject
{
    Q_OBJECT

    std::unique_ptr<ph::ManualClock> m_clock;
    std::unique_ptr<OrvoCalendarService> m_calendar;

private slots:
    void init()
    {
        m_clock = std::make_unique<ph::ManualClock>(utc(6, 9, 0));
        m_calendar = std::make_unique<OrvoCalendarService>(fixtureStore(), m_clock.get());
    }

    void eventsKeepTheirTimeZonesAndLeaveOutAllDayDeclinedAndCancelled()
    {
        QVERIFY(m_calendar->requestAccess());
        const auto day = m_calendar->events(utc(6, 0, 0), utc(7, 0, 0));
        QCOMPARE(titles(day), QStringList({"Already running", "Pipeline review", "Standup with the New York office"}));
        QCOMPARE(day.at(1).start, utc(6, 9, 30)); // 10:30 in Berlin
        QCOMPARE(day.at(2).start, utc(6, 14, 0)); // 09:00 in New York
        // The series skips its exception and goes on the day after.
        QVERIFY(m_calendar->events(utc(7, 0, 0), utc(8, 0, 0)).isEmpty());
        QCOMPARE(m_calendar->events(utc(8, 0, 0), utc(9, 0, 0)).first().start, utc(8, 14, 0));
    }

    void upcomingAndRecentMeetings()
    {
        // Cancelled by its title only: still upcoming; started a minute
        // ago, declined and all-day: not.
        QCOMPARE(titles(m_calendar->upcomingEvents(2h)),
                 QStringList({"Cancelled: Sync with Globex", "Pipeline review"}));
        m_clock->setNow(utc(6, 10, 0));
        QCOMPARE(titles(m_calendar->recentEvents(1h)),
                 QStringList({"Pipeline review", "Cancelled: Sync with Globex", "Already running"}));
    }

    void nearestEvent_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nearest midpoint wins") << utc(6, 9, 40) << "Pipeline review";
        // Equal distance to two midpoints: the one listed first wins.
        QTest::newRow("tie") << utc(6, 9, 33, 30) << "Pipeline review";
        // The all-day event is never nearest; a cancelled one still is.
        QTest::newRow("all-day and cancelled") << utc(6, 12, 0) << "Dropped demo";
    }

    void nearestEvent()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        const auto event = m_calendar->nearestEvent(date, 15min);
        QCOMPARE(event ? event->title.value_or("") : QStringLiteral("<none>"), expected);
    }

    void anEventAsTheMeetingRecord()
    {
        const auto event = m_calendar->nearestEvent(utc(6, 9, 40), 15min);
        QVERIFY(event);
        const nlohmann::json meeting = OrvoCalendarService::predictedMeeting(*event);
        QVERIFY(meeting.at("event_id") == "pipeline-review");
        QVERIFY(meeting.at("start_time") == "2025-01-06T09:30:00Z");
        QVERIFY(meeting.at("end_time") == "2025-01-06T10:00:00Z");
        QVERIFY(meeting.at("source") == "eventkit");
        QVERIFY(meeting.at("location") == "Room 1");
        // The bare "mailto:" attendee is left out; the room is never the user.
        QVERIFY(meeting.at("attendee_count") == 3);
        QVERIFY(meeting.at("attendees").at(0).at("email") == "ana@seller.example");
        QVERIFY(meeting.at("attendees").at(0).at("self") == true);
        QVERIFY(meeting.at("attendees").at(2).at("self") == false);
        QVERIFY(meeting.at("organizer").at("self") == true);
        QCOMPARE(OrvoCalendarService::attendeeEmails(*event).size(), 3);
    }

    // The signed-in account's address counts as the user's: the meeting the
    // account declined is left out, and it comes back once signed out.
    void theSignedInAccountIsOneOfTheUsersAddresses()
    {
        const QString folder = qEnvironmentVariable("PH_TEST_DATA") + QStringLiteral("/calendar");
        OrvoCalendarService calendar(
            std::make_shared<IcsCalendarStore>([folder] { return QStringList {folder}; },
                                               [] { return OrvoCalendarService::ownEmails(); }),
            m_clock.get());
        OrvoCalendarService::setAccountEmail(QStringLiteral(" ana@seller.example "));
        QVERIFY(!titles(calendar.events(utc(6, 0, 0), utc(7, 0, 0))).contains("Declined call"));
        OrvoCalendarService::setAccountEmail(QString());
        QVERIFY(titles(calendar.events(utc(6, 0, 0), utc(7, 0, 0))).contains("Declined call"));
    }

    void withoutReadableCalendarsNothingIsFound()
    {
        OrvoCalendarService calendar(std::make_shared<IcsCalendarStore>([] { return QStringList {"/nonexistent"}; },
                                                                        [] { return QStringList(); }),
                                     m_clock.get());
        QVERIFY(!calendar.requestAccess());
        QVERIFY(calendar.events(utc(6, 0, 0), utc(7, 0, 0)).isEmpty());
        QVERIFY(!calendar.nearestEvent(utc(6, 9, 40), 15min));
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_calendar.moc"
