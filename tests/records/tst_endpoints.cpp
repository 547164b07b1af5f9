// The endpoints of the call, preparation, live-call, knowledge, onboarding
// and integration families: method, path and query encoding, and the bodies
// their request records give.

#include "records/CallEndpoints.h"
#include "records/CallPrepEndpoints.h"
#include "records/IntegrationEndpoints.h"
#include "records/KnowledgeEndpoints.h"
#include "records/LiveCallEndpoints.h"
#include "records/OnboardingEndpoints.h"

#include <QTest>

using namespace ph;
using namespace ph::records;

// Needed for APIEndpoint to be a table column, since QTest stores each cell in a QVariant.
Q_DECLARE_METATYPE(ph::APIEndpoint)

class TestEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<APIEndpoint>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");

        // The first page is what the server is asked for by default, so page is left out of the
        // query; from page 2 on it is sent.
        QTest::newRow("listCalls first page")
            << CallEndpoints::listCalls(1, 20) << QByteArray("GET") << "api/calls/?limit=20";
        QTest::newRow("listCalls search") << CallEndpoints::listCalls(2, 20, QStringLiteral("north star"))
                                          << QByteArray("GET") << "api/calls/?limit=20&page=2&search=north%20star";
        // Page 0 is left out just like page 1, and an empty search adds no parameter at all.
        QTest::newRow("listCalls empty search")
            << CallEndpoints::listCalls(0, 5, QString()) << QByteArray("GET") << "api/calls/?limit=5";
        // Reserved characters in a search cannot add or split parameters.
        QTest::newRow("search reserved") << CallEndpoints::listCalls(1, 20, QStringLiteral("a&b=c+d#e?f"))
                                         << QByteArray("GET") << "api/calls/?limit=20&search=a%26b%3Dc%2Bd%23e%3Ff";
        // Text outside ASCII is sent as percent-encoded UTF-8: the single letter ü becomes the two
        // bytes C3 BC.
        QTest::newRow("search unicode") << CallEndpoints::listCalls(1, 20, QStringLiteral("Müller"))
                                        << QByteArray("GET") << "api/calls/?limit=20&search=M%C3%BCller";
        // Unlike the list of calls, this one sends its page number even for page 1, and the limit
        // of 10 is fixed by the endpoint, not passed by the caller.
        QTest::newRow("listKnowledge") << KnowledgeEndpoints::listKnowledge(
            1) << QByteArray("GET") << "api/knowledge/?ordering=-created_at&knowledge_type__in=ask_ai&page=1&limit=10";
        QTest::newRow("listKnowledge search")
            << KnowledgeEndpoints::listKnowledge(3, QStringLiteral("q&a")) << QByteArray("GET")
            << "api/knowledge/"
               "?ordering=-created_at&knowledge_type__in=ask_ai&page=3&limit=10&file_name__icontains=q%26a";
        // The page size sent has to agree with CallTranscriptResponse::pageSize, because that
        // record judges from a full page whether more may follow.
        QTest::newRow("transcripts") << CallEndpoints::getCallTranscripts(QStringLiteral("42"), 3) << QByteArray("GET")
                                     << "api/calls/42/transcripts/?page=3&page_size=50";
        QTest::newRow("callBrief") << CallPrepEndpoints::callBrief(7) << QByteArray("GET") << "api/calls/7/brief/";
        QTest::newRow("sessionSummary space") << LiveCallEndpoints::sessionSummary(QStringLiteral("a b"))
                                              << QByteArray("GET") << "api/coach/sessions/a%20b/summary/";
        // Ids from replies are path segments: "/" and ".." cannot leave them.
        QTest::newRow("getCall slash") << CallEndpoints::getCall(QStringLiteral("../users/1")) << QByteArray("GET")
                                       << "api/calls/..%2Fusers%2F1/";
        // An empty id leaves an empty segment, so the path keeps its double slash and does not
        // turn into api/calls/, the path of the whole list.
        QTest::newRow("getCall empty") << CallEndpoints::getCall(QString()) << QByteArray("GET") << "api/calls//";
        // A question mark inside an id has to be encoded, or the rest of the path would be read as
        // the query.
        QTest::newRow("sendTranscript") << CallEndpoints::sendTranscript(QStringLiteral("1"), QStringLiteral("p?2"), {})
                                        << QByteArray("POST") << "api/calls/1/participants/p%3F2/transcripts/";
        // The event id contains both "=" and "&". Encoded as %3D and %26 they stay part of the
        // value and do not start a second parameter.
        QTest::newRow("callByMeeting") << CallEndpoints::callByMeeting(QStringLiteral("google"),
                                                                       QStringLiteral("ev=1&x"))
                                       << QByteArray("GET")
                                       << "api/calls/by-meeting/?provider=google&event_id=ev%3D1%26x";
        // A slash is allowed in a query value and stays as it is here, while in a path segment, as
        // in the getCall row above, it must become %2F.
        QTest::newRow("upcomingEvents") << CallPrepEndpoints::upcomingEvents(QStringLiteral("2025-03-01"),
                                                                             QStringLiteral("America/New_York"))
                                        << QByteArray("GET")
                                        << "api/askai/all-upcoming-events/?date=2025-03-01&timezone=America/New_York";
        // The transcript id to start after was not passed and is sent as 0, not left out.
        QTest::newRow("guidance") << CallEndpoints::getCallGuidance(QStringLiteral("9")) << QByteArray("GET")
                                  << "api/calls/9/guidance/?guidance_after_transcript_id=0";
        QTest::newRow("updateCall") << CallEndpoints::updateCall(QStringLiteral("9"), {}) << QByteArray("PATCH")
                                    << "api/calls/9/";
        QTest::newRow("deleteKnowledge") << KnowledgeEndpoints::deleteKnowledge(QStringLiteral("k 1"))
                                         << QByteArray("DELETE") << "api/knowledge/k%201/";
        QTest::newRow("oauthURL") << IntegrationEndpoints::oauthURL(QStringLiteral("google calendar"))
                                  << QByteArray("GET")
                                  << "api/integration/oauth/url/?integration_type=google%20calendar";
        // An empty record is enough here, since this table checks only method and path; what the
        // record writes is checked in bodies.
        QTest::newRow("oauthToken") << IntegrationEndpoints::oauthToken({}) << QByteArray("POST")
                                    << "api/integration/oauth/token/";
        QTest::newRow("pipedreamConnectURL") << IntegrationEndpoints::pipedreamConnectURL({}) << QByteArray("POST")
                                             << "api/integration/pipedream/connect/url/";
        QTest::newRow("disconnect") << IntegrationEndpoints::disconnectIntegration(QStringLiteral("hubspot"))
                                    << QByteArray("DELETE") << "api/integration/integrations/hubspot/";
        QTest::newRow("onboardingSetStatus") << OnboardingEndpoints::setStatus({QStringLiteral("step_two")})
                                             << QByteArray("PATCH") << "api/onboarding/status/";
    }

    void paths()
    {
        QFETCH(APIEndpoint, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QCOMPARE(endpoint.target(), path);
        QCOMPARE(endpoint.methodName(), method);
        // Targets are relative, so none may begin with a slash.
        QVERIFY(!endpoint.target().startsWith(u'/'));
        // Applies to each row: every endpoint in this table must report that it is not public.
        QVERIFY(!endpoint.isPublic());
    }

    void bodies()
    {
        // A GET has no body at all, which is different from a body that is an empty object.
        QVERIFY(!CallEndpoints::getCall(QStringLiteral("1")).body());
        // The record that comes last is the body of a case with ids; absent
        // members are left out.
        UpdateCallRequest ended;
        // Only the end is set, so the other members of the update must not appear in the body, not
        // even as null.
        ended.endedAt = QStringLiteral("x");
        QCOMPARE(CallEndpoints::updateCall(QStringLiteral("1"), ended).body()->dump(), R"({"ended_at":"x"})");
        QCOMPARE(CallEndpoints::createContact({QStringLiteral("prospect")}).body()->dump(),
                 R"({"contact_type":"prospect"})");
        // The braces build the request record in place, so the 7 is the contact id and the text
        // "1" is the call id used in the path.
        QCOMPARE(CallEndpoints::createParticipant(QStringLiteral("1"), {7}).body()->dump(), R"({"contact_id":7})");
        QCOMPARE(CallEndpoints::sendTranscript(QStringLiteral("1"), QStringLiteral("2"),
                                               {QStringLiteral("hi"), QStringLiteral("t")})
                     .body()
                     ->dump(),
                 R"({"message":"hi","timestamp":"t"})");
        // The three empty braces are optionals without a value, and the members not listed are
        // empty as well. The flag is false but set, so it is sent.
        CreateCallRequest call {QStringLiteral("outbound"), QStringLiteral("t"), false, {}, {}, {}};
        QCOMPARE(CallEndpoints::createCall(call).body()->dump(),
                 R"({"call_type":"outbound","is_preparation_required":false,"started_at":"t"})");
        QCOMPARE(
            KnowledgeEndpoints::createKnowledge({QStringLiteral("ask_ai"), QStringLiteral("a.pdf")}).body()->dump(),
            R"({"file_name":"a.pdf","knowledge_type":"ask_ai"})");
        // An update that changes nothing still has a body, "{}", where the GET above has none.
        QCOMPARE(KnowledgeEndpoints::updateKnowledge(QStringLiteral("k1"), {}).body()->dump(), "{}");
        QCOMPARE(OnboardingEndpoints::setStatus({QStringLiteral("step_two")}).body()->dump(),
                 R"({"status":"step_two"})");
        // The connect requests: both keys of the token exchange always sent,
        // read back into the same record (the development backend reads it).
        const OAuthTokenRequest token {QStringLiteral("microsoft"), QStringLiteral("c&d=1")};
        // The endpoint is a temporary that is gone after this statement, so its body is copied
        // into a value of its own for the checks below.
        const Json tokenBody = *IntegrationEndpoints::oauthToken(token).body();
        // The code keeps its "&" and "=" unchanged, since JSON text needs no percent-encoding;
        // that belongs to paths and queries only.
        QCOMPARE(tokenBody.dump(), R"({"auth_code":"c&d=1","integration_type":"microsoft"})");
        QCOMPARE(OAuthTokenRequest::fromJson(tokenBody), token);
        // Neither key is optional, so an empty record sends both as empty text and leaves nothing
        // out.
        QCOMPARE(IntegrationEndpoints::oauthToken({}).body()->dump(), R"({"auth_code":"","integration_type":""})");
        // Reading is just as strict: without integration_type the record is refused. Calling
        // fromJson directly reports this by throwing DecodeError.
        QVERIFY_THROWS_EXCEPTION(wire::DecodeError, OAuthTokenRequest::fromJson(Json {{"auth_code", "c"}}));
        QCOMPARE(IntegrationEndpoints::pipedreamConnectURL({QStringLiteral("slack")}).body()->dump(),
                 R"({"app_name":"slack"})");
    }
};

// No window is needed for building paths and bodies, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
