/*
 * Checks how calendar replies are decoded, how times, titles, initials and conference providers
 * are derived from them, and how records are written back as JSON. Input comes from a fixture file
 * or from JSON and text built in place, and goes through fromJson, decode or a parse function
 * without a server. Two degrees of strictness run through the cases: a malformed event member
 * falls back on its own, while a call envelope or a preparation reply fails as a whole.
 * Table-driven slots take their rows from the partner ending in _data, and no state passes between
 * slots.
 */
#include "Fixtures.h"
#include "records/CalendarEvent.h"
#include "records/PrepareFromMeeting.h"
#include "records/TimeText.h"

#include <QLocale>
#include <QTimeZone>

using namespace ph::records;
using ph::Json;
using ph::test::fixture;

namespace {

// Takes its argument by value so that the id can be added to the copy; an event without an id
// would be dropped from a list. An event_id passed by the caller is overwritten. Callers may pass
// braced key and value pairs, which Json reads as an object.
CalendarEvent eventWith(Json members)
{
    members["event_id"] = "e";
    return CalendarEvent::fromJson(members);
}

// Moc reads "//" inside raw strings as a comment, so links go in as objects.
QByteArray members(const Json &object)
{
    return ph::json::dump(object);
}

// The day is fixed at 4 March 2025, so a valid row in timeTexts_data must fall on that day once
// converted to UTC.
QDateTime utc(int hour, int minute, int second = 0, int millis = 0)
{
    return QDateTime(QDate(2025, 3, 4), QTime(hour, minute, second, millis), Qt::UTC);
}

} // namespace

class TestCalendarEvents : public QObject
{
    Q_OBJECT

private slots:
    void badEventsAreDroppedAndCounted()
    {
        const auto reply = UpcomingEventsResponse::fromJson(fixture("upcoming_events_mixed.json"));
        QCOMPARE(reply.google_meetings.size(), 2);
        QVERIFY(reply.outlook_meetings.isEmpty());
        // Dropped events are counted apart from the kept ones, so 2 kept and 2 dropped stand
        // beside a total of 2.
        QCOMPARE(reply.droppedEventCount, 2);
        QCOMPARE(reply.total_count, 2);
        QCOMPARE(reply.google_error, QStringLiteral("token expired"));
        // An absent error is nullopt, not an empty text, so one calendar can report a failure
        // while the other reports none.
        QCOMPARE(reply.outlook_error, std::nullopt);

        const CalendarEvent &first = reply.google_meetings.at(0);
        QCOMPARE(first.id(), QStringLiteral("g-1"));
        QCOMPARE(first.displayTitle(), QStringLiteral("Pricing review"));
        QCOMPARE(first.organizerInitials(), QStringLiteral("DL"));
        QCOMPARE(first.attendees->size(), 1); // the attendee whose name is a number is left out
        QCOMPARE(first.attendees->at(0).name, QStringLiteral("Sam Ortiz"));
        QCOMPARE(first.parley_hound_call, (ParleyhoundCallEnvelope {7, QStringLiteral("s2_context_available"), false}));
        // Zone and locale are passed in, so the expected text does not depend on the settings of
        // the machine running the test.
        QCOMPARE(first.startTimeText(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("2:00 PM"));

        // Each malformed member falls back on its own; the event stands.
        const CalendarEvent &third = reply.google_meetings.at(1);
        // Kept events close up: g-3 follows g-1 directly, at index 1.
        QCOMPARE(third.id(), QStringLiteral("g-3"));
        QCOMPARE(third.start_time, QString());
        // A start time that could not be read yields an empty text, so nothing false is displayed.
        QCOMPARE(third.startTimeText(), QString());
        QCOMPARE(third.organizer, std::nullopt);
        QCOMPARE(third.attendees, std::nullopt);
        QCOMPARE(third.parley_hound_call, std::nullopt);
        QCOMPARE(third.organizerInitials(), QStringLiteral("U"));
    }

    void listShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("dropped");
        QTest::addColumn<int>("total");
        // The element without an event_id is dropped, yet the total of 7 stays, since a received
        // number is not checked against the lists.
        QTest::newRow("total kept as received")
            << QByteArray(R"({"google_meetings":[{"event_id":"a"},{"title":"x"}],"total_count":7})") << 1 << 1 << 7;
        // An object where a list belongs counts as an empty list. The event inside it is neither
        // kept nor dropped.
        QTest::newRow("list given as object") << QByteArray(R"({"google_meetings":{"event_id":"a"}})") << 0 << 0 << 0;
        // Elements that are not objects count as dropped. With no total received, the number of
        // kept events takes its place, here 0.
        QTest::newRow("number and text elements") << QByteArray(R"({"google_meetings":[1,"two"]})") << 0 << 2 << 0;
        // A null id is treated like a missing one. The total falls back to the 1 event kept, not
        // the 2 received.
        QTest::newRow("null event id") << QByteArray(R"({"outlook_meetings":[{"event_id":null},{"event_id":"b"}]})")
                                       << 1 << 1 << 1;
        // The text "9" is not converted to a number; the total falls back to the 1 event kept.
        QTest::newRow("total of wrong type")
            << QByteArray(R"({"outlook_meetings":[{"event_id":"b"}],"total_count":"9"})") << 1 << 0 << 1;
        QTest::newRow("empty object") << QByteArray("{}") << 0 << 0 << 0;
    }

