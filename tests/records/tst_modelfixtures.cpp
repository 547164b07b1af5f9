// The development backend answers every call and meeting-preparation
// endpoint with a reply that decodes into its record.

#include "devserver/DevServer.h"
#include "devserver/HttpExchange.h"
#include "devserver/ModelFixtures.h"
#include "records/CalendarEvent.h"
#include "records/CallBrief.h"
#include "records/CallList.h"
#include "records/CallSummary.h"
#include "records/MeetingPrediction.h"
#include "records/PrepareFromMeeting.h"
#include "records/QuickQuestion.h"
#include "records/TranscriptionService.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ph::records;
using ph::devserver::DevServer;

namespace {

using Answer = ph::test::HttpAnswer;

// A GET goes out without a body and other methods carry an empty JSON object. The path has no
// leading slash, so it resolves relative to the base URL, and a query string written into it is
// parsed as part of the URL.
Answer send(QNetworkAccessManager &network, const QUrl &base, const QByteArray &method, const QString &path)
{
    return ph::test::exchange(network, method, base.resolved(QUrl(path)), method == "GET" ? QByteArray() : "{}");
}

using Check = std::function<void(const QByteArray &)>;

// Builds a check that first decodes the body as T and then hands the record to inspect. The result
// type does not mention T, so rows about different records fit in one test data column. With no
// inspect given, decoding is the whole check.
template<Decodable T> Check decodesAs(std::function<void(const T &)> inspect = {})
{
    // The check runs long after this function has returned, from the test data table, so it holds
    // its own copy of inspect.
    return [inspect](const QByteArray &body) {
        const auto record = decode<T>(QByteArrayView(body));
        // The macro may evaluate its message even when the condition holds, so the conditional
        // keeps error() from being called on a result that has a record.
        QVERIFY2(record, qPrintable(record ? QString() : record.error()));
        // Calling a std::function that has no target is an error, and the default argument is such
        // a function.
        if (inspect)
            inspect(*record);
    };
}

} // namespace

// Registers the function type for use as a test data column. The macro specialises a Qt template,
// so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Check)

