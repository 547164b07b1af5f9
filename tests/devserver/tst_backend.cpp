// The development backend as the application sees it: every operation of the
// endpoint table is routed, sign-in mints tokens the application can read,
// and refresh can be refused on demand.

#include "core/AuthEndpoints.h"
#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/JWTDecoder.h"
#include "core/NetworkClient.h"
#include "core/SessionFixture.h"
#include "core/TelemetryClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "devserver/KnowledgeRoutes.h"
#include "devserver/LiveCoachService.h"
#include "devserver/TranscriptionRoutes.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "records/CallEndpoints.h"
#include "records/CallPrepEndpoints.h"
#include "records/IntegrationEndpoints.h"
#include "records/Knowledge.h"
#include "records/KnowledgeEndpoints.h"
#include "records/LiveCallEndpoints.h"
#include "records/MeetingSyncEndpoints.h"
#include "records/OnboardingEndpoints.h"

#include "EveryEndpoint.h"
#include "HttpExchange.h"

#include <QDateTime>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::records;
using devserver::Backend;

// Lets QTest keep an endpoint in a data column: addColumn and QFETCH both go through Qt's
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ph::APIEndpoint)

class TestBackend : public QObject
{
    Q_OBJECT

    devserver::DevServer m_server;
    // Built on m_server, so it must be declared after it: members are constructed in the order of
    // declaration and destroyed in reverse.
    Backend m_backend {m_server};
    std::unique_ptr<platform::MemoryKeychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    platform::UserDefaults m_defaults {platform::UserDefaults::memoryStore()};
    // Takes the keychain and the defaults declared above, which must therefore exist first. Both
    // live in memory, so signing in leaves nothing in the user's own keychain or settings.
    AuthManager m_auth {AuthManager::defaultService(), *m_keychain, m_defaults};

    // Makes the callback interface of the client look like a plain call: it sends the request,
    // then waits until the callback has filled the result. A wait that gives up comes back as a
    // network error, so callers have a single kind of failure to check.
    APIResult<QByteArray> call(const APIEndpoint &endpoint)
    {
        // The optional tells "no answer yet" from "answered with an error"; an error reply also
        // fills it and ends the wait.
        std::optional<APIResult<QByteArray>> result;
        NetworkClient(m_auth, m_server.baseUrl()).requestBody(endpoint, nullptr, [&](const auto &r) { result = r; });
        if (!test::waitUntil([&] { return result.has_value(); }))
            return APIError::networkError(QStringLiteral("no answer"));
        return *result;
    }

private slots:
    // QTest runs this once before the other tests and runs none of them if it fails. It signs in
    // over HTTP and leaves the tokens in m_auth, which stands behind each client that call()
    // makes.
    void initTestCase()
    {
        // Listening comes before the first call(), which takes its address from baseUrl().
        QVERIFY(m_server.listen());
        const auto reply = call(AuthEndpoints::login(
            {QString::fromLatin1(Backend::kDemoEmail), QString::fromLatin1(Backend::kDemoPassword)}));
        QVERIFY(reply);
        const auto auth = NetworkClient::decode<AuthResponse>(reply.value());
        QVERIFY(auth && auth->refreshToken);
        const auto claims = JWTDecoder::decode(auth->token);
        QVERIFY(claims);
        QCOMPARE(claims->email(), std::optional<QString>(QString::fromLatin1(Backend::kDemoEmail)));
        QVERIFY(claims->isEmailVerified());
        // Saving reports through a callback, so the test waits for it; otherwise a later request
        // could go out before the tokens are in place.
        bool saved = false;
        m_auth.saveAuthResponse(auth.value(), [&](auto) { saved = true; });
        QVERIFY(test::waitUntil([&] { return saved; }));
    }

    void everyOperationIsRouted_data()
    {
        QTest::addColumn<APIEndpoint>("endpoint");
        // Files the backend holds: it answers for its own files only.
        const QString updated = m_backend.knowledge().addFile(QStringLiteral("updated.pdf"));
        // A second file, so that the delete row cannot take away the one the update row needs.
        const QString deleted = m_backend.knowledge().addFile(QStringLiteral("deleted.pdf"));
        const auto endpoints = test::everyEndpoint(updated, deleted);
        for (const auto &[name, endpoint] : endpoints)
            QTest::newRow(name) << endpoint;
    }

