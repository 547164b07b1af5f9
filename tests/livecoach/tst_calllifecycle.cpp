// The backend record of a live-coached call as it goes over the wire to the
// development backend: the five creating requests in order with the typed
// bodies, the context update and transcript lines carrying only what they
// set, and replies that do not decode ending the chain with a decoding error.

#include "core/Clock.h"
#include "core/SessionFixture.h"
#include "livecoach/CallLifecycleService.h"
#include "records/CallCreation.h"

#include <QTest>

using namespace ph;
using namespace ph::records;
using ph::test::SessionFixture;
using ph::test::waitUntil;

namespace {

// What the backend received, read back strictly as the record it should be.
template<typename Record> Record received(const devserver::Request &request)
{
    return Record::fromJson(*json::parse(request.body));
}

// The service's clock puts this into the call body. The transcript test advances the same clock
// and expects this value plus 1.5 s.
const QString kStartedAt = QStringLiteral("2025-01-06T09:00:00.000Z"); // the ManualClock's start

// A signed-in session with a service on a manual clock and a server that answers from replies. The
// route handlers capture this, so a Fixture must stay where it was built; the tests keep it as a
// local variable.
struct Fixture : SessionFixture
{
    // Declared ahead of service, which is given its address: members are built in this order and
    // destroyed in reverse, so the clock outlives its user.
    ManualClock clock;
    livecoach::CallLifecycleService service {&clock};

    // The creating requests' replies by path, served in order.
    QHash<QString, QList<QByteArray>> replies {
        {QStringLiteral("/api/calls/"), {R"({"id":41,"call_preparation_status":"s1_preparing_context"})"}},
        {QStringLiteral("/api/contacts/"), {R"({"id":7})", R"({"id":8})"}},
        {QStringLiteral("/api/calls/41/participants/"), {R"({"id":100})", R"({"id":101})"}},
    };

    Fixture()
    {
        signIn();
        // One handler per path. The loop reads just the keys; the lists are looked up again when a
        // request arrives, so a test may swap a reply between building the fixture and starting a
        // call.
        for (auto it = replies.cbegin(); it != replies.cend(); ++it) {
            server.route("POST", it.key(), [this](const devserver::Request &request) {
                QList<QByteArray> &queue = replies[request.path];
                // A reply is used once: the first contact request gets id 7, the second id 8, and
                // a third would get a 500, so a surplus request shows up as a failure.
                return queue.isEmpty() ? devserver::Reply::empty(500) : devserver::Reply::json(201, queue.takeFirst());
            });
        }
    }

    // Turns the callback interface into a return value. The optional stays empty until the
    // callback has run, which keeps "no answer yet" apart from an answer that is an error. Running
    // out of time gives a network error, so it cannot be mistaken for the decoding error some
    // tests expect.
    APIResult<CallSession> start(std::optional<bool> prepare, const std::optional<QString> &name,
                                 const std::optional<QString> &website, const std::optional<QString> &context)
    {
        std::optional<APIResult<CallSession>> result;
        service.startCall(client(), prepare, name, website, context,
                          [&](const APIResult<CallSession> &session) { result = session; });
        if (!waitUntil([&] { return result.has_value(); }))
            return APIError::networkError(QStringLiteral("no answer"));
        return *result;
    }

    // The same wait for operations without a result value. The caller passes a lambda that takes
    // the completion callback and hands it to the service method under test.
    template<typename Call> APIResult<void> finish(Call call)
    {
        std::optional<APIResult<void>> result;
        call([&](const APIResult<void> &done) { result = done; });
        if (!waitUntil([&] { return result.has_value(); }))
            return APIError::networkError(QStringLiteral("no answer"));
        return *result;
    }
};

} // namespace

// Lets the record be stored in a QVariant, which the test table relies on. The macro has to stand
// at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(ph::records::CreateCallRequest)

