/*
 * Runs the backend service classes against the scripted server held by SessionFixture and checks
 * what their callbacks receive. A network test signs in, queues a reply where the server's own
 * will not do, starts the call and waits until the callback has filled an optional; the result and
 * the recorded request are read after that. Failure cases are table-driven: prepareFailures_data
 * supplies the rows and prepareFailures runs once per row.
 */
#include "core/SessionFixture.h"
#include "records/BackendServices.h"

using namespace ph;
using namespace ph::records;
using ph::devserver::Reply;
using ph::test::SessionFixture;
using ph::test::waitUntil;

namespace {

// Sets the id and leaves the rest at its defaults, which is why prepareSendsTheRequestRecord
// expects empty start and end times.
CalendarEvent eventNamed(const char *id)
{
    CalendarEvent event;
    event.event_id = QString::fromLatin1(id);
    return event;
}

struct Brief
{
    QString title;
};
// Found by argument-dependent lookup, so it has to stay in Brief's namespace. A missing or
// non-text title makes the conversion fail, which briefDecodingFailure depends on.
void from_json(const Json &j, Brief &b)
{
    b.title = j.at("title").get<QString>();
}

} // namespace

class TestBackendServices : public QObject
{
    Q_OBJECT

private slots:
    // The kind travels as int, and prepareFailures casts the received one to match. QTest stores a
    // bare literal as QString, which suits the sentence column; bodies have to be spelled out as
    // QByteArray.
    void prepareFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        const int invalid = int(CallPrepError::Kind::InvalidEvent);
        const QString rejected = QStringLiteral("Couldn't start prep - the meeting payload was rejected.");
        QTest::newRow("error text") << 400 << QByteArray(R"({"error":"bad event"})") << invalid << "bad event";
        QTest::newRow("message text") << 400 << QByteArray(R"({"message":"no time"})") << invalid << "no time";
        QTest::newRow("detail only") << 400 << QByteArray(R"({"detail":"x"})") << invalid << rejected;
        // A list under a field name gives the general sentence, while the plain string in the next
        // row is shown as it came.
        QTest::newRow("errors list") << 400 << QByteArray(R"({"errors":{"start":["required"]}})") << invalid
                                     << rejected;
        QTest::newRow("errors string") << 400 << QByteArray(R"({"errors":{"start":"required"}})") << invalid
                                       << "required";
        // The status decides the kind, so a 400 whose body cannot be parsed is still InvalidEvent.
        QTest::newRow("not json") << 400 << QByteArray("<html>") << invalid << rejected;
        QTest::newRow("429") << 429 << QByteArray("{}") << int(CallPrepError::Kind::RateLimited)
                             << "Too many preparation requests; try again shortly.";
        QTest::newRow("500") << 500 << QByteArray("{}") << int(CallPrepError::Kind::Unexpected)
                             << "Our servers are having trouble. Please try again in a moment.";
        // A missing meeting is the REST client's sentence, as every other status.
        QTest::newRow("404") << 404 << QByteArray(R"({"error":"gone"})") << int(CallPrepError::Kind::Unexpected)
                             << "We couldn't find what you're looking for.";
    }

    // The cases no reply makes, with the sentences they show.
    void prepErrorSentences()
    {
        QCOMPARE(CallPrepError::notFound().kind(), CallPrepError::Kind::NotFound);
        QCOMPARE(CallPrepError::notFound().description(), QStringLiteral("No Call linked to this meeting yet."));
        // An empty text is passed through here, not replaced by the general sentence of the
        // rejected rows.
        QCOMPARE(CallPrepError::invalidEvent(QString()).description(), QString());
        QCOMPARE(CallPrepError::unexpected(APIError::networkError({})).description(),
                 QStringLiteral("Couldn't reach the server. Check your internet connection and try again."));
    }

    void prepareFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        SessionFixture f;
        f.signIn();
        // Queued before the call starts, so the reply is waiting when the request arrives.
        f.server.enqueue("POST", QStringLiteral("/api/calls/prepare-from-meeting/"), Reply::json(status, body));
        std::optional<CallPrepResult<Json>> result;
        // The service is a temporary that is gone at the end of this statement, before the wait
        // below, so a call must not need its service to stay alive.
        CallPrepService(f.client())
            .prepareFromMeeting(eventNamed("ev1"), true, nullptr, [&](const CallPrepResult<Json> &r) { result = r; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        // The star opens the optional; the test is then on the result itself, which is false when
        // it holds an error.
        QVERIFY(!*result);
        QCOMPARE(int(result->error().kind()), kind);
        QCOMPARE(result->error().description(), sentence);
    }

    void prepareSendsTheRequestRecord()
    {
        SessionFixture f;
        f.signIn();
        // No reply is queued, so the server's own answer supplies call_id 1. The body is compared
        // byte for byte: keys sorted, no spaces, empty times written out and unset optional
        // members left out.
        std::optional<CallPrepResult<Json>> result;
        CallPrepService(f.client())
            .prepareFromMeeting(eventNamed("ev1"), false, nullptr, [&](const CallPrepResult<Json> &r) { result = r; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(*result);
        QCOMPARE(result->value()["call_id"].get<int>(), 1);
        QCOMPARE(f.server.requests().last().body,
                 QByteArray(
                     R"({"force_reprepare":false,"meeting_event":{"end_time":"","event_id":"ev1","start_time":""}})"));
    }

    void briefDecodingFailure()
    {
        SessionFixture f;
        f.signIn();
        // The status is 200, so the failure arises in decoding: a number where Brief wants text.
        // It must surface as Unexpected with the decoding sentence.
        f.server.enqueue("GET", QStringLiteral("/api/calls/7/brief/"), Reply::json(200, R"({"title":5})"));
        std::optional<CallPrepResult<Brief>> result;
        CallPrepService(f.client()).fetchBrief<Brief>(7, nullptr, [&](const CallPrepResult<Brief> &r) { result = r; });
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error().kind(), CallPrepError::Kind::Unexpected);
        QCOMPARE(result->error().description(), APIError::decodingError({}).description());
    }

    void callsAndOnboarding()
    {
        QCOMPARE(CallService::fetchingLine(1, 20, std::nullopt),
                 QStringLiteral("Fetching calls: limit=20, page=1, search=nil"));
        SessionFixture f;
        f.signIn();
        // Every shape of the list counts its calls, those that decode and
        // those dropped.
        for (const QByteArray &body :
             {QByteArray(R"({"data":[{"id":1},{},{}]})"), QByteArray(R"([{"id":1},{"id":2},{}])"),
              QByteArray(R"({"results":[{"id":1},{},{"id":3}]})")}) {
            f.server.enqueue("GET", QStringLiteral("/api/calls/"), Reply::json(200, body));
            std::optional<APIResult<PaginatedCallResponse>> calls;
            CallService(f.client())
                .fetchCalls(1, 20, std::nullopt, nullptr,
                            [&](const APIResult<PaginatedCallResponse> &r) { calls = r; });
            QVERIFY(waitUntil([&] { return calls.has_value(); }));
            QVERIFY(*calls);
            // The third body decodes ids 1 and 3 and drops one element, so 2 + 1 gives 3. The
            // limit is quoted as requested and does not affect the count.
            QCOMPARE(CallService::gotLine(calls->value(), 20), QStringLiteral("Got 3 calls (requested limit=20)"));
        }

        std::optional<APIResult<Json>> status;
        OnboardingService(f.client()).setStatus(QStringLiteral("step_two"), nullptr, [&](const APIResult<Json> &r) {
            status = r;
        });
        QVERIFY(waitUntil([&] { return status.has_value(); }));
        QCOMPARE(status->value()["status"].get<std::string>(), "step_two");
        // The list fetches above went to the same server, hence last().
        QCOMPARE(f.server.requests().last().method, QByteArray("PATCH"));
    }
};

// Provides a QCoreApplication, enough for the event loop that network replies need, without a GUI.
// The moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestBackendServices)
#include "tst_backendservices.moc"