    void everyOperationIsRouted()
    {
        QFETCH(APIEndpoint, endpoint);
        const auto reply = call(endpoint);
        // The failure message is the HTTP status, for example 404 for a path without a route.
        // QVERIFY2 may build its message even when the check passes, so the error is read only if
        // there is one.
        QVERIFY2(reply, qPrintable(reply ? QString() : QString::number(reply.error().statusCode())));
    }

    // What screens decode from the default replies must decode.
    void knowledgeRepliesAreRecords()
    {
        const auto created
            = call(KnowledgeEndpoints::createKnowledge({QStringLiteral("ask_ai"), QStringLiteral("a.pdf")}));
        QVERIFY(created);
        const auto createdRecord = NetworkClient::decode<records::KnowledgeCreateResponse>(created.value());
        QVERIFY(createdRecord && createdRecord.value().knowledge);
        // Dated when it was made, and indexed once uploaded.
        const auto made = QDateTime::fromString(createdRecord.value().knowledge->timestamp, Qt::ISODate);
        QVERIFY(qAbs(made.secsTo(QDateTime::currentDateTimeUtc())) < 600);
        QVERIFY(!createdRecord.value().knowledge->isIndexed);
        // The update sends only the flag that the upload is done; the item must then come back
        // both uploaded and indexed, where it was not indexed just after creation.
        const auto updated = call(KnowledgeEndpoints::updateKnowledge(createdRecord.value().knowledge->id(), {true}));
        QVERIFY(updated);
        // The update answers with the bare item, while the creation wraps it in a response whose
        // knowledge field may be absent.
        const auto item = NetworkClient::decode<records::KnowledgeItem>(updated.value());
        QVERIFY(item);
        QVERIFY(item.value().isUploaded);
        QVERIFY(item.value().isIndexed);
    }

    // Beside the live-coach service (as the standalone server runs), a
    // dictation session still gets the dictation socket.
    void dictationSessionsBesideTheLiveCoach()
    {
        devserver::LiveCoachService liveCoach(m_server);
        devserver::answerDictationSessions(liveCoach, m_backend.transcription());
        // Asks for a session and returns the socket address from the reply. A failed request or an
        // unreadable body gives an empty string, which fails the path checks below instead of
        // reading a missing value.
        const auto urlOf = [this](const GladiaSessionRequest &request) {
            const auto reply = call(LiveCallEndpoints::gladiaSession(request));
            const auto session = reply ? NetworkClient::decode<Json>(reply.value()) : APIResult<Json>(reply.error());
            return session ? QString::fromStdString(session.value().value("url", std::string())) : QString();
        };
        QVERIFY(urlOf(GladiaSessionRequest::forDictation()).contains(QLatin1String("/ws/dictation/")));
        QVERIFY(urlOf(GladiaSessionRequest::forLiveCall()).contains(QLatin1String("/ws/transcribe/")));
        // Two sessions were asked for, but the live coach may count only the live call; a count of
        // 2 would mean that it had taken the dictation as well.
        QCOMPARE(liveCoach.transcriptionSessions(), 1);
    }

    void signInFailuresAndRefresh()
    {
        // The email is the right one, so the 401 comes from the password alone.
        const auto wrong
            = call(AuthEndpoints::login({QString::fromLatin1(Backend::kDemoEmail), QStringLiteral("nope")}));
        QVERIFY(!wrong && wrong.error().isHttpError(401));
        QVERIFY(!call(AuthEndpoints::googleLogin({QStringLiteral("t")})));

        // A pair minted straight from the backend, so rotating it leaves the tokens saved in
        // m_auth, which sign the other tests' requests, untouched.
        const auto tokens = m_backend.issueTokens(QString::fromLatin1(Backend::kDemoEmail));
        // The same refresh token is offered each time and must still work after the loop: a
        // refusal on demand does not use it up.
        for (int status : {401, 403, 500}) {
            m_backend.setRefreshStatus(status);
            const auto refused = call(AuthEndpoints::refreshToken({tokens.refresh}));
            QVERIFY(!refused && refused.error().isHttpError(status));
        }
        // Zero ends the forced refusals and gives refresh its normal answer again.
        m_backend.setRefreshStatus(0);
        const auto refreshed = call(AuthEndpoints::refreshToken({tokens.refresh}));
        QVERIFY(refreshed && NetworkClient::decode<RefreshResponse>(refreshed.value()));
        // Refresh tokens rotate: the used one is refused.
        const auto reused = call(AuthEndpoints::refreshToken({tokens.refresh}));
        QVERIFY(!reused && reused.error().isHttpError(401));
    }

