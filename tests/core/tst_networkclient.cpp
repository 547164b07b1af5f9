/*
 * Drives the network client against servers on loopback and checks both what the caller gets and
 * what reached the wire. Most tests sign in through a SessionFixture, send an endpoint, then
 * compare the result with the request log, the backend's refresh count and the keychain. A raw TCP
 * server stands in where a well-behaved HTTP server can't produce the reply, such as a stalled
 * body or headers without an end. The later tests follow a refused call through the token refresh
 * to its retry or to the end of the session. They expire the access tokens or queue refusals after
 * signing in, because the client has to hold a token before the server can turn it down.
 */
#include "SessionFixture.h"

#include "core/AuthEndpoints.h"
#include "core/JsonRecord.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace ph;
using ph::devserver::Reply;
using ph::test::SessionFixture;
using ph::test::waitUntil;

// QTest keeps column values in QVariant, and headersAndBearer_data has a column of endpoints. The
// macro has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(ph::APIEndpoint)

namespace {

// A record that decodes the way the records libraries do: a missing member
// throws the shared DecodeError rather than a JSON library exception.
struct StrictRecord
{
    QString name;
    // The throw happens inside the braces, before any record exists, so a caller can't get one
    // with an empty name in place of a missing one.
    static StrictRecord fromJson(const Json &j) { return {wire::required<QString>(j, "name")}; }
};
// A free function beside the type, where argument-dependent lookup finds it when JSON is converted
// to a StrictRecord. It goes through fromJson so that both ways of decoding fail with the same
// exception.
void from_json(const Json &j, StrictRecord &r)
{
    r = StrictRecord::fromJson(j);
}

// How a raw server's headers go: they end, or never end, poured as fast as
// the connection takes them or a line every 10 ms.
enum class Headers { End, Pour, Drip };

// A server on loopback that answers every request with a body of `length`
// bytes: all at once, or one byte every `drip` (a stalled server); all at
// once, it closes the connection after them unless it `staysOpen`. With
// headers that never end, no body follows.
class RawServer : public QTcpServer
{
public:
    // A drip of zero means the whole body at once. With headers other than End, the length, the
    // drip and the announcement have no effect.
    RawServer(qint64 length, std::chrono::milliseconds drip, bool announcesLength, bool staysOpen = false,
              Headers headers = Headers::End)
        : m_length(length)
        , m_drip(drip)
        , m_announcesLength(announcesLength)
        , m_staysOpen(staysOpen)
        , m_headers(headers)
    {
        // With no port given the system picks a free one, so several servers can run side by side;
        // url() reads the number back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            // The socket is also the context of the connection, so the handler goes away with the
            // socket it captured.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                // Request bytes can arrive in several reads, and readyRead fires for each. The
                // mark keeps a later read from starting a second answer on the same connection.
                socket->setProperty("answered", true);
                if (m_headers != Headers::End)
                    return endlessHeaders(socket);
                // With "Connection: close" and no Content-Length, the body ends where the
                // connection closes. That is why an unannounced reply left open has no end the
                // client could wait for.
                QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
                if (m_announcesLength)
                    head += "Content-Length: " + QByteArray::number(m_length) + "\r\n";
                socket->write(head + "\r\n");
                if (m_drip.count() == 0) {
                    // Blanks will do, since the test looks at the size of the body and not at its
                    // content.
                    socket->write(QByteArray(m_length, ' '));
                    // disconnectFromHost first writes out what is still buffered, so the client
                    // gets the full body before the close.
                    if (!m_staysOpen)
                        socket->disconnectFromHost();
                    return;
                }
                // A child of the socket, so the dripping ends when the connection's socket is
                // deleted.
                auto *timer = new QTimer(socket);
                // The ticks are not counted against the length. At 100 ms a byte, an announced
                // body of 1000 bytes would need 100 seconds, far more than the deadline of one
                // second set for that row.
                connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                timer->start(m_drip);
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort())); }

