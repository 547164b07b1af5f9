#include "core/APIEndpoint.h"
#include "core/APIError.h"
#include "core/AuthRecords.h"
#include "core/JWTDecoder.h"

#include <QTest>

using namespace ph;

Q_DECLARE_METATYPE(ph::APIEndpoint)

namespace {

QString b64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

class TestAPIEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<APIEndpoint>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");

        QTest::newRow("listCalls first page")
            << APIEndpoint::listCalls(1, 20) << QByteArray("GET") << "api/calls/?limit=20";
        QTest::newRow("listCalls search") << APIEndpoint::listCalls(2, 20, QStringLiteral("north star"))
                                          << QByteArray("GET") << "api/calls/?limit=20&page=2&search=north%20star";
        QTest::newRow("listCalls empty search")
            << APIEndpoint::listCalls(0, 5, QString()) << QByteArray("GET") << "api/calls/?limit=5";
        // Reserved characters in a search cannot add or split parameters.
        QTest::newRow("search reserved") << APIEndpoint::listCalls(1, 20, QStringLiteral("a&b=c+d#e?f"))
                                         << QByteArray("GET") << "api/calls/?limit=20&search=a%26b%3Dc%2Bd%23e%3Ff";
        QTest::newRow("search unicode") << APIEndpoint::listCalls(1, 20, QStringLiteral("Müller")) << QByteArray("GET")
                                        << "api/calls/?limit=20&search=M%C3%BCller";
        QTest::newRow("listKnowledge") << APIEndpoint::listKnowledge(
            1) << QByteArray("GET") << "api/knowledge/?ordering=-created_at&knowledge_type__in=ask_ai&page=1&limit=10";
        QTest::newRow("listKnowledge search")
            << APIEndpoint::listKnowledge(3, QStringLiteral("q&a")) << QByteArray("GET")
            << "api/knowledge/"
               "?ordering=-created_at&knowledge_type__in=ask_ai&page=3&limit=10&file_name__icontains=q%26a";
        QTest::newRow("transcripts") << APIEndpoint::getCallTranscripts(QStringLiteral("42"), 3) << QByteArray("GET")
                                     << "api/calls/42/transcripts/?page=3&page_size=50";
        QTest::newRow("callBrief") << APIEndpoint::callBrief(7) << QByteArray("GET") << "api/calls/7/brief/";
        QTest::newRow("sessionSummary space") << APIEndpoint::sessionSummary(QStringLiteral("a b")) << QByteArray("GET")
                                              << "api/coach/sessions/a%20b/summary/";
        // Ids from replies are path segments: "/" and ".." cannot leave them.
        QTest::newRow("getCall slash") << APIEndpoint::getCall(QStringLiteral("../users/1")) << QByteArray("GET")
                                       << "api/calls/..%2Fusers%2F1/";
        QTest::newRow("getCall empty") << APIEndpoint::getCall(QString()) << QByteArray("GET") << "api/calls//";
        QTest::newRow("sendTranscript") << APIEndpoint::sendTranscript(QStringLiteral("1"), QStringLiteral("p?2"),
                                                                       Json::object())
                                        << QByteArray("POST") << "api/calls/1/participants/p%3F2/transcripts/";
        QTest::newRow("callByMeeting") << APIEndpoint::callByMeeting(QStringLiteral("google"), QStringLiteral("ev=1&x"))
                                       << QByteArray("GET")
                                       << "api/calls/by-meeting/?provider=google&event_id=ev%3D1%26x";
        QTest::newRow("upcomingEvents") << APIEndpoint::upcomingEvents(QStringLiteral("2025-03-01"),
                                                                       QStringLiteral("America/New_York"))
                                        << QByteArray("GET")
                                        << "api/askai/all-upcoming-events/?date=2025-03-01&timezone=America/New_York";
        QTest::newRow("guidance") << APIEndpoint::getCallGuidance(QStringLiteral("9")) << QByteArray("GET")
                                  << "api/calls/9/guidance/?guidance_after_transcript_id=0";
        QTest::newRow("updateCall") << APIEndpoint::updateCall(QStringLiteral("9"), Json::object())
                                    << QByteArray("PATCH") << "api/calls/9/";
        QTest::newRow("deleteKnowledge") << APIEndpoint::deleteKnowledge(QStringLiteral("k 1")) << QByteArray("DELETE")
                                         << "api/knowledge/k%201/";
        QTest::newRow("oauthURL") << APIEndpoint::oauthURL(QStringLiteral("google calendar")) << QByteArray("GET")
                                  << "api/integration/oauth/url/?integration_type=google%20calendar";
        QTest::newRow("disconnect") << APIEndpoint::disconnectIntegration(QStringLiteral("hubspot"))
                                    << QByteArray("DELETE") << "api/integration/integrations/hubspot/";
        QTest::newRow("telemetry") << APIEndpoint::telemetryEvents(Json::array()) << QByteArray("POST")
                                   << "api/telemetry/events";
        QTest::newRow("onboardingSetStatus") << APIEndpoint::onboardingSetStatus(Json {{"status", "step_two"}})
                                             << QByteArray("PATCH") << "api/onboarding/status/";
        QTest::newRow("resendOTP") << APIEndpoint::resendOTP() << QByteArray("POST") << "api/auth/v2/resend/otp/";
    }

    void paths()
    {
        QFETCH(APIEndpoint, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QCOMPARE(endpoint.path(), path);
        QCOMPARE(endpoint.methodName(), method);
        QVERIFY(!endpoint.path().startsWith(u'/'));
    }

    void bodies()
    {
        QCOMPARE(APIEndpoint::resendOTP().body()->dump(), "{}");
        QVERIFY(!APIEndpoint::getCall(QStringLiteral("1")).body());
        QCOMPARE(APIEndpoint::telemetryEvents(Json::array()).body()->dump(), "[]");
        const Json two = Json::array({Json {{"name", "a"}}, Json {{"name", "b"}}});
        QVERIFY(*APIEndpoint::telemetryEvents(two).body() == two);
        QCOMPARE(APIEndpoint::refreshToken(RefreshRequest {QStringLiteral("r")}).body()->dump(), R"({"refresh":"r"})");
        // The record that comes last is the body of a case with ids.
        QCOMPARE(APIEndpoint::updateCall(QStringLiteral("1"), Json {{"title", "x"}}).body()->dump(),
                 R"({"title":"x"})");
    }

    void publicPaths()
    {
        QVERIFY(APIEndpoint::login({}).isPublic());
        QVERIFY(APIEndpoint::registerAccount({}).isPublic());
        QVERIFY(APIEndpoint::googleLogin({}).isPublic());
        QVERIFY(APIEndpoint::resetPassword({}).isPublic());
        QVERIFY(APIEndpoint::refreshToken({}).isPublic());
        QVERIFY(APIEndpoint::isPublicPath(QStringLiteral("api/auth/v2/forgot-password/")));
        QVERIFY(!APIEndpoint::verifyOTP({}).isPublic());
        QVERIFY(!APIEndpoint::resendOTP().isPublic());
        QVERIFY(!APIEndpoint::listCalls(1, 20).isPublic());
    }

    void errorSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        const QString wrong = QStringLiteral("Something went wrong. Please try again.");
        const QString servers = QStringLiteral("Our servers are having trouble. Please try again in a moment.");
        QTest::newRow("400") << 400 << "That request couldn't be processed. Please check your input and try again.";
        QTest::newRow("401") << 401 << "Your session has expired. Please sign in again.";
        QTest::newRow("403") << 403 << "You don't have permission to do that.";
        QTest::newRow("404") << 404 << "We couldn't find what you're looking for.";
        QTest::newRow("429") << 429 << "Too many attempts. Please wait a moment and try again.";
        for (int status : {402, 405, 409, 422, 499, 600, 199, 300})
            QTest::addRow("%d", status) << status << wrong;
        for (int status : {500, 503, 599})
            QTest::addRow("%d", status) << status << servers;
    }

    void errorSentences()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        const APIError error = APIError::httpError(status, "{\"detail\":\"secret body\"}");
        QCOMPARE(error.description(), sentence);
        QVERIFY(!error.description().contains(QString::number(status)));
    }

    void otherErrorSentences()
    {
        QCOMPARE(APIError::sessionExpired().description(), APIError::httpError(401, {}).description());
        QCOMPARE(APIError::networkError(QStringLiteral("Host 10.0.0.1 unreachable")).description(),
                 QStringLiteral("Couldn't reach the server. Check your internet connection and try again."));
        QCOMPARE(APIError::decodingError(QStringLiteral("x")).description(),
                 QStringLiteral("We couldn't read the server's response. Please try again."));
        QCOMPARE(APIError::noTokenAvailable().description(), QStringLiteral("Please sign in first."));
        QVERIFY(APIError::secureStorageUnavailable().description().contains(
            QStringLiteral("Secure storage is unavailable")));
    }

    void signInRecords()
    {
        QCOMPARE(Json(ResendOTPRequest {}).dump(), "{}");
        QCOMPARE(Json(ResetPasswordRequest {{}, {}, {}, QStringLiteral("a@b.c")}).dump(), R"({"email":"a@b.c"})");
        const RegisterRequest oneWord
            = RegisterRequest::fromFullName(QStringLiteral("Ada"), QStringLiteral("a@b.c"), QStringLiteral("pw"));
        QCOMPARE(Json(oneWord)["last_name"].dump(), "\"\"");
        const RegisterRequest twoWords = RegisterRequest::fromFullName(QStringLiteral("Ada King Lovelace"), {}, {});
        QCOMPARE(twoWords.firstName, QStringLiteral("Ada"));
        QCOMPARE(twoWords.lastName, QStringLiteral("King Lovelace"));

        QVERIFY_THROWS_EXCEPTION(Json::exception, Json::parse(R"({"refresh_token":"r"})").get<AuthResponse>());
        QVERIFY_THROWS_EXCEPTION(Json::exception, Json::parse(R"({"token":5})").get<AuthResponse>());
        const auto auth = Json::parse(R"({"token":"t","refresh_token":null,"extra":1})").get<AuthResponse>();
        QCOMPARE(auth.token, QStringLiteral("t"));
        QVERIFY(!auth.refreshToken);
        QCOMPARE(Json(auth).dump(), R"({"token":"t"})"); // no expiry member written back
        QVERIFY_THROWS_EXCEPTION(Json::exception, Json::parse(R"({"access":"a"})").get<RefreshResponse>());
        QVERIFY_THROWS_EXCEPTION(Json::exception, Json::parse(R"({"message":3})").get<MessageResponse>());
        const auto message = Json::parse("{}").get<MessageResponse>();
        QVERIFY(!message.message && !message.detail);
        QVERIFY(GoogleAuthService().clientID.startsWith(QStringLiteral("730261958847-")));
    }

    void tokenClaims_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("verified");

        auto token = [](const QByteArray &payload) {
            return QStringLiteral("h.") + b64url(payload) + QStringLiteral(".s");
        };
        QTest::newRow("claims") << token(
            R"({"user_info":{"email":"a@b.c","first_name":"Ada","is_email_verified":true}})")
                                << true << "a@b.c" << true;
        QTest::newRow("first boolean decides")
            << token(R"({"user_info":{"is_email_verified":false,"email_verified":true}})") << true << "" << false;
        QTest::newRow("string skipped") << token(R"({"user_info":{"is_email_verified":"yes","email_verified":true}})")
                                        << true << "" << true;
        QTest::newRow("no user_info") << token(R"({"sub":1})") << true << "" << false;
        QTest::newRow("email of another type") << token(R"({"user_info":{"email":5}})") << true << "" << false;
        // Payload lengths mod 4 of 2 and 3 are padded; 1 cannot be base64.
        QTest::newRow("pad 2") << QStringLiteral("h.") + b64url("{\"a\":1}") + QStringLiteral(".s") << true << ""
                               << false;
        QTest::newRow("pad 3") << QStringLiteral("h.") + b64url("{\"ab\":1}") + QStringLiteral(".s") << true << ""
                               << false;
        QTest::newRow("length 1 mod 4") << QStringLiteral("h.abcde.s") << false << "" << false;
        QTest::newRow("one segment") << b64url("{}") << false << "" << false;
        QTest::newRow("array payload") << token("[1,2]") << false << "" << false;
        QTest::newRow("not json") << token("not json") << false << "" << false;
    }

    void tokenClaims()
    {
        QFETCH(QString, token);
        QFETCH(bool, decodes);
        QFETCH(QString, email);
        QFETCH(bool, verified);
        const auto payload = JWTDecoder::decode(token);
        QCOMPARE(bool(payload), decodes);
        if (!payload)
            return;
        QCOMPARE(payload->email().value_or(QString()), email);
        QCOMPARE(payload->isEmailVerified(), verified);
    }
};

QTEST_GUILESS_MAIN(TestAPIEndpoint)
#include "tst_apiendpoint.moc"