    // A restarted server that keeps its sessions in a file still takes the
    // tokens it issued before (no "Session Expired" at the next start), and
    // a refresh made after the restart rotates as before.
    void sessionsOutliveARestart()
    {
        QTemporaryDir dir;
        // The devserver folder inside the temporary directory is not made here, so the backend has
        // to create it along with the file.
        const QString file = dir.filePath(QStringLiteral("devserver/sessions.json"));
        const QString email = QString::fromLatin1(Backend::kDemoEmail);
        Backend::Tokens tokens;
        {
            // The end of this block stands for the shutdown: server and backend are destroyed, and
            // only the file and the copied tokens remain.
            devserver::DevServer server;
            Backend backend(server);
            QVERIFY(backend.keepSessionsIn(file));
            tokens = backend.issueTokens(email);
        }
        // In Qt's permission flags 0x0077 covers the bits of group and others. A file its owner
        // alone can read and write has 0x6600, which leaves 0 under the mask; read access for the
        // group would leave 0x0040. The file holds sessions, so nobody else may open it.
        QCOMPARE(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());

        devserver::DevServer server;
        Backend backend(server);
        // The sessions are loaded before the server listens, so the first request already finds
        // them.
        QVERIFY(backend.keepSessionsIn(file));
        QVERIFY(server.listen());
        QNetworkAccessManager network;
        // Sends exactly the given token, without an AuthManager in between, and returns the
        // status: 200 means the token was accepted.
        const auto authorised = [&](const QString &access) {
            return test::exchange(network, "GET", server.baseUrl().resolved(QUrl("api/calls/")), {}, access.toLatin1())
                .status;
        };
        QCOMPARE(authorised(tokens.access), 200);
        const auto refreshed
            = test::exchange(network, "POST", server.baseUrl().resolved(QUrl("api/auth/v1/refresh/")),
                             QByteArray::fromStdString(Json {{"refresh", tokens.refresh.toStdString()}}.dump()));
        QCOMPARE(refreshed.status, 200);
        // The status is checked first because parsing throws on a body that is not JSON.
        const Json pair = Json::parse(refreshed.body.toStdString());
        QCOMPARE(authorised(QString::fromStdString(pair["access"].get<std::string>())), 200);

        // Forgotten sessions are forgotten across the restart too.
        backend.expireAccessTokens();
        // The previous backend is still alive when this one reads the file, so the expiry must
        // already have been written, not left for its destructor.
        devserver::DevServer again;
        Backend restarted(again);
        QVERIFY(restarted.keepSessionsIn(file));
        // This server never listens; the token check is called directly with a request made by
        // hand, whose header name is in lower case.
        QVERIFY(!restarted.bearerEmail(devserver::Request {
            "GET", "/api/calls/", {}, {}, {{"authorization", "Bearer " + tokens.access.toLatin1()}}, {}}));

        // A damaged file starts without sessions and says so.
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("{ not json");
        // Closing flushes the broken text to disk before the next backend reads it.
        damaged.close();
        devserver::DevServer third;
        Backend fresh(third);
        QVERIFY(!fresh.keepSessionsIn(file));
    }

    // The logo and favicon services the configuration points at the
    // development backend answer PNGs of the size asked.
    void servesLogos()
    {
        QNetworkAccessManager network;
        // No token is passed, so no Authorization header is sent: pictures have to be served
        // without sign-in.
        const auto get = [&](const QString &path) {
            return test::exchange(network, "GET", m_server.baseUrl().resolved(QUrl(path)));
        };
        const auto logo = get(QStringLiteral("logos/acme.com?token=t&size=80&retina=true&format=png"));
        QCOMPARE(logo.status, 200);
        QImage image;
        QVERIFY(image.loadFromData(logo.body, "PNG"));
        // The size asked for is the size in pixels; retina=true does not double it to 160.
        QCOMPARE(image.size(), QSize(80, 80));
        const auto favicon = get(QStringLiteral("s2/favicons?domain=acme.com&sz=64"));
        QCOMPARE(favicon.status, 200);
        QVERIFY(image.loadFromData(favicon.body, "PNG"));
        QCOMPARE(image.size(), QSize(64, 64));
        // A domain without a logo must give a 404, not a substitute picture.
        QCOMPARE(get(QStringLiteral("logos/missing.example?size=80")).status, 404);
    }
};

// No GUI application is needed, since QImage can decode PNG data without one.
QTEST_GUILESS_MAIN(TestBackend)
#include "tst_backend.moc"