class TestModelFixtures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the test functions, and skips them if it fails.
    void initTestCase()
    {
        // The fixtures are in place before the server listens, so the first request already finds
        // them.
        ph::devserver::serveModelFixtures(m_server);
        // The base URL and port that the tests read come from this listening server.
        QVERIFY(m_server.listen());
    }

    // Qt Test pairs this with everyEndpointDecodes by name and runs that function once for each
    // row: a method, a path relative to the server, and the check for the reply's body.
    void everyEndpointDecodes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Check>("check");
        QTest::newRow("upcoming events") << QByteArray("GET")
                                         << "api/askai/all-upcoming-events/?date=2026-12-14&timezone=Europe/Berlin"
                                         << decodesAs<UpcomingEventsResponse>([](const UpcomingEventsResponse &r) {
                                                QCOMPARE(r.google_meetings.size() + r.outlook_meetings.size(), 3);
                                                QCOMPARE(r.droppedEventCount, 0);
                                                const auto start
                                                    = CalendarEvent::parseDate(r.google_meetings.at(0).start_time);
                                                // The day in the query must come back as the day of
                                                // the meeting. A listing with a fixed date of its
                                                // own would fail here.
                                                QCOMPARE(start->date(), QDate(2026, 12, 14));
                                                QCOMPARE(r.outlook_meetings.at(0).conferenceProvider(),
                                                         ConferenceProvider::Teams);
                                            });
        QTest::newRow("prediction") << QByteArray("POST") << "api/askai/current-meeting-predict/"
                                    << decodesAs<PredictMeetingResponse>([](const PredictMeetingResponse &r) {
                                           QCOMPARE(r.predictedMeeting->id(), QStringLiteral("dev-google-1"));
                                       });
        QTest::newRow("calls page") << QByteArray("GET") << "api/calls/?limit=20"
                                    << decodesAs<PaginatedCallResponse>([](const PaginatedCallResponse &r) {
                                           QCOMPARE(r.calls.size(), 3);
                                           QCOMPARE(r.droppedCount, 0);
                                       });
        // The first page holds all three calls, well under its limit of 20. The page after it is
        // still a reply that decodes, with an empty list, and not an error.
        QTest::newRow("calls page 2") << QByteArray("GET") << "api/calls/?limit=20&page=2"
                                      << decodesAs<PaginatedCallResponse>(
                                             [](const PaginatedCallResponse &r) { QVERIFY(r.calls.isEmpty()); });
        // The id comes from the path: 77 is asked for and 77 must come back, so a reply with one
        // fixed id would not do.
        QTest::newRow("one call") << QByteArray("GET") << "api/calls/77/"
                                  << decodesAs<CallListItem>([](const CallListItem &r) { QCOMPARE(r.id, 77); });
        QTest::newRow("brief") << QByteArray("GET") << "api/calls/101/brief/" << decodesAs<CallBriefResponse>();
        QTest::newRow("transcripts") << QByteArray("GET") << "api/calls/101/transcripts/?page=1&page_size=50"
                                     << decodesAs<CallTranscriptResponse>([](const CallTranscriptResponse &r) {
                                            QCOMPARE(r.data.size(), 4);
                                            // Four entries against a page size of 50 make a short
                                            // page, and the record must say from this that no
                                            // further page is to be fetched.
                                            QVERIFY(!r.mayHaveMorePages());
                                        });
        QTest::newRow("guidance") << QByteArray("GET") << "api/calls/101/guidance/?guidance_after_transcript_id=0"
                                  << decodesAs<CallGuidanceResponse>(
                                         [](const CallGuidanceResponse &r) { QCOMPARE(r.data.size(), 2); });
        QTest::newRow("insights") << QByteArray("GET") << "api/askai/101/"
                                  << decodesAs<CallInsightsResponse>(
                                         [](const CallInsightsResponse &r) { QCOMPARE(r.responses.size(), 3); });
        // The session id contains a space, sent as %20, so the route has to accept an encoded path
        // segment.
        QTest::newRow("session summary") << QByteArray("GET") << "api/coach/sessions/dev%20session/summary/"
                                         << decodesAs<CallSummary>(
                                                [](const CallSummary &r) { QVERIFY(r.hasContent()); });
        QTest::newRow("live summary") << QByteArray("GET") << "api/coach/calls/101/live-summary/"
                                      << decodesAs<CallSummary>();
        QTest::newRow("quick question") << QByteArray("POST") << "api/askai/quick/" << decodesAs<AskAIQuickResponse>();
        QTest::newRow("transcription session")
            << QByteArray("POST") << "api/integration/gladia/websocket/"
            << decodesAs<GladiaSessionResponse>([this](const GladiaSessionResponse &r) {
                   // The session's address must point back at this same server. QUrl::port() gives
                   // -1 when an address names no port, so leaving it out fails the comparison too.
                   const QUrl url(r.url);
                   QCOMPARE(url.scheme(), QStringLiteral("ws"));
                   QCOMPARE(url.port(), int(m_server.port()));
               });
    }

    // The status is compared before the body, so an error reply is reported by its status and not
    // as a decoding failure. A failing check returns from the check alone, which is why it is the
    // last statement.
    void everyEndpointDecodes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Check, check);
        const Answer answer = send(m_network, m_server.baseUrl(), method, path);
        QCOMPARE(answer.status, 200);
        check(answer.body);
    }

    // Each listed meeting has a call of its own, and that call's brief is of
    // the meeting: its title and its times on the day it was listed, never
    // the fixture's day.
    void aListedMeetingsBriefIsOnItsDay()
    {
        // Kept across all three days, so a call id that came back on a second day is caught as
        // well as one repeated within a listing.
        QSet<qint64> calls;
        // Two days follow the clock and one is fixed far from them, at a month's end, so times
        // tied to one particular date cannot pass.
        for (const QDate &day : {QDate::currentDate(), QDate::currentDate().addDays(1), QDate(2031, 2, 28)}) {
            const Answer listed = send(
                m_network, m_server.baseUrl(), "GET",
                QStringLiteral("api/askai/all-upcoming-events/?date=%1&timezone=UTC").arg(day.toString(Qt::ISODate)));
            QCOMPARE(listed.status, 200);
            const auto events = decode<UpcomingEventsResponse>(QByteArrayView(listed.body));
            QVERIFY(events);
            int briefs = 0;
            for (const CalendarEvent &event : events->google_meetings + events->outlook_meetings) {
                // A meeting without a call has no brief to fetch. The count after the loop makes
                // sure that not all of them were passed over here.
                if (!event.parley_hound_call)
                    continue;
                const qint64 callId = event.parley_hound_call->callId;
                QVERIFY2(!calls.contains(callId), qPrintable(QString::number(callId)));
                calls.insert(callId);
                const Answer answer
                    = send(m_network, m_server.baseUrl(), "GET", QStringLiteral("api/calls/%1/brief/").arg(callId));
                QCOMPARE(answer.status, 200);
                const auto brief = decode<CallBriefResponse>(QByteArrayView(answer.body));
                QVERIFY(brief && brief->meeting);
                QCOMPARE(brief->callId, callId);
                QCOMPARE(brief->meeting->title, event.title);
                const auto start = CalendarEvent::parseDate(brief->meeting->startTime.value_or(QString()));
                QVERIFY(start);
                // QDateTime compares moments, not spellings: 10:00+01:00 equals 09:00Z, so the
                // brief may use another offset than the listing.
                QCOMPARE(*start, *CalendarEvent::parseDate(event.start_time));
                // The listing was asked for in UTC, so the day is compared in UTC. A start at
                // 23:30Z already falls on the next day at +01:00.
                QCOMPARE(start->toUTC().date(), day);
                QCOMPARE(*CalendarEvent::parseDate(brief->meeting->endTime.value_or(QString())),
                         *CalendarEvent::parseDate(event.end_time));
                // The brief is fetched after the listing and must show the same stage, so fetching
                // it may not move the preparation on.
                QCOMPARE(brief->callPreparationStatus, event.parley_hound_call->callPreparationStatus);
                ++briefs;
            }
            // Two meetings a day have a call, which makes six distinct calls over the three days.
            // Without the count, a listing with no calls would pass with nothing compared.
            QCOMPARE(briefs, 2);
        }
    }

    // A meeting's preparation starts when it is asked for and moves a stage
    // on at each later listing of its day, until complete; the meeting's
    // brief says where it stands. A meeting the fixture lists under way moves
    // on the same way. Asking again does not start it over unless forced.
    void aPreparationMovesOnAtEachListing()
    {
        // The stages expected below depend on how often this day has been listed. The server is
        // shared by the whole class, so another test that listed this day first would shift them.
        const QDate day(2031, 3, 3);
        // Calling this is not a mere read: each request moves the day's preparations on, so adding
        // or removing a call changes the stages expected after it. A reply that does not decode
        // gives an empty map.
        const auto list = [&] {
            const Answer listed = send(
                m_network, m_server.baseUrl(), "GET",
                QStringLiteral("api/askai/all-upcoming-events/?date=%1&timezone=UTC").arg(day.toString(Qt::ISODate)));
            const auto events = decode<UpcomingEventsResponse>(QByteArrayView(listed.body));
            QMap<QString, CalendarEvent> byId;
            for (const CalendarEvent &event :
                 events ? events->google_meetings + events->outlook_meetings : QList<CalendarEvent> {})
                byId.insert(event.event_id, event);
            return byId;
        };
        // A meeting without a call gives a null string, which fails a comparison with a stage name
        // instead of dereferencing nothing.
        const auto statusOf = [](const CalendarEvent &event) {
            return event.parley_hound_call ? event.parley_hound_call->callPreparationStatus : QString();
        };
        // Sends the event as the calendar listed it, or as the test altered it. The status is
        // returned beside the reply, and the reply stays empty if the body does not decode, so a
        // refusal can be checked by status alone.
        const auto prepare = [&](const CalendarEvent &event, bool force) {
            const QByteArray body = QByteArray::fromStdString(PrepareFromMeetingRequest {event, force}.toJson().dump());
            const Answer answer = ph::test::exchange(
                m_network, "POST", m_server.baseUrl().resolved(QUrl("api/calls/prepare-from-meeting/")), body);
            std::optional<PrepareFromMeetingResponse> reply;
            if (const auto decoded = decode<PrepareFromMeetingResponse>(QByteArrayView(answer.body)))
                reply = *decoded;
            return std::pair(answer.status, reply);
        };
        // Reads the stage without moving it, unlike list(), so it can be called between listings.
        const auto briefStatus = [&](qint64 callId) {
            const Answer answer
                = send(m_network, m_server.baseUrl(), "GET", QStringLiteral("api/calls/%1/brief/").arg(callId));
            const auto brief = decode<CallBriefResponse>(QByteArrayView(answer.body));
            return brief ? brief->callPreparationStatus : QString();
        };

        // The first listing of the day. It counts for dev-google-2, which has a call already, but
        // not for dev-outlook-1, whose preparation has yet to be asked for.
        auto events = list();
        const CalendarEvent unprepared = events.value(QStringLiteral("dev-outlook-1"));
        QVERIFY(!unprepared.parley_hound_call);
        QCOMPARE(statusOf(events.value(QStringLiteral("dev-google-2"))), QStringLiteral("s1_preparing_context"));

        const auto [status, reply] = prepare(unprepared, false);
        QCOMPARE(status, 200);
        QVERIFY(reply);
        QCOMPARE(reply->callPreparationStatus, QStringLiteral("s1_preparing_context"));
        QVERIFY(reply->created);
        QCOMPARE(reply->calendarEventId, QStringLiteral("dev-outlook-1"));
        // The call made here must stay the meeting's call through the later listings and the
        // forced restart.
        const qint64 callId = reply->callId;
        QCOMPARE(briefStatus(callId), QStringLiteral("s1_preparing_context"));

        // The first listing after the request still shows the first stage. The last stage is
        // repeated to show that a further listing leaves a complete preparation alone.
        const QStringList stages {QStringLiteral("s1_preparing_context"), QStringLiteral("s2_context_available"),
                                  QStringLiteral("s3_preparation_complete"), QStringLiteral("s3_preparation_complete")};
        // Since dev-google-2 was listed once before the loop, it is at index look + 1: s2 when
        // look is 0 and s3 when look is 1. When look is 3, min(4, 3) keeps the index on the last
        // entry.
        for (qsizetype look = 0; look < stages.size(); ++look) {
            events = list();
            const CalendarEvent listed = events.value(QStringLiteral("dev-outlook-1"));
            QVERIFY(listed.parley_hound_call);
            QCOMPARE(listed.parley_hound_call->callId, callId);
            QCOMPARE(statusOf(listed), stages.at(look));
            QCOMPARE(briefStatus(callId), stages.at(look));
            // The fixture's meeting under way is a look ahead.
            QCOMPARE(statusOf(events.value(QStringLiteral("dev-google-2"))),
                     stages.at(std::min(look + 1, stages.size() - 1)));
        }

        // Asked again: where it stands; forced: from the start.
        const CalendarEvent prepared = events.value(QStringLiteral("dev-outlook-1"));
        auto again = prepare(prepared, false);
        QCOMPARE(again.second->callPreparationStatus, QStringLiteral("s3_preparation_complete"));
        QVERIFY(!again.second->created);
        QVERIFY(!again.second->prepTriggered);
        // Forcing restarts the stages but keeps the call, so its id is unchanged.
        again = prepare(prepared, true);
        QCOMPARE(again.second->callPreparationStatus, QStringLiteral("s1_preparing_context"));
        QCOMPARE(again.second->callId, callId);
        QVERIFY(again.second->prepTriggered);
        // As in the loop, the first listing after a start shows the first stage.
        QCOMPARE(statusOf(list().value(QStringLiteral("dev-outlook-1"))), QStringLiteral("s1_preparing_context"));

        // A meeting the calendar does not list, or without a start, is refused.
        CalendarEvent stranger = prepared;
        // The start time stays valid, so the refusal can come from the id alone. The next case is
        // the reverse, a listed id with its start removed.
        stranger.event_id = QStringLiteral("elsewhere");
        QCOMPARE(prepare(stranger, false).first, 400);
        CalendarEvent unscheduled = prepared;
        unscheduled.start_time.clear();
        QCOMPARE(prepare(unscheduled, false).first, 400);
    }

    // The paths fail in different places: an id that is not a number, an unknown resource under a
    // numeric id, and an extra segment after a known resource.
    void unknownCallResourcesAreNotFound()
    {
        QCOMPARE(send(m_network, m_server.baseUrl(), "GET", QStringLiteral("api/calls/abc/")).status, 404);
        QCOMPARE(send(m_network, m_server.baseUrl(), "GET", QStringLiteral("api/calls/7/other/")).status, 404);
        QCOMPARE(send(m_network, m_server.baseUrl(), "GET", QStringLiteral("api/calls/7/brief/x/")).status, 404);
        // The body is compared byte for byte, so it must be the bare empty object without
        // whitespace.
        QCOMPARE(send(m_network, m_server.baseUrl(), "POST", QStringLiteral("api/askai/start-call/")).body,
                 QByteArray("{}"));
    }

private:
    // One server serves all the tests and is not reset between them, so what it remembers of a
    // listed day or a preparation carries over.
    DevServer m_server;
    // Declared after the server and so destroyed before it, which ends the client's connections
    // first.
    QNetworkAccessManager m_network;
};

// Network requests need an event loop but no display, so the core application is enough.
QTEST_GUILESS_MAIN(TestModelFixtures)
#include "tst_modelfixtures.moc"