class TestCallLifecycle : public QObject
{
    Q_OBJECT

private slots:
    void startCallBuildsTheRecord_data()
    {
        // A QVariant because an invalid one can say that the caller gave no preference, which is a
        // different case from true or false.
        QTest::addColumn<QVariant>("prepare");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("website");
        QTest::addColumn<CreateCallRequest>("expected");

        // The flag is set to false, not left unset, so both rows using this record expect it in
        // the body even when the caller gave no preference.
        CreateCallRequest plain {.callType = "outbound", .startedAt = kStartedAt, .isPreparationRequired = false};
        QTest::newRow("not asked: the texts stay home") << QVariant() << "Dana"
                                                        << "acme.test" << plain;
        QTest::newRow("asked, nothing researchable: demoted") << QVariant(true) << " "
                                                              << "" << plain;
        CreateCallRequest prepared = plain;
        prepared.isPreparationRequired = true;
        prepared.prospectName = QStringLiteral("Dana");
        prepared.accountWebsite = QStringLiteral("acme.test");
        // The tab and the trailing space around the website are gone in the expected record: the
        // service trims it before sending.
        QTest::newRow("asked with a name and a website") << QVariant(true) << "Dana"
                                                         << "\tacme.test " << prepared;
    }

    // Call, prospect contact, user contact, prospect then user participant:
    // one after another, each body exactly its record.
    void startCallBuildsTheRecord()
    {
        QFETCH(QVariant, prepare);
        QFETCH(QString, name);
        QFETCH(QString, website);
        QFETCH(CreateCallRequest, expected);
        Fixture f;
        // Holds just for the demoted row: asked for, yet expected false. ignoreMessage must be set
        // up before the call, and Qt Test fails the row if the warning does not come.
        if (prepare.isValid() && !expected.isPreparationRequired.value_or(false))
            QTest::ignoreMessage(QtWarningMsg,
                                 "startCall: is_preparation_required=true but no researchable field "
                                 "provided — demoting to false to avoid 400");
        const auto session
            = f.start(prepare.isValid() ? std::optional(prepare.toBool()) : std::nullopt, name, website, std::nullopt);
        QVERIFY2(session.ok(), session.ok() ? "" : qPrintable(session.error().description()));
        // The session lists call, user participant, prospect participant. Participants are created
        // prospect first, so the prospect gets 100 and the user 101, and the numeric ids of the
        // replies have become strings.
        QCOMPARE(*session, (CallSession {QStringLiteral("41"), QStringLiteral("101"), QStringLiteral("100")}));

        const auto requests = f.server.requests();
        QCOMPARE(devserver::methodsAndPaths(requests),
                 QStringList({"POST /api/calls/", "POST /api/contacts/", "POST /api/contacts/",
                              "POST /api/calls/41/participants/", "POST /api/calls/41/participants/"}));
        QCOMPARE(received<CreateCallRequest>(requests[0]), expected);
        QCOMPARE(received<CreateContactRequest>(requests[1]), CreateContactRequest {.contactType = "prospect"});
        QCOMPARE(received<CreateContactRequest>(requests[2]), CreateContactRequest {.contactType = "self_rep"});
        QCOMPARE(requests[2].body, QByteArray(R"({"contact_type":"self_rep"})"));
        // Contact ids 7 and 8 were handed out in request order, so this ties the first participant
        // to the prospect and the second to the user.
        QCOMPARE(received<CreateParticipantRequest>(requests[3]).contactId, qint64(7));
        QCOMPARE(received<CreateParticipantRequest>(requests[4]).contactId, qint64(8));
    }

