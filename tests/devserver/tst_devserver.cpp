/*
 * Drives the scripted HTTP and WebSocket server over real loopback connections, then checks the
 * frame scripts that come with it. Each connection test makes its own DevServer, so routes, queued
 * replies and recorded requests do not carry over from one to the next. Client and server share
 * one thread: the waits run the event loop that serves both sides, and a blocking call in their
 * place would stall the exchange. The script test needs no server and compares each script as
 * written with the copy prepared for a call.
 */
#include "devserver/DevServer.h"
#include "devserver/FrameScript.h"
#include "devserver/HttpExchange.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

using ph::devserver::DevServer;
using ph::devserver::FrameScript;
using ph::devserver::Reply;

namespace {

using Answer = ph::test::HttpAnswer;

// Sends each request with the bearer token "abc", which the recording test later looks for in the
// stored headers.
Answer send(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url, const QByteArray &body = {})
{
    return ph::test::exchange(network, method, url, body, "abc");
}

} // namespace

class TestDevServer : public QObject
{
    Q_OBJECT

private slots:
    void scriptedRepliesAndRecording()
    {
        DevServer server;
        QVERIFY(server.listen());
        QCOMPARE(server.baseUrl().host(), QStringLiteral("127.0.0.1"));
        // The pattern also covers /api/calls/7/, yet the route for that exact path must win there.
        // It has to match an empty tail too: /api/calls/?page=2 is answered from here, with the
        // query left out of the match.
        server.route("GET", QStringLiteral("/api/calls/*"), Reply::json(200, R"({"results":[]})"));
        server.route("GET", QStringLiteral("/api/calls/7/"), Reply::json(200, R"({"id":7})"));
        // A queued reply goes ahead of the route and is used once: the first request for call 7
        // gets 401, the second gets the routed 200.
        server.enqueue("GET", QStringLiteral("/api/calls/7/"), Reply::json(401, R"({"detail":"expired"})"));
        server.route("POST", QStringLiteral("/api/echo/"),
                     [](const ph::devserver::Request &request) { return Reply::json(201, request.body); });

        QNetworkAccessManager network;
        const QUrl base = server.baseUrl();
        QCOMPARE(send(network, "GET", base.resolved(QUrl(QStringLiteral("api/calls/7/")))).status, 401);
        const Answer second = send(network, "GET", base.resolved(QUrl(QStringLiteral("api/calls/7/"))));
        QCOMPARE(second.status, 200);
        QCOMPARE(second.body, QByteArray(R"({"id":7})"));
        QCOMPARE(send(network, "GET", base.resolved(QUrl(QStringLiteral("api/calls/?page=2")))).body,
                 QByteArray(R"({"results":[]})"));
        QCOMPARE(send(network, "POST", base.resolved(QUrl(QStringLiteral("api/echo/"))), "{\"a\":1}").body,
                 QByteArray("{\"a\":1}"));
        QCOMPARE(send(network, "GET", base.resolved(QUrl(QStringLiteral("nowhere")))).status, 404);

        // Requests are kept in order of arrival: 0 and 1 are call 7, 2 is the list, 3 is the echo
        // and 4 is the unknown path, which is recorded although it got a 404. Adding a request
        // above shifts these indexes.
        const auto calls = server.requests();
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls.at(2).query, QStringLiteral("page=2"));
        QCOMPARE(calls.at(0).header("authorization"), QByteArray("Bearer abc"));
        QCOMPARE(calls.at(3).body, QByteArray("{\"a\":1}"));
    }

    void webSocketsReachTheirHandler()
    {
        DevServer server;
        QVERIFY(server.listen());
        QString seenToken;
        // Registered for the start of a path: the client below opens /ws/coach/9/ and still
        // arrives here, with the query intact in the URL.
        server.onWebSocket(QStringLiteral("/ws/coach/"), [&](QWebSocket *socket, const QUrl &url) {
            seenToken = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
            connect(socket, &QWebSocket::textMessageReceived, socket,
                    [socket](const QString &text) { socket->sendTextMessage(QStringLiteral("echo:") + text); });
        });

        QWebSocket client;
        QSignalSpy received(&client, &QWebSocket::textMessageReceived);
        // The message waits for the connected signal, because nothing can be sent before the
        // handshake is done.
        connect(&client, &QWebSocket::connected, &client, [&] { client.sendTextMessage(QStringLiteral("ping")); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/coach/9/?token=t1").arg(server.port())));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("echo:ping"));
        // The echo has arrived by now, so the handler has run and the token is set.
        QCOMPARE(seenToken, QStringLiteral("t1"));

        QWebSocket stranger; // no handler: refused before the handshake
        QSignalSpy opened(&stranger, &QWebSocket::connected);
        QSignalSpy closed(&stranger, &QWebSocket::disconnected);
        stranger.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/other/").arg(server.port())));
        QVERIFY(closed.wait(5000));
        // Checked after the disconnect, when the attempt is over and a late connection can no
        // longer arrive.
        QCOMPARE(opened.size(), 0);
    }

    // Every script that comes with the server, played for a call starting
    // now: its pre-call pack was prepared five minutes before the call (not
    // on the day the script was written, which the live canvas would show as
    // "prepared 709d ago"); every other frame is sent as it is written.
    void scriptsArePreparedForTheirCall()
    {
        const QDateTime start = QDateTime::fromString(QStringLiteral("2026-12-16T17:00:00Z"), Qt::ISODate);
        const QStringList names = QDir(FrameScript::scriptsDirectory()).entryList({QStringLiteral("*.frames")});
        // With no scripts found, the loop would check nothing and the test would pass.
        QVERIFY(!names.isEmpty());
        int packs = 0;
        for (const QString &name : names) {
            // Scripts are looked up without their extension, so "demo.frames" would be asked for
            // as "demo".
            const auto written = FrameScript::named(QFileInfo(name).baseName());
            QVERIFY2(written, qPrintable(written ? QString() : written.error()));
            const FrameScript played = written->preparedFor(start);
            // Frames are compared by index below, so the counts must agree first.
            QCOMPARE(played.frames().size(), written->frames().size());
            for (qsizetype i = 0; i < played.frames().size(); ++i) {
                const QJsonObject frame = QJsonDocument::fromJson(played.frames().at(i).json).object();
                // Only a prepared_at at the top level marks a pack. Any other frame must keep its
                // exact bytes, so parsing and writing it again would fail here even with equal
                // content.
                if (!frame.contains(QLatin1String("prepared_at"))) {
                    QCOMPARE(played.frames().at(i).json, written->frames().at(i).json);
                    continue;
                }
                ++packs;
                QCOMPARE(frame.value(QLatin1String("prepared_at")).toString(), QStringLiteral("2026-12-16T16:55:00Z"));
                // Only the text of a pack changes; its place in time within the script stays.
                QCOMPARE(played.frames().at(i).at, written->frames().at(i).at);
            }
        }
        // Keeps the test from passing without having met a pack; the count runs over all scripts
        // together.
        QVERIFY(packs >= 3);
    }
};

QTEST_GUILESS_MAIN(TestDevServer)
#include "tst_devserver.moc"