private:
    // Starts a reply and keeps adding header lines without the blank line that would end them, so
    // the client can't get as far as a body.
    void endlessHeaders(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
        // Each line is 11 + 1000 + 2 = 1013 bytes, and well formed, so only the amount of headers
        // can be the reason to cut the reply.
        const QByteArray line = "X-Padding: " + QByteArray(1000, 'x') + "\r\n";
        const bool pour = m_headers == Headers::Pour;
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, line, pour] {
            // Pouring adds up to 256 lines, about 259 kB, per tick; dripping adds one. The limit
            // of 1 MiB waiting in the socket keeps this process from piling up memory when the
            // client reads slowly or has stopped reading.
            for (int i = 0; i < (pour ? 256 : 1) && socket->bytesToWrite() < 1024 * 1024; ++i)
                socket->write(line);
        });
        timer->start(pour ? 1 : 10);
    }

    // The size of a body sent at once. For a dripped body it is only the number announced in the
    // header.
    qint64 m_length;
    std::chrono::milliseconds m_drip;
    bool m_announcesLength;
    bool m_staysOpen;
    Headers m_headers;
};

// Endpoints of the shapes the features use: a paged list with a query, one
// resource, and a DELETE without body.
APIEndpoint listCalls(const std::optional<QString> &search = std::nullopt)
{
    // The order of the items matters: resolvesAgainstBase compares the query as text, with the
    // limit before the search.
    QList<APIEndpoint::QueryItem> query {{QStringLiteral("limit"), QStringLiteral("20")}};
    if (search)
        query.append({QStringLiteral("search"), *search});
    return APIEndpoint::get(QStringLiteral("api/calls/"), query);
}

APIEndpoint getCall(const QString &id)
{
    // The path has no leading slash, so it is resolved below the path of the base URL and keeps a
    // prefix there. The id goes through pathSegment so that its characters stay within one
    // segment.
    return APIEndpoint::get(QStringLiteral("api/calls/") + APIEndpoint::pathSegment(id) + u'/');
}

APIEndpoint deleteKnowledge(const QString &id)
{
    return APIEndpoint::remove(QStringLiteral("api/knowledge/") + APIEndpoint::pathSegment(id) + u'/');
}

} // namespace