    // A reply without an integer "id" (or no object at all) ends the chain at
    // that request with a decoding error.
    void undecodableReplyEndsTheChain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        // Requests the server has seen when the chain stops, the one with the bad reply included:
        // 4 is the call, two contacts and the first participant.
        QTest::addColumn<int>("sent");
        QTest::newRow("call id as text") << "/api/calls/" << QByteArray(R"({"id":"41"})") << 1;
        QTest::newRow("call reply a list") << "/api/calls/" << QByteArray(R"([{"id":41}])") << 1;
        // The id is good here; a wrongly typed status is enough to reject the whole reply.
        QTest::newRow("call status a number")
            << "/api/calls/" << QByteArray(R"({"id":41,"call_preparation_status":2})") << 1;
        QTest::newRow("contact without id") << "/api/contacts/" << QByteArray(R"({"contact_id":7})") << 2;
        QTest::newRow("contact reply not JSON") << "/api/contacts/" << QByteArray("created") << 2;
        QTest::newRow("participant id with a fraction")
            << "/api/calls/41/participants/" << QByteArray(R"({"id":100.5})") << 4;
    }

    void undecodableReplyEndsTheChain()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(int, sent);
        Fixture f;
        // Replaces just the first reply for the path and keeps the 201 status, so the body alone
        // causes the failure.
        f.replies[path].first() = reply;
        const auto session = f.start(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(!session);
        QCOMPARE(session.error().kind(), APIError::Kind::DecodingError);
        QCOMPARE(f.server.requests().size(), sent);
    }

    // The context update carries only the members it sets; a transcript line
    // always carries its message and time.
    void updateAndTranscriptBodies()
    {
        Fixture f;
        auto updated = f.finish([&](auto done) {
            f.service.updateContext(f.client(), QStringLiteral("41"), QStringLiteral("Met at the fair"), std::nullopt,
                                    QStringLiteral("Dana"), done);
        });
        QVERIFY(updated.ok());
        const auto patches = f.server.requestsTo(QStringLiteral("/api/calls/41/"));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().method, QByteArray("PATCH"));
        QCOMPARE(patches.first().body, QByteArray(R"({"processed_context":"Met at the fair","prospect_name":"Dana"})"));

        // The line's time comes from the clock at sending: 09:00:00.000 plus 1500 ms gives the
        // 09:00:01.500 expected below. The message is an empty string and must still be sent.
        f.clock.advance(std::chrono::milliseconds(1500));
        auto sent = f.finish([&](auto done) {
            f.service.sendTranscript(f.client(), QStringLiteral("41"), QStringLiteral("100"), QString(), done);
        });
        QVERIFY(sent.ok());
        const auto lines = f.server.requestsTo(QStringLiteral("/api/calls/41/participants/100/transcripts/"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(received<SendTranscriptRequest>(lines.first()),
                 (SendTranscriptRequest {QString(), QStringLiteral("2025-01-06T09:00:01.500Z")}));
    }

    // Their replies are read as an object whose members are not used.
    void updateAndTranscriptRepliesAreObjects_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("the call") << QByteArray(R"({"id":41,"call_title":null})") << true;
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("a list") << QByteArray("[]") << false;
        QTest::newRow("no body") << QByteArray() << false;
    }

    void updateAndTranscriptRepliesAreObjects()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        Fixture f;
        // Both operations get the same reply with a success status, so the body alone decides, and
        // one table states the rule for the two.
        f.server.route("PATCH", QStringLiteral("/api/calls/41/"), devserver::Reply::json(200, reply));
        f.server.route("POST", QStringLiteral("/api/calls/41/participants/100/transcripts/"),
                       devserver::Reply::json(201, reply));
        const auto updated = f.finish([&](auto done) {
            f.service.updateContext(f.client(), QStringLiteral("41"), QStringLiteral("ctx"), std::nullopt, std::nullopt,
                                    done);
        });
        const auto sent = f.finish([&](auto done) {
            f.service.sendTranscript(f.client(), QStringLiteral("41"), QStringLiteral("100"), QStringLiteral("hi"),
                                     done);
        });
        for (const auto &result : {updated, sent}) {
            QCOMPARE(result.ok(), ok);
            if (!ok)
                QCOMPARE(result.error().kind(), APIError::Kind::DecodingError);
        }
    }
};

QTEST_GUILESS_MAIN(TestCallLifecycle)
#include "tst_calllifecycle.moc"