    void listShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kept);
        QFETCH(int, dropped);
        QFETCH(int, total);
        const auto reply = decode<UpcomingEventsResponse>(QByteArrayView(body));
        QVERIFY(reply);
        // Rows fill either calendar's list, so the two sizes are added. The casts give both sides
        // the same type, which QCOMPARE requires.
        QCOMPARE(reply->google_meetings.size() + reply->outlook_meetings.size(), qsizetype(kept));
        QCOMPARE(reply->droppedEventCount, qint64(dropped));
        QCOMPARE(reply->total_count, qint64(total));
    }

    void replyMustBeAnObject()
    {
        // Leniency ends at the top level: a reply that is valid JSON but not an object fails and
        // carries an error text. JSON cut off midway fails too.
        const auto list = decode<UpcomingEventsResponse>(QByteArrayView("[]"));
        QVERIFY(!list);
        QVERIFY(!list.error().isEmpty());
        QVERIFY(!decode<UpcomingEventsResponse>(QByteArrayView("{\"google_meetings\":")));
    }

    // Every form of a backend time, and what is not one. The calendar's
    // reader and every other reader of a backend time read them alike.
    void timeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant"); // invalid: no instant
        QTest::newRow("fraction and offset") << "2025-03-04T15:00:00.000+01:00" << utc(14, 0);
        QTest::newRow("offset") << "2025-03-04T15:00:00+01:00" << utc(14, 0);
        QTest::newRow("fraction and compact offset") << "2025-03-04T15:00:00.000+0100" << utc(14, 0);
        QTest::newRow("compact offset") << "2025-03-04T15:00:00+0100" << utc(14, 0);
        QTest::newRow("development backend's outlook form") << "2025-03-04T19:30:00+0000" << utc(19, 30);
        // The offset is subtracted to reach UTC, so a negative one moves the time forward:
        // 09:30:05 plus 5:30 is 15:00:05.
        QTest::newRow("negative compact offset") << "2025-03-04T09:30:05-0530" << utc(15, 0, 5);
        QTest::newRow("hours offset") << "2025-03-04T17:00:00+02" << utc(15, 0);
        // Fraction digits are decimal places: .5 means 500 milliseconds, not 5.
        QTest::newRow("negative hours offset") << "2025-03-04T10:00:00.5-05" << utc(15, 0, 0, 500);
        QTest::newRow("Z") << "2025-03-04T15:00:00Z" << utc(15, 0);
        QTest::newRow("lower-case t and z") << "2025-03-04t15:00:00z" << utc(15, 0);
        // Digits past the milliseconds are cut off, so .123456 becomes 123.
        QTest::newRow("long fraction") << "2025-03-04T15:00:00.123456Z" << utc(15, 0, 0, 123);
        QTest::newRow("negative offset") << "2025-03-04T09:30:05-05:30" << utc(15, 0, 5);
        // Subtracting 10 hours from 01:00 on the 5th gives 15:00 on the 4th; the date has to move
        // with the time.
        QTest::newRow("offset across midnight") << "2025-03-05T01:00:00+10:00" << utc(15, 0);
        QTest::newRow("date alone") << "2025-03-04" << QDateTime();
        // Without a zone the text names no instant, so it is refused rather than read as local
        // time.
        QTest::newRow("no zone") << "2025-03-04T15:00:00" << QDateTime();
        QTest::newRow("space for T") << "2025-03-04 15:00:00Z" << QDateTime();
        QTest::newRow("no seconds") << "2025-03-04T15:00Z" << QDateTime();
        QTest::newRow("empty fraction") << "2025-03-04T15:00:00.Z" << QDateTime();
        // An impossible date is refused, not rolled over into March.
        QTest::newRow("no such day") << "2025-02-30T15:00:00Z" << QDateTime();
        QTest::newRow("trailing text") << "2025-03-04T15:00:00Z tomorrow" << QDateTime();
        // This row and those down to the sign alone fix the offset's form: two hour digits, then
        // optionally two minute digits with or without a colon, with hours below 24 and minutes
        // below 60.
        QTest::newRow("one-digit hours offset") << "2025-03-04T15:00:00+1" << QDateTime();
        QTest::newRow("three-digit offset") << "2025-03-04T15:00:00+010" << QDateTime();
        QTest::newRow("half a colon offset") << "2025-03-04T15:00:00+01:0" << QDateTime();
        QTest::newRow("offset past a day") << "2025-03-04T15:00:00+2400" << QDateTime();
        QTest::newRow("offset minutes past an hour") << "2025-03-04T15:00:00+01:60" << QDateTime();
        QTest::newRow("sign alone") << "2025-03-04T15:00:00+" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }

    void timeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        const auto parsed = parseInternetDateTime(text);
        // Presence is compared first, so a refused text ends up with nothing to dereference and a
        // wrongly accepted one fails here.
        QCOMPARE(parsed.has_value(), instant.isValid());
        if (parsed)
            QCOMPARE(*parsed, instant);
        // Compares the optionals themselves, so both readers must also agree on what they refuse.
        QCOMPARE(CalendarEvent::parseDate(text), parsed);
    }

    void conferenceProvider_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("label");
        const auto none = int(ConferenceProvider::None);
        // An empty link counts as no link, and the location is then shown as the label.
        QTest::newRow("room only") << members({{"meeting_link", ""}, {"location", "Room 4"}}) << none << "Room 4";
        // Spaces alone do not count as a location, so the label falls back to the fixed text.
        QTest::newRow("blank location") << members({{"location", "   "}}) << none << "No meeting link";
        // A location holding a known meeting address identifies the provider even without a
        // meeting_link.
        QTest::newRow("zoom in location")
            << members({{"location", "https://acme.zoom.us/j/123"}}) << int(ConferenceProvider::Zoom) << "Zoom";
        // The two hints disagree here, and the recognised link wins over the source.
        QTest::newRow("link beats source")
            << members({{"meeting_link", "https://meet.google.com/x"}, {"source", "outlook"}})
            << int(ConferenceProvider::GoogleMeet) << "Google Meet";
        // The link matches no known provider, so the source decides.
        QTest::newRow("outlook source") << members({{"meeting_link", "https://chime.aws/1"}, {"source", "outlook"}})
                                        << int(ConferenceProvider::Teams) << "Teams / Outlook";
        // Provider None has several labels: a link that is not recognised still shows that the
        // meeting is online, unlike the room and blank rows above.
        QTest::newRow("unrecognised link")
            << members({{"meeting_link", "https://chime.aws/1"}}) << none << "Online meeting";
        QTest::newRow("unrecognised link and provider")
            << members({{"meeting_link", "https://chime.aws/1"}, {"online_meeting_provider", "chime"}}) << none
            << "Online meeting";
        // The provider name is enough by itself; no link is needed.
        QTest::newRow("teams for business") << members({{"online_meeting_provider", "teamsForBusiness"}})
                                            << int(ConferenceProvider::Teams) << "Teams / Outlook";
        // The name is matched without regard to case and need not be exactly "zoom". It decides
        // here because the link is not recognised.
        QTest::newRow("provider in mixed case")
            << members({{"meeting_link", "https://x.example/1"}, {"online_meeting_provider", "ZoomMeeting"}})
            << int(ConferenceProvider::Zoom) << "Zoom";
        QTest::newRow("calendar's meet name") << members({{"online_meeting_provider", "hangoutsMeet"}})
                                              << int(ConferenceProvider::GoogleMeet) << "Google Meet";
        QTest::newRow("teams link") << members({{"meeting_link", "https://TEAMS.microsoft.com/l/meetup-join/1"}})
                                    << int(ConferenceProvider::Teams) << "Teams / Outlook";
        QTest::newRow("webex link") << members({{"meeting_link", "https://acme.webex.com/meet/j"}})
                                    << int(ConferenceProvider::Webex) << "Webex";
        QTest::newRow("goto short link") << members({{"meeting_link", "https://gotomeet.me/acme"}})
                                         << int(ConferenceProvider::GoTo) << "GoTo Meeting";
    }

    void conferenceProvider()
    {
        // The fetched bytes hide the members() helper within this slot.
        QFETCH(QByteArray, members);
        QFETCH(int, provider);
        QFETCH(QString, label);
        const CalendarEvent event = eventWith(*ph::json::parse(members));
        QCOMPARE(int(event.conferenceProvider()), provider);
        QCOMPARE(event.platformLabel(), label);
    }

    void titlesAndInitials_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("initials");
        QTest::newRow("nothing") << QByteArray("{}") << "Untitled meeting"
                                 << "U";
        // A line break counts as blank too, so this title is treated as missing.
        QTest::newRow("blank title") << QByteArray(R"({"title":"   \n"})") << "Untitled meeting"
                                     << "U";
        QTest::newRow("e-mail only") << QByteArray(R"({"title":"Sync","organizer":{"email":"zed@x.io"}})") << "Sync"
                                     << "Z";
        // A name that is present but empty blocks the fallback to the e-mail address, so the
        // initials are empty, neither "Z" nor "U".
        QTest::newRow("empty name") << QByteArray(R"({"organizer":{"name":"","email":"zed@x.io"}})")
                                    << "Untitled meeting"
                                    << "";
        QTest::newRow("one word") << QByteArray(R"({"organizer":{"name":"cher"}})") << "Untitled meeting"
                                  << "C";
    }

    void titlesAndInitials()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, title);
        QFETCH(QString, initials);
        const CalendarEvent event = eventWith(*ph::json::parse(members));
        QCOMPARE(event.displayTitle(), title);
        QCOMPARE(event.organizerInitials(), initials);
    }

    void attendeesKeepTheirIdentity()
    {
        const Json list = Json::parse(R"([{"name":"Sam"},{"name":"Ana"},{"name":"Sam","email":""}])");
        // The same list is decoded twice to show that an id follows from the attendee's content:
        // equal input gives equal ids across separate events, so an id made up at decoding would
        // fail.
        const auto first = eventWith({{"attendees", list}});
        const auto second = eventWith({{"attendees", list}});
        QCOMPARE(first.attendees->at(0).id(), second.attendees->at(0).id());
        QVERIFY(first.attendees->at(0).id() != first.attendees->at(1).id());
        QCOMPARE(first.attendees->at(2).id(), QString()); // an e-mail, even empty, is the identity
    }

    void encodingLeavesAbsentMembersOut()
    {
        // An empty attendee list is present and must be written as [], unlike an absent one, which
        // is left out. Start and end times are written even when empty.
        CalendarEvent event = eventWith({{"attendees", Json::array()}, {"location", "HQ"}});
        Json json = event.toJson();
        PH_COMPARE_JSON(
            json, Json::parse(R"({"event_id":"e","start_time":"","end_time":"","attendees":[],"location":"HQ"})"));

        // The rule holds inside nested records as well: the organizer's unset e-mail must not
        // appear, not even as null.
        event.organizer = EventOrganizer {QStringLiteral("Dana"), std::nullopt};
        event.parley_hound_call = ParleyhoundCallEnvelope {3, QStringLiteral("failed"), true};
        json = event.toJson();
        PH_COMPARE_JSON(json["organizer"], Json::parse(R"({"name":"Dana"})"));
        QCOMPARE(CalendarEvent::fromJson(json).parley_hound_call, event.parley_hound_call);
    }

    void preparationStatus_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("ready");
        QTest::newRow("preparing") << "s1_preparing_context" << true << true << false;
        QTest::newRow("context") << "s2_context_available" << true << true << false;
        QTest::newRow("complete") << "s3_preparation_complete" << true << false << true;
        // A known status may be neither running nor ready, so one flag cannot be derived by
        // negating the other.
        QTest::newRow("call anyway") << "call_anyway" << true << false << false;
        // Matching is exact: neither case nor surrounding space is forgiven, as this row and the
        // next show.
        QTest::newRow("capitals") << "S3_PREPARATION_COMPLETE" << false << false << false;
        QTest::newRow("leading space") << " s3_preparation_complete" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }

    void preparationStatus()
    {
        QFETCH(QString, text);
        QFETCH(bool, known);
        QFETCH(bool, running);
        QFETCH(bool, ready);
        const auto status = parseCallPreparationStatus(text);
        QCOMPARE(status.has_value(), known);
        if (status)
            QCOMPARE(rawValue(*status), text);
        // Both questions take the optional itself, and an unknown status answers false to each.
        QCOMPARE(isPreparationRunning(status), running);
        QCOMPARE(isPreparationReady(status), ready);
    }

    void envelopeIsStrict_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete") << QByteArray(R"({"call_id":7,"call_preparation_status":"s2_context_available",)"
                                                R"("please_wait_lock":false})")
                                  << true;
        // The status is kept as plain text, so a value that parseCallPreparationStatus would not
        // know does not make the envelope fail.
        QTest::newRow("unknown status") << QByteArray(R"({"call_id":7,"call_preparation_status":"queued",)"
                                                      R"("please_wait_lock":true})")
                                        << true;
        QTest::newRow("no lock") << QByteArray(R"({"call_id":7,"call_preparation_status":"failed"})") << false;
        QTest::newRow("id as text") << QByteArray(R"({"call_id":"7","call_preparation_status":"failed",)"
                                                  R"("please_wait_lock":false})")
                                    << false;
        // No conversion between types takes place: 1 is not accepted for true, just as "7" is not
        // accepted for 7 above.
        QTest::newRow("lock as number") << QByteArray(R"({"call_id":7,"call_preparation_status":"failed",)"
                                                      R"("please_wait_lock":1})")
                                        << false;
    }

    void envelopeIsStrict()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const auto envelope = decode<ParleyhoundCallEnvelope>(QByteArrayView(body));
        QCOMPARE(envelope.ok(), decodes);
        // An envelope that decodes must also survive being written and read again unchanged,
        // including a status text that is not known.
        if (envelope)
            QCOMPARE(ParleyhoundCallEnvelope::fromJson(envelope->toJson()), *envelope);
    }

    void prepareFromMeeting()
    {
        const Json reply = Json::parse(R"({"call_id":12,"call_preparation_status":"s0_new","calendar_provider":"google",
            "calendar_event_id":"g-1","please_wait_lock":false,"created":true,"prep_triggered":true})");
        const auto decoded = decode<PrepareFromMeetingResponse>(reply);
        QVERIFY(decoded);
        // The received text is kept even though status() finds no match for it, so toJson can
        // return the reply unchanged.
        QCOMPARE(decoded->callPreparationStatus, QStringLiteral("s0_new"));
        QCOMPARE(decoded->status(), std::nullopt);
        PH_COMPARE_JSON(decoded->toJson(), reply);

        Json missing = reply;
        // Taking one member away from a reply that decoded a moment ago is enough to make it fail.
        missing.erase("prep_triggered");
        QVERIFY(!decode<PrepareFromMeetingResponse>(missing));

        // The members are filled by position: the event first, then the flag written as
        // force_reprepare.
        const PrepareFromMeetingRequest request {eventWith({{"title", "Intro"}}), false};
        const Json body = request.toJson();
        PH_COMPARE_JSON(body["force_reprepare"], Json(false));
        PH_COMPARE_JSON(body["meeting_event"]["title"], Json("Intro"));
        QCOMPARE(PrepareFromMeetingRequest::fromJson(body).meetingEvent.title, QStringLiteral("Intro"));
    }
};

QTEST_GUILESS_MAIN(TestCalendarEvents)
#include "tst_calendarevents.moc"
