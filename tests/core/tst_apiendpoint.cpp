#include "core/APIEndpoint.h"
#include "core/APIError.h"
#include "core/AuthEndpoints.h"
#include "core/AuthRecords.h"
#include "core/JWTDecoder.h"
#include "core/TelemetryClient.h"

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

        QTest::newRow("telemetry") << TelemetryEndpoints::events({}) << QByteArray("POST") << "api/telemetry/events";
        QTest::newRow("resendOTP") << AuthEndpoints::resendOTP() << QByteArray("POST") << "api/auth/v2/resend/otp/";
        QTest::newRow("refresh") << AuthEndpoints::refreshToken({}) << QByteArray("POST") << "api/auth/v1/refresh/";
        // The query is encoded with the path: reserved characters in a value
        // cannot add or split parameters, "/" stays.
        QTest::newRow("query reserved") << APIEndpoint::get(
            QStringLiteral("api/x/"),
            {{QStringLiteral("q"), QStringLiteral("a&b=c+d#e?f")},
             {QStringLiteral("zone"), QStringLiteral("America/New_York")}})
                                        << QByteArray("GET") << "api/x/?q=a%26b%3Dc%2Bd%23e%3Ff&zone=America/New_York";
        QTest::newRow("query unicode") << APIEndpoint::get(QStringLiteral("api/x/"),
                                                           {{QStringLiteral("q"), QStringLiteral("Müller")}})
                                       << QByteArray("GET") << "api/x/?q=M%C3%BCller";
        QTest::newRow("path segment") << APIEndpoint::remove(
            QStringLiteral("api/x/") + APIEndpoint::pathSegment(QStringLiteral("../a b")) + u'/')
                                      << QByteArray("DELETE") << "api/x/..%2Fa%20b/";
    }

    void paths()
    {
        QFETCH(APIEndpoint, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QCOMPARE(endpoint.target(), path);
        QCOMPARE(endpoint.methodName(), method);
        QVERIFY(!endpoint.target().startsWith(u'/'));
    }

    void bodies()
    {
        QCOMPARE(AuthEndpoints::resendOTP().body()->dump(), "{}");
        QVERIFY(!APIEndpoint::get(QStringLiteral("api/x/")).body());
        QCOMPARE(TelemetryEndpoints::events({}).body()->dump(), "[]");
        const QList<TelemetryEventPayload> two {{QStringLiteral("a"), {}, {}}, {QStringLiteral("b"), {}, {}}};
        QVERIFY(*TelemetryEndpoints::events(two).body() == Json(two));
        QCOMPARE(TelemetryEndpoints::events(two).body()->size(), 2u);
        QCOMPARE(AuthEndpoints::refreshToken(RefreshRequest {QStringLiteral("r")}).body()->dump(),
                 R"({"refresh":"r"})");
    }

    void publicPaths()
    {
        QVERIFY(AuthEndpoints::login({}).isPublic());
        QVERIFY(AuthEndpoints::registerAccount({}).isPublic());
        QVERIFY(AuthEndpoints::googleLogin({}).isPublic());
        QVERIFY(AuthEndpoints::resetPassword({}).isPublic());
        QVERIFY(AuthEndpoints::refreshToken({}).isPublic());
        QVERIFY(AuthEndpoints::isPublicPath(QStringLiteral("api/auth/v2/forgot-password/")));
        QVERIFY(!AuthEndpoints::verifyOTP({}).isPublic());
        QVERIFY(!AuthEndpoints::resendOTP().isPublic());
        QVERIFY(!TelemetryEndpoints::events({}).isPublic());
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