// Tests that need a session build their own SessionFixture, so tokens, queued replies and request
// counts don't carry over from one test or row to the next.
class TestNetworkClient : public QObject
{
    Q_OBJECT

private slots:
    // An id that would name another resource once the path is resolved never
    // leaves: the request fails as an invalid address and the server sees
    // nothing.
    void idsThatAreNotNamesAreRefused_data()
    {
        // Sent as they are, these ids would change the target of a DELETE: "api/knowledge/../"
        // resolves to "api/", and "." or an empty id points at the list and not at one entry.
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void idsThatAreNotNamesAreRefused()
    {
        QFETCH(QString, id);
        SessionFixture f;
        // Without a session the request would fail for want of a token, and the test would say
        // nothing about the id.
        f.signIn();
        // Taken after signing in, so that only the request under test could raise the count.
        const qsizetype before = f.server.requests().size();
        const auto error = f.send(deleteKnowledge(id));
        QVERIFY(error);
        QCOMPARE(error->kind(), APIError::Kind::InvalidURL);
        QCOMPARE(f.server.requests().size(), before);
    }

    // The deadline covers the whole exchange: a server that sends a byte now
    // and then cannot keep a request open; a reply past the size bound is
    // refused as a decoding error as soon as it passes the bound, announced
    // or not (an unannounced one left open ends well before the deadline).
    //
    // The headers are bytes of the reply: headers that never end, poured or
    // dripped, are cut at the header bound within moments, well before the
    // deadline. A route's own bound, smaller than the client's, holds.
    void stalledAndHugeRepliesEnd_data()
    {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("dripMs");
        QTest::addColumn<bool>("announcesLength");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("headers");
        QTest::addColumn<qint64>("routeBound"); // 0: the client's
        // The expected APIError::Kind as an int, or -1 for a reply that must succeed.
        QTest::addColumn<int>("kind");
        const int end = int(Headers::End);
        // The only row meant to run into the deadline, and so the only one that expects a network
        // error.
        QTest::newRow("dripping") << qint64(1000) << 100 << true << false << end << qint64(0)
                                  << int(APIError::Kind::NetworkError);
        // 4 MiB against the client's bound of 1 MiB set in the test. The announced length alone
        // already tells that the reply is too large.
        QTest::newRow("huge, announced") << qint64(4 << 20) << 0 << true << false << end << qint64(0)
                                         << int(APIError::Kind::DecodingError);
        QTest::newRow("huge, unannounced")
            << qint64(4 << 20) << 0 << false << false << end << qint64(0) << int(APIError::Kind::DecodingError);
        // Neither a length nor a close tells the client anything here; counting the bytes as they
        // arrive is the only way to end this before the deadline.
        QTest::newRow("huge, unannounced, left open")
            << qint64(4 << 20) << 0 << false << true << end << qint64(0) << int(APIError::Kind::DecodingError);
        QTest::newRow("headers pour forever")
            << qint64(0) << 0 << false << true << int(Headers::Pour) << qint64(0) << int(APIError::Kind::DecodingError);
        QTest::newRow("headers drip forever")
            << qint64(0) << 0 << false << true << int(Headers::Drip) << qint64(0) << int(APIError::Kind::DecodingError);
        // 300 KiB would pass the client's 1 MiB, so a failure shows that the route's 256 KiB was
        // applied. The next row, with 200 KiB, shows that the same bound lets a smaller reply
        // through.
        QTest::newRow("past the route's bound") << qint64(300 << 10) << 0 << true << false << end << qint64(256 << 10)
                                                << int(APIError::Kind::DecodingError);
        QTest::newRow("within the route's bound")
            << qint64(200 << 10) << 0 << true << false << end << qint64(256 << 10) << -1;
    }

    void stalledAndHugeRepliesEnd()
    {
        QFETCH(qint64, length);
        QFETCH(int, dripMs);
        QFETCH(bool, announcesLength);
        QFETCH(bool, staysOpen);
        QFETCH(int, headers);
        QFETCH(qint64, routeBound);
        QFETCH(int, kind);
        SessionFixture f;
        RawServer server(length, std::chrono::milliseconds(dripMs), announcesLength, staysOpen, Headers(headers));
        // The client talks to the raw server and takes only the auth manager from the fixture,
        // whose own server plays no part here.
        NetworkClient client(f.auth, server.url());
        // The defaults, 60 seconds and 64 MiB, are checked before the next lines replace them with
        // values small enough to test.
        QCOMPARE(client.limits().deadline, std::chrono::milliseconds(60'000));
        QCOMPARE(client.limits().maxReplyBytes, qint64(64) << 20);
        // Only the dripping reply is meant to meet the deadline; every other
        // row ends by what it sends, long before a deadline no busy machine
        // comes near.
        client.setLimits({std::chrono::milliseconds(dripMs > 0 ? 1000 : 120'000), qint64(1) << 20});
        std::optional<APIResult<QByteArray>> result;
        // Public access lets the request go out although nobody has signed in here.
        APIEndpoint endpoint = APIEndpoint(APIEndpoint::Method::Post, QStringLiteral("api/auth/v1/login/"), {},
                                           Json::object(), APIEndpoint::Access::Public);
        // The result has to be assigned back: withMaxReplyBytes hands the bounded endpoint over as
        // its return value.
        if (routeBound > 0)
            endpoint = endpoint.withMaxReplyBytes(routeBound);
        client.requestBody(endpoint, nullptr, [&](const APIResult<QByteArray> &r) { result = r; });
        // Longer than both deadlines, 1 and 120 seconds, so a client that falls back on its
        // deadline still gives a result, and the row fails on the wrong kind of error.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 180'000);
        if (kind < 0) {
            QVERIFY(*result);
            QCOMPARE(result->value().size(), length);
            return;
        }
        QVERIFY(!*result);
        // Headers that never end are cut at the header bound (a decoding
        // error), not at the deadline (a time-out).
        QCOMPARE(int(result->error().kind()), kind);
    }

    void headersAndBearer_data()
    {
        QTest::addColumn<APIEndpoint>("endpoint");
        QTest::addColumn<bool>("bearer");
        // The rows with false are the ways into a session. They must not carry a token even though
        // the test has signed in and one is at hand.
        QTest::newRow("login") << AuthEndpoints::login({QStringLiteral("x@y.z"), QStringLiteral("pw")}) << false;
        QTest::newRow("register") << AuthEndpoints::registerAccount({}) << false;
        QTest::newRow("google") << AuthEndpoints::googleLogin({}) << false;
        QTest::newRow("reset") << AuthEndpoints::resetPassword({}) << false;
        QTest::newRow("refresh") << AuthEndpoints::refreshToken({QStringLiteral("nope")}) << false;
        // Also an account route, but one that needs the bearer, so access can't be told from the
        // start of the path.
        QTest::newRow("verifyOTP") << AuthEndpoints::verifyOTP({QStringLiteral("1")}) << true;
        QTest::newRow("resendOTP") << AuthEndpoints::resendOTP() << true;
        QTest::newRow("GET calls") << listCalls() << true;
        QTest::newRow("DELETE knowledge") << deleteKnowledge(QStringLiteral("3")) << true;
    }

    void headersAndBearer()
    {
        QFETCH(APIEndpoint, endpoint);
        QFETCH(bool, bearer);
        SessionFixture f;
        const auto tokens = f.signIn();
        // The outcome is ignored because some of these requests may well be refused; the test is
        // about what was sent.
        f.send(endpoint);
        const auto requests = f.server.requests();
        // One request also means that no answer set off a refresh or a second try.
        QCOMPARE(requests.size(), 1);
        const auto &request = requests.first();
        QCOMPARE(request.method, endpoint.methodName());
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.header("ngrok-skip-browser-warning"), QByteArray("true"));
        // An absent header reads as an empty array, so the public rows compare equal only when no
        // token was sent.
        QCOMPARE(request.header("authorization"), bearer ? "Bearer " + tokens.access.toUtf8() : QByteArray());
        if (endpoint.body())
            QCOMPARE(request.body, json::dump(*endpoint.body()));
        else
            QVERIFY(request.body.isEmpty());
    }

    void resolvesAgainstBase()
    {
        SessionFixture f;
        f.signIn();
        // Both paths get an answer, so each request completes wherever it lands, and the log tells
        // how the base was resolved.
        f.server.route("GET", QStringLiteral("/prefix/api/calls/"), Reply::json(200, "{}"));
        f.server.route("GET", QStringLiteral("/api/calls/"), Reply::json(200, "{}"));
        auto sendTo = [&](const QString &base) {
            bool done = false;
            // The client is a temporary that is gone at the end of this statement, while the reply
            // is still to come. The callback has to arrive all the same.
            NetworkClient(f.auth, QUrl(base)).send(listCalls(), nullptr, [&](auto) { done = true; });
            waitUntil([&] { return done; });
        };
        sendTo(f.server.baseUrl().toString() + QStringLiteral("prefix/"));
        sendTo(f.server.baseUrl().toString() + QStringLiteral("prefix")); // loses its last segment
        const auto requests = f.server.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].path, QStringLiteral("/prefix/api/calls/"));
        QCOMPARE(requests[1].path, QStringLiteral("/api/calls/"));
        // Encoded values reach the server as sent.
        f.send(listCalls(QStringLiteral("a&b=c+d")));
        // The characters &, = and + must arrive escaped. Bare, the first would split the value in
        // two, and many servers would read the last as a blank.
        QCOMPARE(f.server.requests().last().query, QStringLiteral("limit=20&search=a%26b%3Dc%2Bd"));
    }

    void noTokenSendsNothing()
    {
        SessionFixture f;
        const auto error = f.send(listCalls());
        QVERIFY(error && error->kind() == APIError::Kind::NoTokenAvailable);
        QVERIFY(f.server.requests().isEmpty());
    }

    void statusesAndBodies()
    {
        SessionFixture f;
        f.signIn();
        const QString path = QStringLiteral("/api/knowledge/5/");
        f.server.enqueue("DELETE", path, Reply::empty(204));
        // send() wants no value, so an empty 204 is a success.
        QVERIFY(!f.send(deleteKnowledge(QStringLiteral("5"))));
        f.server.enqueue("DELETE", path, Reply::empty(204));
        // The same reply fails when the caller asks for a value: an empty body holds no JSON to
        // decode.
        const auto decoded = f.request<Json>(deleteKnowledge(QStringLiteral("5")));
        QVERIFY(!decoded && decoded.error().kind() == APIError::Kind::DecodingError);

        // Anything from 300 up counts as an error, and the error keeps the body so that callers
        // can read the server's details.
        f.server.enqueue("GET", QStringLiteral("/api/calls/1/"), Reply::json(300, R"({"x":1})"));
        const auto redirect = f.send(getCall(QStringLiteral("1")));
        QVERIFY(redirect && redirect->isHttpError(300));
        QCOMPARE(redirect->data(), QByteArray(R"({"x":1})"));

        // The queued 300 was used up by the request before, so this one gets the backend's own
        // record for call 1.
        const auto ok = f.request<Json>(getCall(QStringLiteral("1")));
        QVERIFY(ok);
        QCOMPARE(ok.value()["id"].get<int>(), 1);

        // The reply is valid JSON of the wrong shape: a call has no tokens. That must surface as a
        // decoding error and not as an escaped exception.
        const auto wrongType = f.request<AuthResponse>(getCall(QStringLiteral("1")));
        QVERIFY(!wrongType && wrongType.error().kind() == APIError::Kind::DecodingError);

        // A wrong password is an ordinary 401: no refresh on a public path.
        const auto login
            = f.send(AuthEndpoints::login({QStringLiteral("demo@parleyhound.dev"), QStringLiteral("bad")}));
        QVERIFY(login && login->isHttpError(401));
        // The fixture is signed in and has a refresh token, so a client that treated this 401 like
        // others would have used it.
        QCOMPARE(f.backend.refreshCount(), 0);
    }

    void recordDecodeErrorsBecomeDecodingErrors()
    {
        // The record has an id but no name, so wire::required throws. decode() has to catch that
        // type as well as the JSON library's own exceptions.
        const auto decoded = NetworkClient::decode<StrictRecord>(Json {{"id", 1}});
        QVERIFY(!decoded && decoded.error().kind() == APIError::Kind::DecodingError);
        QCOMPARE(NetworkClient::decode<StrictRecord>(Json {{"name", "Ana"}}).value().name, QStringLiteral("Ana"));
    }

    void transportFailure()
    {
        SessionFixture f;
        // Needed to get past the check for a token; without it the request would end before any
        // connection was tried.
        f.signIn();
        bool done = false;
        std::optional<APIError> error;
        // The test counts on nothing listening on port 1, so the connection is refused at once.
        NetworkClient(f.auth, QUrl(QStringLiteral("http://127.0.0.1:1/")))
            .send(listCalls(), nullptr, [&](const APIResult<void> &r) {
                if (!r)
                    error = r.error();
                done = true;
            });
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(error && error->kind() == APIError::Kind::NetworkError);
    }

    void concurrent401sShareOneRefresh()
    {
        SessionFixture f;
        const auto old = f.signIn();
        // Only the backend forgets the tokens. The client still believes in its own and sends it,
        // which brings the 401s.
        f.backend.expireAccessTokens();
        // Holds the refresh open long enough for the other two 401s to arrive while it runs. With
        // a quick answer the calls might not overlap, and sharing would go untested.
        f.backend.setRefreshDelay(std::chrono::milliseconds(150));
        int finished = 0;
        QList<std::optional<APIError>> errors;
        for (int i = 0; i < 3; ++i) {
            // Separate clients: the refresh is shared across all of them.
            f.client().send(getCall(QString::number(i)), nullptr, [&](const APIResult<void> &r) {
                errors.append(r ? std::nullopt : std::optional<APIError>(r.error()));
                ++finished;
            });
        }
        QVERIFY(waitUntil([&] { return finished == 3; }));
        for (const auto &error : errors)
            QVERIFY2(!error, qPrintable(error->description()));
        QCOMPARE(f.backend.refreshCount(), 1);
        const auto refreshes = f.server.requestsTo(QStringLiteral("/api/auth/v1/refresh/"));
        QCOMPARE(refreshes.size(), 1);
        // The expired access token must stay out of this request; the refresh token travels in the
        // body.
        QVERIFY(refreshes.first().header("authorization").isEmpty());
        QCOMPARE(json::parse(refreshes.first().body)->value("refresh", ""), old.refresh.toStdString());
        // Each call went out twice: once refused, once with the new token.
        const QByteArray fresh = "Bearer " + f.auth.accessToken()->toUtf8();
        QVERIFY(f.auth.accessToken() != old.access);
        // Of the six calls on these paths, the three refused ones carry the old token and don't
        // match, so the sum is 3.
        int retried = 0;
        for (const auto &request : f.server.requests())
            retried += request.path.startsWith(u"/api/calls/") && request.header("authorization") == fresh;
        QCOMPARE(retried, 3);
        // The new token must reach the keychain too, or the next launch would restore the old one.
        QCOMPARE(f.keychain->value(AuthManager::defaultService(), AuthManager::kAccessToken),
                 f.auth.accessToken()->toUtf8());
    }

    void retryRefusedAgain()
    {
        SessionFixture f;
        f.signIn();
        const QString path = QStringLiteral("/api/calls/8/");
        // The first queued 401 sets off the refresh and the second meets the retry. A client that
        // tried a third time would get the backend's normal answer, and the test would fail.
        f.server.enqueue("GET", path, Reply::json(401, "{}"));
        f.server.enqueue("GET", path, Reply::json(401, "{}"));
        const auto error = f.send(getCall(QStringLiteral("8")));
        QVERIFY(error && error->isHttpError(401));
        QCOMPARE(f.backend.refreshCount(), 1);
        // The refresh itself was accepted, so a second refusal concerns this one call and leaves
        // the session alone.
        QVERIFY(f.auth.isAuthenticated());
    }

    void refusedRefresh_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ends");
        // With 401 and 403 the server turns the refresh token down, and the session is over. A 500
        // says nothing about the token, so the user must stay signed in.
        QTest::newRow("401") << 401 << true;
        QTest::newRow("403") << 403 << true;
        QTest::newRow("500") << 500 << false;
    }

    void refusedRefresh()
    {
        QFETCH(int, status);
        QFETCH(bool, ends);
        SessionFixture f;
        f.signIn();
        f.backend.expireAccessTokens();
        f.backend.setRefreshStatus(status);
        QSignalSpy expired(&f.auth, &AuthManager::isSessionExpiredChanged);
        const auto error = f.send(listCalls());
        QVERIFY(error);
        if (ends) {
            QCOMPARE(error->kind(), APIError::Kind::SessionExpired);
            QVERIFY(!f.auth.isAuthenticated());
            QVERIFY(f.auth.isSessionExpired());
            QVERIFY(!f.keychain->contains(AuthManager::defaultService(), AuthManager::kRefreshToken));
        } else {
            // The caller sees the failure of the refresh, not the 401 that led to it.
            QVERIFY(error->isHttpError(500));
            QVERIFY(f.auth.isAuthenticated());
            QVERIFY(!f.auth.isSessionExpired());
        }
    }

    // A refresh that answers after the user signed out belongs to a session
    // that is gone: it stores nothing and its request is not sent again.
    void signOutDuringRefresh_data()
    {
        QTest::addColumn<bool>("signInAgain");
        QTest::newRow("signed out") << false;
        QTest::newRow("signed in again") << true;
    }

    void signOutDuringRefresh()
    {
        QFETCH(bool, signInAgain);
        SessionFixture f;
        f.signIn();
        f.backend.expireAccessTokens();
        f.backend.setRefreshDelay(std::chrono::milliseconds(200));
        std::optional<APIResult<void>> result;
        f.client().send(listCalls(), nullptr, [&](const APIResult<void> &r) { result = r; });
        // Signing out must fall between the arrival of the refresh and its answer. The count shows
        // the arrival, and the delay of 200 ms leaves room before the answer.
        QVERIFY(waitUntil([&] { return f.backend.refreshCount() == 1; }));
        f.auth.logout();
        std::optional<devserver::Backend::Tokens> next;
        if (signInAgain)
            next = f.signIn();
        QVERIFY(waitUntil([&] { return result.has_value(); }));
        QVERIFY(!*result);
        QCOMPARE(result->error().kind(), APIError::Kind::SessionExpired);
        // Just the first, refused call. A second one would mean that the old request was sent
        // again, perhaps under the new user's token.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/calls/")).size(), 1);
        // The user chose to leave, so the session must not be reported as expired even though the
        // pending request fails with that kind.
        QVERIFY(!f.auth.isSessionExpired());
        const QString service = AuthManager::defaultService();
        if (next) {
            QVERIFY(f.auth.isAuthenticated());
            // The late answer carries tokens of the old session. Neither memory nor the keychain
            // may take them over the new ones.
            QCOMPARE(f.auth.accessToken(), next->access);
            QCOMPARE(f.keychain->value(service, AuthManager::kAccessToken), next->access.toUtf8());
            QCOMPARE(f.keychain->value(service, AuthManager::kRefreshToken), next->refresh.toUtf8());
        } else {
            QVERIFY(!f.auth.isAuthenticated());
            QVERIFY(!f.auth.accessToken());
            for (const QString &account : {AuthManager::kAccessToken, AuthManager::kRefreshToken,
                                           AuthManager::kTokenExpiry, AuthManager::kUserData})
                QVERIFY2(!f.keychain->contains(service, account), qPrintable(account));
        }
    }

    void noRefreshTokenEndsSession()
    {
        SessionFixture f;
        f.signIn();
        // Taken out behind the manager's back, so the session looks intact until a refresh needs
        // the token.
        f.keychain->remove(AuthManager::defaultService(), AuthManager::kRefreshToken, nullptr, {});
        f.backend.expireAccessTokens();
        const auto error = f.send(listCalls());
        QVERIFY(error && error->kind() == APIError::Kind::SessionExpired);
        QVERIFY(f.auth.isSessionExpired());
        // With no token to present, the session ends without asking the server.
        QCOMPARE(f.backend.refreshCount(), 0);
    }
};

// Networking and timers need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestNetworkClient)
#include "tst_networkclient.moc"
