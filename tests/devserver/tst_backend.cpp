// The development backend as the application sees it: every operation of the
// endpoint table is routed, sign-in mints tokens the application can read,
// and refresh can be refused on demand.

#include "core/APIEndpoint.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/JWTDecoder.h"
#include "core/NetworkClient.h"
#include "core/SessionFixture.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QTest>

using namespace ph;
using devserver::Backend;

Q_DECLARE_METATYPE(ph::APIEndpoint)

class TestBackend : public QObject
{
    Q_OBJECT

    devserver::DevServer m_server;
    Backend m_backend {m_server};
    std::unique_ptr<platform::MemoryKeychain> m_keychain = platform::Keychain::memory();
    platform::UserDefaults m_defaults {platform::UserDefaults::memoryStore()};
    AuthManager m_auth {AuthManager::defaultService(), *m_keychain, m_defaults};

    APIResult<QByteArray> call(const APIEndpoint &endpoint)
    {
        std::optional<APIResult<QByteArray>> result;
        NetworkClient(m_auth, m_server.baseUrl()).requestBody(endpoint, nullptr, [&](const auto &r) { result = r; });
        if (!test::waitUntil([&] { return result.has_value(); }))
            return APIError::networkError(QStringLiteral("no answer"));
        return *result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        const auto reply = call(APIEndpoint::login(
            {QString::fromLatin1(Backend::kDemoEmail), QString::fromLatin1(Backend::kDemoPassword)}));
        QVERIFY(reply);
        const auto auth = NetworkClient::decode<AuthResponse>(reply.value());
        QVERIFY(auth && auth->refreshToken);
        const auto claims = JWTDecoder::decode(auth->token);
        QVERIFY(claims);
        QCOMPARE(claims->email(), std::optional<QString>(QString::fromLatin1(Backend::kDemoEmail)));
        QVERIFY(claims->isEmailVerified());
        bool saved = false;
        m_auth.saveAuthResponse(auth.value(), [&](auto) { saved = true; });
        QVERIFY(test::waitUntil([&] { return saved; }));
    }

    void everyOperationIsRouted_data()
    {
        QTest::addColumn<APIEndpoint>("endpoint");
        const Json record = Json::object();
        const QString id = QStringLiteral("12");
        const QList<QPair<const char *, APIEndpoint>> endpoints = {
            {"verifyOTP", APIEndpoint::verifyOTP({QString::fromLatin1(Backend::kDemoOtp)})},
            {"resendOTP", APIEndpoint::resendOTP()},
            {"resetPassword", APIEndpoint::resetPassword({{}, {}, {}, QStringLiteral("a@b.c")})},
            {"predictMeeting", APIEndpoint::predictMeeting(record)},
            {"prepareMeeting", APIEndpoint::prepareMeeting(record)},
            {"meetingFromURL", APIEndpoint::meetingFromURL(record)},
            {"startCall", APIEndpoint::startCall(record)},
            {"endCall", APIEndpoint::endCall(record)},
            {"gladiaSession", APIEndpoint::gladiaSession(record)},
            {"askAIQuick", APIEndpoint::askAIQuick(record)},
            {"prepareFromMeeting", APIEndpoint::prepareFromMeeting(record)},
            {"upcomingEvents", APIEndpoint::upcomingEvents(QStringLiteral("2025-03-01"))},
            {"listCalls", APIEndpoint::listCalls(2, 20, QStringLiteral("x"))},
            {"createCall", APIEndpoint::createCall(record)},
            {"getCall", APIEndpoint::getCall(id)},
            {"updateCall", APIEndpoint::updateCall(id, record)},
            {"createContact", APIEndpoint::createContact(record)},
            {"createParticipant", APIEndpoint::createParticipant(id, record)},
            {"sendTranscript", APIEndpoint::sendTranscript(id, QStringLiteral("3"), record)},
            {"callByMeeting", APIEndpoint::callByMeeting(QStringLiteral("google"), QStringLiteral("e1"))},
            {"callBrief", APIEndpoint::callBrief(12)},
            {"sessionSummary", APIEndpoint::sessionSummary(QStringLiteral("s 1"))},
            {"getCallInsights", APIEndpoint::getCallInsights(id)},
            {"getCallTranscripts", APIEndpoint::getCallTranscripts(id, 1)},
            {"getCallGuidance", APIEndpoint::getCallGuidance(id)},
            {"callLiveSummary", APIEndpoint::callLiveSummary(id)},
            {"listKnowledge", APIEndpoint::listKnowledge(1, QStringLiteral("q"))},
            {"createKnowledge", APIEndpoint::createKnowledge(record)},
            {"updateKnowledge", APIEndpoint::updateKnowledge(id, record)},
            {"deleteKnowledge", APIEndpoint::deleteKnowledge(id)},
            {"chat", APIEndpoint::chat(record)},
            {"onboardingStatus", APIEndpoint::onboardingStatus()},
            {"onboardingSetStatus", APIEndpoint::onboardingSetStatus(Json {{"status", "step_two"}})},
            {"onboardingReport", APIEndpoint::onboardingReport()},
            {"onboardingReportStart", APIEndpoint::onboardingReportStart(record)},
            {"onboardingReportUpdate", APIEndpoint::onboardingReportUpdate(record)},
            {"telemetryEvents", APIEndpoint::telemetryEvents(Json::array())},
            {"meetingSync", APIEndpoint::meetingSync(record)},
            {"meetingDecision", APIEndpoint::meetingDecision(record)},
            {"integrationStatus", APIEndpoint::integrationStatus()},
            {"oauthURL", APIEndpoint::oauthURL(QStringLiteral("google"))},
            {"oauthToken", APIEndpoint::oauthToken(record)},
            {"pipedreamConnectURL", APIEndpoint::pipedreamConnectURL(record)},
            {"disconnectIntegration", APIEndpoint::disconnectIntegration(QStringLiteral("hubspot"))},
        };
        for (const auto &[name, endpoint] : endpoints)
            QTest::newRow(name) << endpoint;
    }

    void everyOperationIsRouted()
    {
        QFETCH(APIEndpoint, endpoint);
        const auto reply = call(endpoint);
        QVERIFY2(reply, qPrintable(reply ? QString() : QString::number(reply.error().statusCode())));
    }

    void signInFailuresAndRefresh()
    {
        const auto wrong = call(APIEndpoint::login({QString::fromLatin1(Backend::kDemoEmail), QStringLiteral("nope")}));
        QVERIFY(!wrong && wrong.error().isHttpError(401));
        QVERIFY(!call(APIEndpoint::googleLogin({QStringLiteral("t")})));

        const auto tokens = m_backend.issueTokens(QString::fromLatin1(Backend::kDemoEmail));
        for (int status : {401, 403, 500}) {
            m_backend.setRefreshStatus(status);
            const auto refused = call(APIEndpoint::refreshToken({tokens.refresh}));
            QVERIFY(!refused && refused.error().isHttpError(status));
        }
        m_backend.setRefreshStatus(0);
        const auto refreshed = call(APIEndpoint::refreshToken({tokens.refresh}));
        QVERIFY(refreshed && NetworkClient::decode<RefreshResponse>(refreshed.value()));
        // Refresh tokens rotate: the used one is refused.
        const auto reused = call(APIEndpoint::refreshToken({tokens.refresh}));
        QVERIFY(!reused && reused.error().isHttpError(401));
    }
};

QTEST_GUILESS_MAIN(TestBackend)
#include "tst_backend.moc"
