// The listen session against the development backend with an in-memory sound
// server: a live-coached call from start to summary, the scenario table of
// the live-coach service (late open, missed summary, closes, PLEASE_WAIT,
// malformed frame), the backend gone mid-call and back, a first dial that
// fails, a frozen transcription service, a slow link, a flood of frames on
// the legacy live-call socket, starts that fail and release everything they
// opened, the legacy mode with the fake transcription socket,
// pause, and the call record.

#include "devserver/FrameScript.h"
#include "ListenFixture.h"
#include "livecall/FrameRouter.h"
#include "livecoach/CallLifecycleService.h"
#include "livecoach/LiveCoachAudioEncoder.h"
#include "platform/audio/FakeAudioServer.h"
#include "support/FreezingRelay.h"

#include <QDeadlineTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QWebSocket>

#include <atomic>

using namespace ph;
using namespace ph::livecoach;
using namespace ph::listen;
using namespace std::chrono_literals;
using ph::test::ListenFixture;

namespace {

Json body(const devserver::Request &request)
{
    return ph::json::parse(request.body).value_or(Json());
}

// Passes the bytes of every connection both ways to a server on this
// computer, except, while held, what the client sends: then it reads at most
// a few kilobytes of it into a small receive buffer, so what the client
// sends waits on the client's side, as on a link that carries nothing for a
// while. Released, it passes on what waited and all that follows.
class HoldingRelay : public QObject
{
public:
    explicit HoldingRelay(quint16 targetPort)
        : m_targetPort(targetPort)
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("the relay cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                client->setParent(this);
                client->setReadBufferSize(16 * 1024);
                client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
                auto *server = new QTcpSocket(this);
                m_links.append(std::pair {QPointer<QTcpSocket>(client), QPointer<QTcpSocket>(server)});
                const auto pass = [this, client, server] {
                    this->pass(client, server);
                };
                connect(client, &QTcpSocket::readyRead, this, pass);
                connect(server, &QTcpSocket::readyRead, this, pass);
                connect(server, &QTcpSocket::connected, this, pass);
                connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
                connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                server->connectToHost(QHostAddress::LocalHost, m_targetPort);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        for (const auto &[client, server] : std::as_const(m_links))
            pass(client, server);
    }

private:
    void pass(QTcpSocket *client, QTcpSocket *server)
    {
        if (!client || !server || server->state() != QAbstractSocket::ConnectedState)
            return;
        if (server->bytesAvailable() > 0)
            client->write(server->readAll());
        if (!m_held && client->bytesAvailable() > 0)
            server->write(client->readAll());
    }

    QTcpServer m_server;
    const quint16 m_targetPort;
    QList<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> m_links;
    bool m_held = false;
};

// A FreezingRelay, never frozen, on a thread of its own: it takes what the
// client sends as it comes, whatever this thread is doing, as a service on
// another computer does.
class ReadingRelay : public QThread
{
public:
    explicit ReadingRelay(quint16 targetPort)
        : m_targetPort(targetPort)
    {
        start();
        m_listening.acquire();
    }
    ~ReadingRelay() override
    {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }

protected:
    void run() override
    {
        test::FreezingRelay relay(m_targetPort);
        m_port = relay.port();
        m_listening.release();
        exec();
    }

private:
    const quint16 m_targetPort;
    std::atomic<quint16> m_port = 0;
    QSemaphore m_listening;
};

} // namespace

class TestListenSession : public QObject
{
    Q_OBJECT

private slots:
    // Questions asked during the call go to the backend's quick-question
    // endpoint and their answers, or the failure sentence, join the chat.
    void inCallQuestionsReachTheBackend()
    {
        ListenFixture f(true, true);
        f.signIn();
        QVERIFY(!f.start());
        f.server.route("POST", QStringLiteral("/api/askai/quick/"),
                       devserver::Reply::json(200, R"({"response":"The budget was approved in May."})"));
        f.liveCall.sendChatMessage(QStringLiteral("What about budget?"));
        QVERIFY(f.runUntil([&] { return f.liveCall.chatMessages().size() == 2; }));
        QCOMPARE(f.liveCall.chatMessages().last().text, QStringLiteral("The budget was approved in May."));
        const auto asked = f.server.requestsTo(QStringLiteral("/api/askai/quick/"));
        QCOMPARE(asked.size(), 1);
        const Json body = *json::parse(asked.first().body);
        QCOMPARE(body.at("message").get<std::string>(), "What about budget?");
        QCOMPARE(body.at("call_id").get<qint64>(), 1);

        f.server.route("POST", QStringLiteral("/api/askai/quick/"), devserver::Reply::empty(500));
        f.liveCall.sendChatMessage(QStringLiteral("And the timeline?"));
        QVERIFY(f.runUntil([&] { return f.liveCall.chatMessages().size() == 4; }));
        QCOMPARE(f.liveCall.chatMessages().last().text, records::ChatMessage::failureText());
        QVERIFY(!f.liveCall.isChatLoading());
        QVERIFY(f.stop());
    }

    // The backend dies mid-call (every socket dropped without a close frame,
    // new connections refused for a while): the call goes on, the live-call
    // state shows the lost connection, the coach socket and the side socket
    // are dialled again with growing pauses until the backend is back, and
    // the bar's line goes. An end of the call that the backend does not hear
    // is kept and asked again until it is.
    void theBackendGoneMidCallIsToldAndDialledAgain_data()
    {
        QTest::addColumn<bool>("liveCoachMode");
        QTest::newRow("live coach") << true;
        QTest::newRow("legacy") << false;
    }

    void theBackendGoneMidCallIsToldAndDialledAgain()
    {
        QFETCH(bool, liveCoachMode);
        using Banner = livecall::LiveCallState::BannerKind;
        ListenFixture f(liveCoachMode, true);
        f.signIn();
        f.coach.scenario().script.clear();
        QSignalSpy lost(f.session.get(), &ListenOrchestrator::coachConnectionLostChanged);
        QVERIFY(!f.start());
        const auto coachConnections = [&] {
            return liveCoachMode ? f.coach.connections() : f.coach.legacyConnections();
        };
        QVERIFY(f.runUntil(
            [&] {
                return coachConnections() == 1 && (!liveCoachMode || f.coach.progressionConnections() == 1)
                    && (!liveCoachMode || f.session->liveCoachSocket().isReady());
            },
            100ms));

        f.server.refuseWebSockets(QStringLiteral("/"));
        QVERIFY(f.coach.dropAllSockets() >= 2);
        QVERIFY(f.runUntil([&] { return f.session->coachConnectionLost(); }, 100ms));
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::ConnectionLost);
        // Dials meet a backend that is still away.
        for (int i = 0; i < 3; ++i) {
            f.manualClock->advance(5s);
            QTest::qWait(50);
        }
        QVERIFY(f.session->isListening());
        QVERIFY(f.session->coachConnectionLost());
        QVERIFY(f.owner.closes.isEmpty());
        QVERIFY(f.owner.shown.isEmpty());
        QCOMPARE(coachConnections(), 1);

        f.server.refuseWebSockets(QStringLiteral("/"), false);
        QVERIFY(f.runUntil(
            [&] { return !f.session->coachConnectionLost() && !f.session->transcriptionConnectionLost(); }, 1s));
        QCOMPARE(coachConnections(), 2);
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::None);
        QCOMPARE(lost.size(), 2);
        if (liveCoachMode) {
            QVERIFY(f.runUntil([&] { return f.coach.progressionConnections() == 2; }, 1s));
            // Audio flows to the new connection.
            QVERIFY(f.runUntil([&] { return f.session->liveCoachSocket().isReady(); }, 100ms));
            const int before = f.coach.side(QStringLiteral("rep")).frames;
            f.feedAudio(3);
            QVERIFY(f.runUntil([&] { return f.coach.side(QStringLiteral("rep")).frames > before; }, 100ms));
        }

        // The end of the call is not heard the first time: kept and asked again.
        f.server.enqueue("PATCH", QStringLiteral("/api/calls/1/"), devserver::Reply::empty(503));
        QVERIFY(f.stop());
        QVERIFY(!f.session->coachConnectionLost());
        QCOMPARE(f.session->unfinishedCalls(), QStringList {QStringLiteral("call:1")});
        QVERIFY(f.coach.endedCalls().isEmpty());
        const auto endedAt = [&](qsizetype at) {
            return QString::fromStdString(
                body(f.server.requestsTo(QStringLiteral("/api/calls/1/")).at(at)).value("ended_at", std::string()));
        };
        const QString firstEnd = endedAt(f.server.requestsTo(QStringLiteral("/api/calls/1/")).size() - 1);
        QVERIFY(QDateTime::fromString(firstEnd, Qt::ISODateWithMs).isValid());
        const QDateTime stoppedAt = f.manualClock->now();
        // The backend takes the end a minute later, with the time the call ended.
        QVERIFY(f.runUntil([&] { return f.session->unfinishedCalls().isEmpty(); }, 10s));
        QCOMPARE(f.coach.endedCalls(), QStringList {QStringLiteral("1")});
        QVERIFY(stoppedAt.secsTo(f.manualClock->now()) >= 60);
        QCOMPARE(endedAt(f.server.requestsTo(QStringLiteral("/api/calls/1/")).size() - 1), firstEnd);
        QTRY_VERIFY(f.nothingOpen());
    }

    // The live-coach socket's first dial meets a backend that refuses it:
    // the call starts all the same, the bar says the connection is lost, and
    // the socket is dialled again until the backend takes it.
    void aFailedFirstDialIsToldAndDialledAgain()
    {
        using Banner = livecall::LiveCallState::BannerKind;
        ListenFixture f(true, true);
        f.signIn();
        f.coach.scenario().script.clear();
        f.server.refuseWebSockets(QStringLiteral("/ws/coach/"));
        QSignalSpy lost(f.session.get(), &ListenOrchestrator::coachConnectionLostChanged);
        QVERIFY(!f.start());
        QVERIFY(f.runUntil([&] { return f.session->coachConnectionLost(); }, 100ms));
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::ConnectionLost);
        QVERIFY(f.session->isListening());
        QVERIFY(f.owner.closes.isEmpty());

        f.server.refuseWebSockets(QStringLiteral("/ws/coach/"), false);
        QVERIFY(f.runUntil([&] { return f.session->liveCoachSocket().isReady(); }, 1s));
        QVERIFY(!f.session->coachConnectionLost());
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::None);
        QCOMPARE(lost.size(), 2);
        QCOMPARE(f.coach.connections(), 1);
        QVERIFY(f.stop());
        QTRY_VERIFY(f.nothingOpen());
    }

    // A legacy call's transcription service freezes: after its silence the
    // bar says the live transcription's connection is lost (the coach's is
    // not); the socket is dialled again, each time with a fresh session, past
    // the six retries of its client, until the service goes on; then the
    // bar's line goes and the audio flows again.
    void aFrozenTranscriptionServiceIsToldAndDialledAgain()
    {
        using Banner = livecall::LiveCallState::BannerKind;
        ListenFixture f(false, true);
        f.signIn();
        test::FreezingRelay relay(f.server.port());
        f.coach.scenario().transcriptionPort = relay.port();
        QSignalSpy lost(f.session.get(), &ListenOrchestrator::coachConnectionLostChanged);
        QVERIFY(!f.start());
        QVERIFY(f.runUntil([&] { return f.session->gladiaService().isConnected(); }, 100ms));

        relay.freeze();
        QVERIFY(
            f.runUntil([&] { return f.session->transcriptionConnectionLost(); }, WebSocketClient::kSilenceTick, 10));
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::TranscriptionLost);
        // Every dial meets the frozen service and ends in its silence.
        const int dials = 2 + WebSocketClient::kMaxReconnectAttempts;
        QVERIFY(f.runUntil([&] { return relay.connections() == dials; }, WebSocketClient::kSilenceTick));
        QCOMPARE(f.coach.transcriptionSessions(), dials);
        QVERIFY(f.session->transcriptionConnectionLost());
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::TranscriptionLost);
        QVERIFY(f.session->isListening());

        relay.thaw();
        QVERIFY(f.runUntil([&] { return !f.session->transcriptionConnectionLost(); }, 1s));
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::None);
        QVERIFY(lost.isEmpty()); // the coach's connection was never lost
        const int chunks = f.coach.transcriptionChunks();
        f.feedAudio(2);
        QVERIFY(f.runUntil([&] { return f.coach.transcriptionChunks() == chunks + 2; }, 100ms));
        QVERIFY(f.stop());
        QTRY_VERIFY(f.nothingOpen());
    }

    // A legacy call whose transcription link carries nothing for a while:
    // the audio that cannot go while it is fresh is let go and counted, the
    // connection is kept, and the bar says the connection is too slow for
    // live transcription (not that a connection is lost). Once the link
    // carries the audio whole again, the line goes; every chunk that went
    // reaches the service.
    void aSlowTranscriptionLinkIsToldAndKept()
    {
        using Banner = livecall::LiveCallState::BannerKind;
        ListenFixture f(false, true);
        f.signIn();
        HoldingRelay relay(f.server.port());
        f.coach.scenario().transcriptionPort = relay.port();
        QSignalSpy lost(f.session.get(), &ListenOrchestrator::coachConnectionLostChanged);
        QVERIFY(!f.start());
        GladiaService &gladia = f.session->gladiaService();
        QVERIFY(f.runUntil([&] { return gladia.isConnected(); }, 100ms));
        // The capture's chunks reach the service's socket; the clock stands
        // still (the silence watch does not tick).
        int fed = 0;
        const auto feed = [&](int chunks) {
            f.feedAudio(chunks);
            fed += chunks;
            return QTest::qWaitFor([&] { return gladia.chunksSent() >= fed; }, 10'000);
        };

        relay.hold();
        while (!f.session->transcriptionTooSlow() && fed < 2'000)
            QVERIFY(feed(10));
        QVERIFY(f.session->transcriptionTooSlow());
        QVERIFY(gladia.isTooSlow());
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::TranscriptionTooSlow);
        QVERIFY(feed(20));
        QVERIFY(gladia.chunksLetGo() >= 20);
        QVERIFY(gladia.isConnected());
        QVERIFY(!f.session->transcriptionConnectionLost());

        // The link carries what waited; then it keeps up with each chunk as
        // it comes, and after a run of them the line goes.
        relay.release();
        const auto allThatWentArrived = [&] {
            return QTest::qWaitFor(
                [&] { return f.coach.transcriptionChunks() == gladia.chunksSent() - gladia.chunksLetGo(); }, 10'000);
        };
        QVERIFY(allThatWentArrived());
        const int letGo = gladia.chunksLetGo();
        int whole = 0;
        while (f.session->transcriptionTooSlow() && whole <= GladiaService::kWholeRunToRecover) {
            QVERIFY(feed(1));
            QVERIFY(allThatWentArrived());
            ++whole;
        }
        QCOMPARE(whole, GladiaService::kWholeRunToRecover);
        QCOMPARE(gladia.chunksLetGo(), letGo);
        QVERIFY(!gladia.isTooSlow());
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::None);
        QCOMPARE(f.coach.transcriptionSessions(), 1);
        QVERIFY(lost.isEmpty());
        QVERIFY(f.stop());
        QTRY_VERIFY(f.nothingOpen());
    }

    // The same for a live-coached call, whose audio goes to the live-coach
    // socket: the backend's link carries nothing for a while; the audio
    // that cannot go while fresh is let go, the connection is kept and the
    // bar says the connection is too slow for live transcription; once the
    // link carries the audio again the line goes and audio reaches the coach.
    void aSlowLiveCoachLinkIsToldAndKept()
    {
        using Banner = livecall::LiveCallState::BannerKind;
        ListenFixture f(true, true);
        HoldingRelay relay(f.server.port());
        f.configure(true, QStringLiteral("http://127.0.0.1:%1").arg(relay.port()));
        f.signIn();
        f.coach.scenario().script.clear();
        QSignalSpy lost(f.session.get(), &ListenOrchestrator::coachConnectionLostChanged);
        QVERIFY(!f.start());
        LiveCoachWebSocketService &ws = f.session->liveCoachSocket();
        QVERIFY(f.runUntil([&] { return ws.isReady(); }, 100ms));

        relay.hold();
        for (int fed = 0; !ws.isTooSlow() && fed < 5'000; fed += 10) {
            f.feedAudio(10);
            (void)QTest::qWaitFor([&] { return ws.isTooSlow(); }, 100);
        }
        QVERIFY(ws.isTooSlow());
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::TranscriptionTooSlow);
        QVERIFY(ws.audioFramesLetGo() > 0);
        QVERIFY(ws.isReady());

        // Released, the link keeps up with a stream fed as a call's.
        relay.release();
        const int before = f.coach.side(QStringLiteral("rep")).frames;
        for (int fed = 0; ws.isTooSlow() && fed < 300; ++fed) {
            f.feedAudio(1);
            (void)QTest::qWaitFor([&] { return !ws.isTooSlow(); }, 100);
        }
        QVERIFY(!ws.isTooSlow());
        QCOMPARE(f.liveCall.sessionBanner().kind, Banner::None);
        QVERIFY(f.runUntil([&] { return f.coach.side(QStringLiteral("rep")).frames > before; }, 0ms));
        QCOMPARE(f.coach.connections(), 1);
        QVERIFY(lost.isEmpty());
        QVERIFY(f.stop());
        QTRY_VERIFY(f.nothingOpen());
    }

    // A legacy call whose backend floods the live-call socket with frames
    // the call takes (the legacy call's own insights, stages and canvas
    // frames, over and over, a fixed number of them) while the transcription
    // service reads all it is sent, on a thread of its own. This thread is
    // busy with the flood; the call's audio keeps coming meanwhile: for every
    // frame the session takes in, the capture hands the transcription socket
    // two chunks (240 ms of the call), so that the flood holds the thread for
    // minutes of the call's audio, and what the socket was handed waits in
    // this process until the thread is free again. Neither socket is dropped
    // or dialled again; audio too late is let go, but the bar neither says a
    // connection is lost nor blames the connection's speed; every chunk the
    // socket sent reaches the service.
    void aFloodOnTheLiveCallSocketDropsNoSocket()
    {
        using Banner = livecall::LiveCallState::BannerKind;
        ListenFixture f(false, true);
        f.signIn();
        f.coach.scenario().legacyScript.clear(); // one objection as the socket opens
        f.coach.scenario().transcriptEvery = 0;
        ReadingRelay relay(f.server.port());
        f.coach.scenario().transcriptionPort = relay.port();
        QVERIFY(!f.start());
        GladiaService &gladia = f.session->gladiaService();
        WebSocketClient &liveCallSocket = f.session->liveCallSocket();
        QVERIFY(QTest::qWaitFor([&] { return gladia.isConnected() && f.liveCall.objections().size() == 1; }, 10'000));

        QStringList errors;
        int stateChanges = 0;
        QList<Banner> banners;
        QSignalSpy lost(f.session.get(), &ListenOrchestrator::coachConnectionLostChanged);
        QObject watch;
        for (WebSocketClient *socket : {&gladia.socket(), &liveCallSocket}) {
            connect(socket, &WebSocketClient::messageReceived, &watch, [&](const WebSocketClient::Message &message) {
                if (const auto *error = std::get_if<WebSocketClient::Error>(&message))
                    errors << error->description;
            });
            connect(socket, &WebSocketClient::stateChanged, &watch, [&] { ++stateChanges; });
        }
        connect(&f.liveCall, &livecall::LiveCallState::sessionBannerChanged, &watch,
                [&] { banners << f.liveCall.sessionBanner().kind; });

        // Every frame the session takes in brings two chunks of audio,
        // handed to the socket before the session goes on to the next frame.
        constexpr int kChunksPerFrame = 2;
        constexpr qint64 kChunkBytes = 23'040; // 120 ms of 48 kHz stereo 16-bit audio
        int taken = 0;
        int handed = 0;
        int notHanded = 0;
        int stretch = 0; // chunks handed over since the event loop last ran
        int longestStretch = 0;
        bool loopRan = true;
        connect(&liveCallSocket, &WebSocketClient::messageReceived, &watch,
                [&](const WebSocketClient::Message &message) {
                    if (!std::holds_alternative<QString>(message))
                        return;
                    ++taken;
                    for (int chunk = 0; chunk < kChunksPerFrame && gladia.isConnected(); ++chunk) {
                        const int before = gladia.chunksSent();
                        f.feedAudio(1);
                        // This thread waits without the event loop: it is
                        // still busy with the frame.
                        const QDeadlineTimer cap(30'000);
                        while (gladia.chunksSent() == before && !cap.hasExpired())
                            QThread::usleep(20);
                        if (gladia.chunksSent() == before) {
                            ++notHanded;
                            return;
                        }
                        ++handed;
                        if (std::exchange(loopRan, false)) {
                            stretch = 0;
                            QMetaObject::invokeMethod(
                                &watch, [&] { loopRan = true; }, Qt::QueuedConnection);
                        }
                        longestStretch = std::max(longestStretch, ++stretch);
                    }
                });

        QWebSocket *backend = nullptr;
        for (QWebSocket *socket : f.server.findChildren<QWebSocket *>()) {
            if (socket->requestUrl().path() == u"/" && socket->state() == QAbstractSocket::ConnectedState)
                backend = socket;
        }
        QVERIFY(backend);
        const auto script = devserver::FrameScript::named(QStringLiteral("legacy-call"));
        QVERIFY(script);
        const QList<devserver::FrameScript::Frame> frames
            = script->preparedFor(QDateTime::currentDateTimeUtc()).frames();
        constexpr int kFlood = 2'000;
        for (int i = 0; i < kFlood; ++i)
            backend->sendTextMessage(QString::fromUtf8(frames.at(i % frames.size()).json));
        QVERIFY2(QTest::qWaitFor([&] { return taken == kFlood || !errors.isEmpty(); }, 120'000),
                 qPrintable(QString::number(taken)));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(taken, kFlood);
        QCOMPARE(notHanded, 0);
        QCOMPARE(handed, kFlood * kChunksPerFrame);
        // The thread was held while more audio came than a connection may
        // leave waiting for a server that takes nothing.
        QVERIFY2(qint64(longestStretch) * kChunkBytes > WebSocketClient::kMaxUnsentBytes,
                 qPrintable(QString::number(longestStretch)));
        // Audio that waited in this process is not blamed on the link.
        QVERIFY(gladia.chunksLetGo() > 0);
        QVERIFY(!banners.contains(Banner::TranscriptionTooSlow));
        QVERIFY(!f.session->transcriptionTooSlow());

        // Every chunk that went reaches the service, and so do the next.
        const auto allThatWentArrived = [&] {
            return QTest::qWaitFor(
                [&] { return f.coach.transcriptionChunks() == gladia.chunksSent() - gladia.chunksLetGo(); }, 30'000);
        };
        QVERIFY(allThatWentArrived());
        const int arrived = f.coach.transcriptionChunks();
        QVERIFY(arrived > 0);
        f.feedAudio(3);
        QVERIFY(QTest::qWaitFor([&] { return gladia.chunksSent() == handed + 3; }, 10'000));
        QVERIFY(allThatWentArrived());
        QVERIFY(f.coach.transcriptionChunks() > arrived);

        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(stateChanges, 0);
        QVERIFY(gladia.isConnected());
        QCOMPARE(liveCallSocket.state().kind, WebSocketClient::State::Connected);
        QCOMPARE(f.coach.transcriptionSessions(), 1);
        QCOMPARE(f.coach.legacyConnections(), 1);
        QVERIFY(lost.isEmpty());
        QVERIFY(!f.session->transcriptionConnectionLost());
        QVERIFY(!banners.contains(Banner::TranscriptionLost));
        QVERIFY(!banners.contains(Banner::ConnectionLost));
        QVERIFY(f.stop());
        QTRY_VERIFY(f.nothingOpen());
    }

    // Calls a run before this one kept (the application quit while the
    // backend was away) are asked again as soon as the owner has a client,
    // before any call starts, each with the time it ended; an entry kept
    // without one (an older run's) or with one that does not read is ended
    // at the time of the retry.
    void callsKeptByAnEarlierRunAreAskedAgain()
    {
        ListenFixture f(true, true);
        f.signIn();
        const QString kept = QStringLiteral("2026-03-02T07:45:46.125Z");
        f.defaults.set(QString::fromLatin1(ListenOrchestrator::kUnfinishedCallsKey),
                       QVariantList {QVariantMap {{QStringLiteral("callId"), QStringLiteral("7")}},
                                     QVariantMap {{QStringLiteral("callId"), QStringLiteral("8")},
                                                  {QStringLiteral("endedAt"), kept}},
                                     QVariantMap {{QStringLiteral("callId"), QStringLiteral("9")},
                                                  {QStringLiteral("endedAt"), QStringLiteral("yesterday")}}});
        QCOMPARE(f.session->unfinishedCalls(),
                 (QStringList {QStringLiteral("call:7"), QStringLiteral("call:8"), QStringLiteral("call:9")}));
        f.server.enqueue("PATCH", QStringLiteral("/api/calls/7/"), devserver::Reply::empty(503));
        f.session->resumeUnfinished(f.client());
        // One call at a time, each begun on the clock (at once, or after the
        // retry pause): 7 meets a backend away and is tried again after the
        // pause, the only time the clock moves on; then 8 and 9 go.
        const auto triesOf7 = [&] {
            return f.server.requestsTo(QStringLiteral("/api/calls/7/")).size();
        };
        QVERIFY(f.runUntil([&] { return triesOf7() == 1; }, 0ms));
        for (int pause = 0; pause < 5 && triesOf7() < 2; ++pause) {
            f.manualClock->advance(ListenOrchestrator::kUnfinishedRetry);
            (void)QTest::qWaitFor([&] { return triesOf7() >= 2; }, 2'000);
        }
        QVERIFY(f.runUntil([&] { return f.session->unfinishedCalls().isEmpty(); }, 0ms));
        QCOMPARE(f.coach.endedCalls(), (QStringList {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")}));
        const auto lastEnd = [&](const char *id) {
            const auto sent = f.server.requestsTo(QStringLiteral("/api/calls/%1/").arg(QLatin1String(id)));
            return QString::fromStdString(body(sent.last()).value("ended_at", std::string()));
        };
        QCOMPARE(lastEnd("8"), kept);
        for (const char *id : {"7", "9"}) {
            const QDateTime at = QDateTime::fromString(lastEnd(id), Qt::ISODateWithMs);
            QVERIFY(at.isValid());
            QVERIFY(qAbs(at.secsTo(f.manualClock->now())) <= 60);
        }
        QVERIFY(!f.defaults.contains(QString::fromLatin1(ListenOrchestrator::kUnfinishedCallsKey)));
    }

    // The coach's connection lost while the call ends: the stop does not
    // wait for a connection that is not there, and no dial follows.
    void aStopWhileTheConnectionIsLostEndsAtOnce()
    {
        ListenFixture f(true, true);
        f.signIn();
        auto &scenario = f.coach.scenario();
        scenario.script.clear();
        scenario.dropAfterAudioFrames = 6;
        QVERIFY(!f.start());
        f.manualClock->advance(61s); // a call long enough to have a summary
        f.feedAudio(5);
        QVERIFY(f.runUntil([&] { return f.session->coachConnectionLost(); }, 100ms));
        QVERIFY(f.owner.closes.isEmpty());
        QVERIFY(f.stop(100ms));
        QVERIFY(!f.session->coachConnectionLost());
        QCOMPARE(f.liveCall.sessionBanner().kind, livecall::LiveCallState::BannerKind::None);
        // The summary the socket could not bring is recovered over REST, for
        // the call that ended.
        QVERIFY(f.runUntil([&] { return !f.session->isRecoveringSummary(); }));
        QCOMPARE(f.owner.summaries.size(), 1);
        QCOMPARE(f.owner.summaryCalls, QStringList {"1"});
        f.manualClock->advance(30s);
        QTest::qWait(50);
        QCOMPARE(f.coach.connections(), 1);
    }

    // The coach's connection drops mid-call and the backend does not answer
    // the summary path for longer than the 30 s recovery: the call is kept
    // (in the settings, so a restart keeps it too) and asked again every
    // minute until the backend answers; then its summary reaches the owner.
    void aMissedSummaryIsAskedAgainLater()
    {
        ListenFixture f(true, true);
        f.signIn();
        auto &scenario = f.coach.scenario();
        scenario.script.clear();
        scenario.onStop = devserver::LiveCoachService::OnStop::CloseOnly;
        scenario.dropAfterAudioFrames = 6;
        scenario.summaryStatuses = QList<int>(10, 503);
        QVERIFY(!f.start());
        f.manualClock->advance(61s);
        f.feedAudio(5);
        QVERIFY(f.runUntil([&] { return f.session->coachConnectionLost(); }, 100ms));
        QVERIFY(f.stop(100ms));
        QVERIFY(f.runUntil([&] { return !f.session->isRecoveringSummary(); }));
        QCOMPARE(f.owner.summaries.size(), 0);
        QCOMPARE(f.session->unfinishedCalls().filter(QStringLiteral("session:")).size(), 1);
        QVERIFY(f.defaults.contains(QString::fromLatin1(ListenOrchestrator::kUnfinishedCallsKey)));

        QVERIFY(f.runUntil([&] { return f.owner.summaries.size() == 1; }, 20s));
        QVERIFY(f.owner.summaries.first().hasContent());
        QVERIFY(f.session->unfinishedCalls().isEmpty());
        QVERIFY(!f.defaults.contains(QString::fromLatin1(ListenOrchestrator::kUnfinishedCallsKey)));
    }

    // The coach goes silent mid-call (its socket open, not a frame back):
    // after a few seconds the session shows it stalled; the next frame from
    // it (a pong) clears that.
    void aSilentCoachIsShownStalled()
    {
        ListenFixture f(true, true);
        f.signIn();
        auto &scenario = f.coach.scenario();
        scenario.script.clear();
        QSignalSpy stalled(f.session.get(), &ListenOrchestrator::coachStalledChanged);
        QVERIFY(!f.start());
        QTRY_VERIFY(f.session->liveCoachSocket().isReady() && f.session->isListening());
        f.feedAudio(3);
        f.manualClock->advance(ListenOrchestrator::kCoachSilence - 1s);
        QVERIFY(!f.session->coachStalled());
        f.manualClock->advance(2s);
        QTRY_VERIFY(f.session->coachStalled());
        QCOMPARE(stalled.size(), 1);
        f.manualClock->advance(25s); // a ping, answered
        QTRY_VERIFY(!f.session->coachStalled());
        QCOMPARE(stalled.size(), 2);
        QCOMPARE(stalled.at(1).at(0).toBool(), false);
        QVERIFY(f.stop());
        QVERIFY(!f.session->coachStalled());
    }

    // The capture loses a side mid-call: the other side still reaches the
    // coach and the live-call state names the lost one. With both sides
    // lost, or the sound server gone for good, the session ends the call and
    // says why; a sound server that returns is reopened and the notice goes.
    void aLostCaptureSideIsNamed_data()
    {
        using Problem = livecall::LiveCallState::CaptureProblem;
        QTest::addColumn<QStringList>("lost"); // sources whose device goes away, or "server"
        QTest::addColumn<bool>("serverReturns");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("notice");
        QTest::newRow("microphone lost")
            << QStringList {"mic"} << false << Problem::MicrophoneLost
            << "The microphone was lost. Coaching goes on with the other side of the call only.";
        QTest::newRow("system audio lost") << QStringList {"speakers.monitor"} << false << Problem::SystemAudioLost
                                           << "The system audio was lost. Coaching goes on with your microphone only.";
        QTest::newRow("both lost") << QStringList {"mic", "speakers.monitor"} << false << Problem::EndedAllAudioLost
                                   << "The microphone and the system audio were both lost, so the call was ended.";
        QTest::newRow("sound server gone for good")
            << QStringList {"server"} << false << Problem::EndedSoundServerGone
            << "The sound server went away and did not come back, so the call was ended.";
        QTest::newRow("sound server back") << QStringList {"server"} << true << Problem::None << "";
    }

    void aLostCaptureSideIsNamed()
    {
        using Problem = livecall::LiveCallState::CaptureProblem;
        QFETCH(QStringList, lost);
        QFETCH(bool, serverReturns);
        QFETCH(Problem, problem);
        QFETCH(QString, notice);
        ListenFixture f(true, true);
        f.signIn();
        QVERIFY(!f.start());
        QTRY_VERIFY(f.session->liveCoachSocket().isReady());
        f.feedAudio(3);
        QTRY_VERIFY(f.coach.side(QStringLiteral("rep")).frames >= 3
                    && f.coach.side(QStringLiteral("prospect")).frames >= 3);

        if (lost == QStringList {"server"}) {
            f.fakeAudio.setState(platform::audio::ServerState {});
            f.fakeAudio.fail(QStringLiteral("mic"));
            f.fakeAudio.fail(QStringLiteral("speakers.monitor"));
            QVERIFY(f.runUntil([&] { return f.liveCall.captureProblem() == Problem::WaitingForSoundServer; }, 0ms));
            QCOMPARE(f.liveCall.captureNotice(),
                     QStringLiteral("The sound server stopped. Waiting for it to come back…"));
            QVERIFY(f.session->isListening());
            if (serverReturns)
                f.fakeAudio.setState(platform::audio::FakeAudioServer::desktopState());
            else
                f.manualClock->advance(capture::AudioCaptureService::kSoundServerWait);
        } else {
            for (const QString &source : lost) {
                f.fakeAudio.refuseSource(source);
                f.fakeAudio.fail(source);
            }
        }
        const bool endsTheCall = problem == Problem::EndedAllAudioLost || problem == Problem::EndedSoundServerGone;
        QVERIFY(f.runUntil([&] {
            return f.liveCall.captureProblem() == problem && f.session->isListening() != endsTheCall
                && f.fakeAudio.openSources().size()
                == (endsTheCall                    ? 0
                        : problem == Problem::None ? 2
                                                   : 1);
        }));
        QCOMPARE(f.liveCall.captureNotice(), notice);

        if (endsTheCall) {
            // Ended as any call is, and the owner was told why.
            QCOMPARE(f.owner.shown, QStringList {notice});
            QVERIFY(f.runUntil([&] { return f.coach.endedCalls() == QStringList {"1"}; }));
            QTRY_VERIFY(f.nothingOpen());
            QCOMPARE(f.liveCall.captureNotice(), notice); // still there to read after the call
            return;
        }
        // The working side still reaches the coach; the lost one is silent.
        const int repBefore = f.coach.side(QStringLiteral("rep")).frames;
        const int prospectBefore = f.coach.side(QStringLiteral("prospect")).frames;
        f.feedAudio(5);
        const bool micWorks = problem != Problem::MicrophoneLost;
        const bool systemWorks = problem != Problem::SystemAudioLost;
        QTRY_VERIFY((f.coach.side(QStringLiteral("rep")).frames >= repBefore + 5) == micWorks
                    && (f.coach.side(QStringLiteral("prospect")).frames >= prospectBefore + 5) == systemWorks);
        QVERIFY(f.owner.shown.isEmpty());
        QVERIFY(f.stop());
        QCOMPARE(f.liveCall.captureNotice(), QString());
    }

    // A call from start to summary: the call record, both sides' audio in
    // whole frames, the scripted frames in the live-call state, the call
    // kind, the cue vote, pings, then stop with the summary and the end.
    void liveCoachedCallEndToEnd()
    {
        ListenFixture f(true, true);
        f.signIn();
        f.preCall.setNewCallForm(QStringLiteral("acme.test"), QStringLiteral("Met at the fair"), QStringLiteral("Dana"),
                                 false);
        QVERIFY(!f.start());
        QVERIFY(f.session->isListening());
        QCOMPARE(f.session->callSession()->callId, QStringLiteral("1"));
        QCOMPARE(f.liveCall.currentCallId().value_or(QString()), QStringLiteral("1"));
        QStringList calls = devserver::methodsAndPaths(f.server.requests());
        QCOMPARE(calls.filter(QStringLiteral("POST /api/contacts/")).size(), 2);
        QCOMPARE(calls.filter(QStringLiteral("POST /api/calls/1/participants/")).size(), 2);
        // Without preparation the context goes in a PATCH of its own.
        const auto patches = f.server.requestsTo(QStringLiteral("/api/calls/1/"));
        QCOMPARE(patches.size(), 1);
        QVERIFY(body(patches.first())["processed_context"] == "Met at the fair");
        QVERIFY(body(f.server.requestsTo(QStringLiteral("/api/calls/")).first())["is_preparation_required"] == false);

        QTRY_VERIFY(f.session->liveCoachSocket().isReady());
        f.feedAudio(10);
        QTRY_VERIFY(f.coach.side(QStringLiteral("rep")).frames >= 10);
        QTRY_VERIFY(f.coach.side(QStringLiteral("prospect")).frames >= 10);
        for (const QString &source : {QStringLiteral("rep"), QStringLiteral("prospect")}) {
            const auto side = f.coach.side(source);
            QCOMPARE(side.badFrames, 0);
            QVERIFY2(side.rms() > 0.1, qPrintable(source));
        }
        QVERIFY(f.coach.side(QStringLiteral("rep")).rms() > f.coach.side(QStringLiteral("prospect")).rms());
        // Sent at every "session_ready" (the script's own included).
        QCOMPARE(f.coach.callKinds().first(), QStringLiteral("external"));
        f.callKinds.override(CallKind::InternalCall);
        QTRY_COMPARE(f.coach.callKinds().last(), QStringLiteral("internal"));

        // The script up to its "cleared" checkpoint, eight times as fast.
        QVERIFY(f.runUntil([&] { return f.liveCall.cueHistory().size() == 1 && !f.liveCall.activeCuePill(); }, 100ms));
        QCOMPARE(f.liveCall.cueHistory().first().id, QStringLiteral("cue-1"));
        QCOMPARE(f.liveCall.objections().size(), 1);
        QCOMPARE(f.liveCall.directorUpdate()->unaskedQuestion, QStringLiteral("Who signs off?"));
        QCOMPARE(f.liveCall.canvas()->talkDynamics()->repShareTotal, 0.62);
        QVERIFY(f.liveCall.canvas()->precall());
        QCOMPARE(f.coach.progressionConnections(), 1);
        // They came through the session's one frame router.
        using Route = livecall::FrameRouter::Route;
        QCOMPARE(f.session->frameRouter().count(Route::Cue), 2); // the cue and the settled draft
        QCOMPARE(f.session->frameRouter().count(Route::Insight), 2);
        QCOMPARE(f.session->frameRouter().count(Route::Canvas), 5);

        // The user's vote on a cue goes back as feedback.
        f.liveCall.applyCueFrame(CueFrame {QStringLiteral("cue-9"),
                                           QStringLiteral("question"),
                                           QStringLiteral("Ask"),
                                           QStringLiteral("who signs"),
                                           {},
                                           {},
                                           {}});
        f.liveCall.voteCuePill(true);
        QTRY_COMPARE(f.coach.cueFeedback().size(), 1);
        QVERIFY(f.coach.cueFeedback().first().contains(R"("cue_text":"Ask - who signs")"));

        // Pings every 25 s, answered.
        f.manualClock->advance(51s);
        QTRY_COMPARE(f.coach.pings(), 2);

        QVERIFY(f.stop());
        QCOMPARE(f.owner.summaries.size(), 1);
        QVERIFY(f.owner.summaries.first().hasContent());
        // Said with the call it sums up, which the summary card opens.
        QCOMPARE(f.owner.summaryCalls, QStringList {"1"});
        QCOMPARE(f.owner.unavailable, 1); // the start's reset only
        QCOMPARE(f.coach.stops(), 1);
        QCOMPARE(f.coach.endedCalls(), QStringList {"1"});
        QTRY_VERIFY(f.nothingOpen());
        QVERIFY(!f.liveCall.currentCallId());
        QVERIFY(!f.session->isRecoveringSummary());
    }

    void scenarios_data()
    {
        QTest::addColumn<int>("lateOpenMs");
        QTest::addColumn<bool>("summaryOnStop"); // false: the service closes without one
        QTest::addColumn<QList<int>>("summaryStatuses");
        QTest::addColumn<int>("closeCode");
        QTest::addColumn<int>("pleaseWait");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<bool>("longCall");
        QTest::addColumn<QString>("shown"); // what the user is told
        QTest::addColumn<QString>("summary"); // "socket", "recovered", "unavailable" or "none"
        QTest::addColumn<int>("endAttempts");

        QTest::newRow("late open") << 400 << true << QList<int>() << 0 << 0 << false << false << ""
                                   << "socket" << 1;
        QTest::newRow("summary missed, REST 404 then 200")
            << 0 << false << QList<int> {404} << 0 << 0 << false << true << ""
            << "recovered" << 1;
        QTest::newRow("summary missed, REST 403") << 0 << false << QList<int> {403} << 0 << 0 << false << true << ""
                                                  << "unavailable" << 1;
        QTest::newRow("summary missed, short call") << 0 << false << QList<int>() << 0 << 0 << false << false << ""
                                                    << "none" << 1;
        QTest::newRow("close 4401 mid-call")
            << 0 << true << QList<int>() << 4401 << 0 << false << false << "Session expired. Reconnecting\u2026"
            << "none" << 1;
        QTest::newRow("close 4503 mid-call") << 0 << true << QList<int>() << 4503 << 0 << false << false
                                             << "Live coach AI is temporarily unavailable. Please retry."
                                             << "none" << 1;
        QTest::newRow("close 1000 mid-call") << 0 << true << QList<int>() << 1000 << 0 << false << false << ""
                                             << "none" << 1;
        QTest::newRow("PLEASE_WAIT twice on the end") << 0 << true << QList<int>() << 0 << 2 << false << false << ""
                                                      << "socket" << 3;
        QTest::newRow("malformed frame") << 0 << true << QList<int>() << 0 << 0 << true << false << ""
                                         << "socket" << 1;
    }

    void scenarios()
    {
        QFETCH(int, lateOpenMs);
        QFETCH(bool, summaryOnStop);
        QFETCH(QList<int>, summaryStatuses);
        QFETCH(int, closeCode);
        QFETCH(int, pleaseWait);
        QFETCH(bool, malformed);
        QFETCH(bool, longCall);
        QFETCH(QString, shown);
        QFETCH(QString, summary);
        QFETCH(int, endAttempts);

        ListenFixture f(true, true);
        f.signIn();
        auto &scenario = f.coach.scenario();
        scenario.script = malformed ? QStringLiteral("normal-call") : QString();
        scenario.lateOpen = std::chrono::milliseconds(lateOpenMs);
        scenario.onStop = summaryOnStop ? devserver::LiveCoachService::OnStop::Summary
                                        : devserver::LiveCoachService::OnStop::CloseOnly;
        scenario.summaryStatuses = summaryStatuses;
        scenario.closeCode = closeCode;
        scenario.closeAfterAudioFrames = 6;
        scenario.pleaseWaitAnswers = pleaseWait;
        scenario.malformedFrame = malformed;

        QVERIFY(!f.start());
        f.feedAudio(5);
        QTRY_VERIFY(f.coach.side(QStringLiteral("rep")).frames + f.coach.side(QStringLiteral("prospect")).frames >= 6);
        if (scenario.script.isEmpty() && closeCode == 0) // the progression side socket keeps the stage
            QTRY_COMPARE(f.liveCall.currentCallStage().value_or(QString()), QStringLiteral("present_solution"));
        if (lateOpenMs > 0) {
            // Audio flows before the session is ready; the call kind waits for it
            // (told by the order the service saw, however slow this machine is).
            QTRY_COMPARE(f.coach.callKinds(), QStringList {"external"});
            QCOMPARE(f.coach.callKindsBeforeReady(), 0);
        }
        if (closeCode != 0) {
            QTRY_COMPARE(f.owner.closes.size(), 1);
            QCOMPARE(f.owner.closes.first().code(), closeCode);
            QVERIFY(!f.session->liveCoachSocket().isReady());
        }
        if (malformed)
            QVERIFY(f.runUntil([&] { return f.liveCall.cueHistory().size() == 1; }, 100ms));
        if (longCall)
            f.manualClock->advance(61s);

        if (f.session->isListening())
            QVERIFY(f.stop());
        QVERIFY(f.runUntil([&] { return !f.session->isListening(); }));
        if (summary == u"recovered" || summary == u"unavailable")
            QVERIFY(f.runUntil([&] { return !f.session->isRecoveringSummary(); }));

        QCOMPARE(f.owner.shown, shown.isEmpty() ? QStringList() : QStringList {shown});
        const int unavailable = f.owner.unavailable - 1; // the start's reset
        if (summary == u"socket" || summary == u"recovered")
            QCOMPARE(f.owner.summaries.size(), 1);
        else
            QVERIFY(f.owner.summaries.isEmpty());
        QCOMPARE(unavailable, summary == u"unavailable" ? 1 : 0);
        QCOMPARE(f.owner.preparing, longCall ? 1 : 0);
        QCOMPARE(f.coach.summaryPolls(), summary == u"recovered" ? 2 : summary == u"unavailable" ? 1 : 0);
        QCOMPARE(f.coach.endCallAttempts(), endAttempts);
        QCOMPARE(f.coach.endedCalls(), QStringList {"1"});
        QTRY_VERIFY(f.nothingOpen());
    }

    // A failed start releases what it opened and ends the call it created,
    // and the next start begins clean.
    void failedStartReleasesEverything_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("callCreated");
        // Signed out, the call record cannot be created: that fails first.
        QTest::newRow("no access token") << "token" << int(ListenStartError::Kind::CallRecord) << false;
        QTest::newRow("socket URL") << "url" << int(ListenStartError::Kind::SocketURL) << true;
        QTest::newRow("call record") << "record" << int(ListenStartError::Kind::CallRecord) << false;
        QTest::newRow("microphone") << "mic" << int(ListenStartError::Kind::Capture) << false;
        QTest::newRow("legacy transcription") << "gladia" << int(ListenStartError::Kind::Transcription) << false;
        QTest::newRow("legacy call record") << "legacy-record" << int(ListenStartError::Kind::CallRecord) << false;
    }

    void failedStartReleasesEverything()
    {
        QFETCH(QString, failure);
        QFETCH(int, kind);
        QFETCH(bool, callCreated);
        const bool legacy = failure.startsWith(u"gladia") || failure.startsWith(u"legacy");
        ListenFixture f(!legacy, true);
        if (failure != u"token")
            f.signIn();
        else
            f.coach.setTokenCheck([](const QString &) { return true; });
        if (failure == u"url")
            f.configure(true, QStringLiteral("file:///no-host/"));
        if (failure.endsWith(u"record"))
            f.server.enqueue("POST", QStringLiteral("/api/calls/"),
                             devserver::Reply::json(500, R"({"detail":"down"})"));
        if (failure == u"mic")
            f.fakeAudio.refuseSource(QStringLiteral("mic"));
        if (failure == u"gladia")
            f.server.enqueue("POST", QStringLiteral("/api/integration/gladia/websocket/"),
                             devserver::Reply::json(200, R"({"id":"1","url":"not a url"})"));
        // An earlier call left its summary flags and a prepared id behind.
        f.preCall.setExistingCallId(QString());

        const auto error = f.start();
        QVERIFY(error);
        QCOMPARE(int(error->kind), kind);
        QVERIFY(!error->message.isEmpty());
        if (failure == u"gladia")
            QCOMPARE(error->message, GladiaError::invalidWebSocketURL());
        if (failure == u"token")
            QCOMPARE(error->message, APIError::noTokenAvailable().description());
        QTRY_VERIFY(f.nothingOpen());
        QVERIFY(!f.session->callSession());
        QVERIFY(!f.liveCall.currentCallId());
        QCOMPARE(f.coach.connections(), 0);
        QTRY_COMPARE(f.coach.endedCalls(), callCreated ? QStringList {"1"} : QStringList());
        if (failure == u"mic")
            QVERIFY(f.server.requestsTo(QStringLiteral("/api/calls/")).isEmpty());

        // The next start works.
        f.fakeAudio.setState(platform::audio::FakeAudioServer::desktopState());
        f.configure(!legacy);
        if (failure == u"token")
            f.signIn();
        if (failure == u"mic") {
            // A refused source stays refused in the fake server: the check ends here.
            return;
        }
        QVERIFY(!f.start());
        QVERIFY(f.session->isListening());
        QVERIFY(f.stop());
    }

    // A prepared call is used once: a failed start consumes it, so the next
    // call creates its own; the prepared call is not ended by the failure.
    void preparedCallIdIsConsumedOnEveryOutcome()
    {
        ListenFixture f(true, true);
        f.coach.setTokenCheck([](const QString &) { return true; });
        f.preCall.setExistingCallId(QStringLiteral("77"));
        f.preCall.setPreparationRequired(true);
        const auto error = f.start(); // signed out: no token
        QVERIFY(error && error->kind == ListenStartError::Kind::NoToken);
        QVERIFY(!f.preCall.existingCallId());
        QVERIFY(!f.preCall.isPreparationRequired());
        QVERIFY(f.server.requestsTo(QStringLiteral("/api/calls/")).isEmpty());
        QVERIFY(f.coach.endedCalls().isEmpty());

        f.signIn();
        QVERIFY(!f.start());
        QCOMPARE(f.session->callSession()->callId, QStringLiteral("1"));
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/calls/")).size(), 1);
        QVERIFY(f.stop());

        // Used as it should be: no create request, empty participants.
        f.server.clearRequests();
        f.preCall.setExistingCallId(QStringLiteral("77"));
        QVERIFY(!f.start());
        QCOMPARE(f.session->callSession(), records::CallSession::prepared(QStringLiteral("77")));
        QCOMPARE(f.liveCall.currentRepId(), std::optional<QString>(QString()));
        QVERIFY(f.server.requestsTo(QStringLiteral("/api/calls/")).isEmpty());
        QTRY_COMPARE(f.coach.lastCallId(), QStringLiteral("77"));
        QVERIFY(f.stop());
        QCOMPARE(f.coach.endedCalls(), QStringList({"1", "77"}));
    }

    // A call whose socket URL cannot be built must not hand the previous
    // call's summary to recovery.
    void unbuildableSocketURLResetsTheLastCallsSummary()
    {
        ListenFixture f(true, true);
        f.signIn();
        QVERIFY(!f.start());
        QTRY_VERIFY(f.session->liveCoachSocket().lastSessionId().has_value());
        QVERIFY(f.stop());
        QVERIFY(f.session->liveCoachSocket().didReceiveSummary());

        f.configure(true, QStringLiteral("file:///no-host/"));
        QVERIFY(f.start());
        QVERIFY(!f.session->liveCoachSocket().didReceiveSummary());
        QVERIFY(!f.session->liveCoachSocket().lastSessionId());
    }

    // Legacy mode: stereo chunks to the transcription socket, transcripts
    // posted per side (dropped while paused), insights from the legacy socket.
    void legacyModeWithTheTranscriptionSocket()
    {
        ListenFixture f(false, true);
        f.signIn();
        f.coach.scenario().transcriptEvery = 2;
        QVERIFY(!f.start());
        QTRY_VERIFY(f.session->gladiaService().isConnected());
        QTRY_COMPARE(f.liveCall.objections().size(), 1); // from the legacy live-call socket
        // ... by way of the one frame router.
        QVERIFY(f.session->frameRouter().count(livecall::FrameRouter::Route::Insight) >= 1);
        QCOMPARE(f.coach.legacyConnections(), 1);
        QCOMPARE(f.coach.progressionConnections(), 0);

        f.feedAudio(4);
        QTRY_COMPARE(f.coach.transcriptionChunks(), 4);
        QCOMPARE(f.coach.badTranscriptionChunks(), 0);
        QVERIFY(f.coach.transcriptionRms(0) > f.coach.transcriptionRms(1));
        QVERIFY(f.coach.transcriptionRms(1) > 0.05);
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/api/calls/1/participants/1/transcripts/")).size(), 2);
        const auto posted = f.server.requestsTo(QStringLiteral("/api/calls/1/participants/1/transcripts/"));
        QVERIFY(body(posted.first())["message"] == "How do you report today?");
        QVERIFY(body(posted.last())["message"] == "By hand, every month.");

        QSignalSpy paused(f.session.get(), &ListenOrchestrator::isPausedChanged);
        f.session->setPaused();
        QVERIFY(f.session->isPaused());
        QSignalSpy transcripts(&f.session->gladiaService(), &GladiaService::transcriptReceived);
        f.feedAudio(4); // still streamed, but what comes back is dropped
        QTRY_COMPARE(f.coach.transcriptionChunks(), 8);
        QTRY_COMPARE(transcripts.size(), 2);
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/calls/1/participants/1/transcripts/")).size(), 2);
        f.session->setPaused();
        QCOMPARE(paused.count(), 2);

        QVERIFY(f.stop());
        QCOMPARE(f.coach.stops(), 0);
        QCOMPARE(f.coach.endedCalls(), QStringList {"1"});
        QTRY_VERIFY(f.nothingOpen());
    }

    // What a call's socket sends the moment it opens reaches the call, start
    // after start: a legacy call's live-call and transcription sockets open
    // before its call record exists, the live-coach and progression sockets
    // as the call is wired.
    void firstFrameOfEachSocketReachesTheCall_data()
    {
        QTest::addColumn<bool>("liveCoachMode");
        QTest::addColumn<QString>("socket");
        QTest::newRow("legacy live-call") << false << "live-call";
        QTest::newRow("transcription") << false << "transcription";
        QTest::newRow("live coach") << true << "live-coach";
        QTest::newRow("progression") << true << "progression";
    }
    void firstFrameOfEachSocketReachesTheCall()
    {
        QFETCH(bool, liveCoachMode);
        QFETCH(QString, socket);
        ListenFixture f(liveCoachMode, true);
        f.signIn();
        // The legacy live-call socket's script and the progression socket
        // start with their frame; the live coach's script is cut to its first
        // frame, an objection.
        f.coach.scenario().script = socket == u"live-coach" ? QStringLiteral("legacy-call") : QString();
        f.coach.scenario().scriptUntil = QStringLiteral("objection");
        f.coach.scenario().transcriptAtOpen = socket == u"transcription";
        const auto postedTranscripts = [&] {
            qsizetype posted = 0;
            for (const devserver::Request &request : f.server.requests())
                posted += request.method == "POST" && request.path.endsWith(u"/transcripts/");
            return posted;
        };
        const auto arrived = [&](int call) {
            if (socket == u"transcription")
                return postedTranscripts() == call;
            if (socket == u"progression")
                return f.liveCall.currentCallStage() == QStringLiteral("present_solution");
            return f.liveCall.objections().size() == 1;
        };
        for (int call = 1; call <= 12; ++call) {
            QVERIFY(!f.start());
            QTRY_VERIFY2_WITH_TIMEOUT(arrived(call), qPrintable(QStringLiteral("call %1").arg(call)), 20'000);
            QVERIFY(f.stop());
        }
    }

    // A call with the configuration `make run` gives the application (only
    // the development backend's address) dials nothing but that backend: the
    // REST calls, the live-coach or legacy transcription socket, the legacy
    // live-call socket and the progression socket all reach it. A host off
    // this computer would fail the test at its lookup.
    void callConfiguredAsMakeRunStaysOnThisComputer_data()
    {
        QTest::addColumn<bool>("liveCoachMode");
        QTest::newRow("legacy pipeline") << false;
        QTest::newRow("live coach") << true;
    }
    void callConfiguredAsMakeRunStaysOnThisComputer()
    {
        QFETCH(bool, liveCoachMode);
        ListenFixture f(liveCoachMode, true, nullptr, true);
        QCOMPARE(AppConfig::backendBaseURL(), f.server.baseUrl());
        f.signIn();
        QVERIFY(!f.start());
        if (liveCoachMode) {
            QTRY_VERIFY(f.session->liveCoachSocket().isReady());
            QCOMPARE(f.coach.connections(), 1);
            QTRY_COMPARE(f.coach.progressionConnections(), 1);
        } else {
            QTRY_VERIFY(f.session->gladiaService().isConnected());
            QCOMPARE(f.coach.transcriptionSessions(), 1);
            QTRY_COMPARE(f.coach.legacyConnections(), 1);
            QTRY_COMPARE(f.liveCall.objections().size(), 1);
        }
        f.feedAudio(4);
        QVERIFY(f.stop());
        QCOMPARE(f.coach.endedCalls(), QStringList {"1"});
        QTRY_VERIFY(f.nothingOpen());
    }

    // A prepared call has no participants of its own: its transcripts are
    // not posted to a path with an empty id.
    void legacyPreparedCallPostsNoTranscripts()
    {
        ListenFixture f(false, true);
        f.signIn();
        f.coach.scenario().transcriptEvery = 1;
        f.preCall.setExistingCallId(QStringLiteral("55"));
        QVERIFY(!f.start());
        QTRY_VERIFY(f.session->gladiaService().isConnected());
        f.feedAudio(3);
        QTRY_COMPARE(f.coach.transcriptionChunks(), 3);
        QTest::qWait(100);
        for (const auto &request : f.server.requests())
            QVERIFY2(!request.path.contains(u"transcripts"), qPrintable(request.path));
        QVERIFY(f.stop());
        QCOMPARE(f.coach.endedCalls(), QStringList {"55"});
    }

    // Pause drops both sides before the encoder.
    void pauseDropsLiveCoachAudio()
    {
        ListenFixture f(true, true);
        f.signIn();
        QVERIFY(!f.start());
        QTRY_VERIFY(f.session->liveCoachSocket().isReady());
        f.session->setPaused();
        f.feedAudio(5);
        QTest::qWait(200);
        QCOMPARE(f.coach.side(QStringLiteral("rep")).frames, 0);
        f.session->setPaused();
        f.feedAudio(5);
        QTRY_VERIFY(f.coach.side(QStringLiteral("rep")).frames >= 5);
        QVERIFY(f.stop());
        QVERIFY(!f.session->isPaused());
    }

    // A second start while one runs changes nothing; stop when idle neither.
    void startTwiceAndStopIdle()
    {
        ListenFixture f(true, true);
        f.signIn();
        QVERIFY(f.stop()); // not listening: returns at once
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(!f.start());
        QVERIFY(!f.start());
        QCOMPARE(f.server.requestsTo(QStringLiteral("/api/calls/")).size(), 1);
        QVERIFY(f.stop());
    }

    void createCallBody_data()
    {
        QTest::addColumn<QVariant>("prepare");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QByteArray>("expected"); // the body without "started_at"

        QTest::newRow("not asked") << QVariant() << "Dana"
                                   << "acme.test"
                                   << "ctx"
                                   << QByteArray(R"({"call_type":"outbound","is_preparation_required":false})");
        QTest::newRow("asked, nothing researchable")
            << QVariant(true) << "  "
            << "\t"
            << "" << QByteArray(R"({"call_type":"outbound","is_preparation_required":false})");
        QTest::newRow("asked, website with spaces")
            << QVariant(true) << ""
            << "  acme.test "
            << ""
            << QByteArray(R"({"account_website":"acme.test","call_type":"outbound","is_preparation_required":true})");
        QTest::newRow("asked, line breaks count")
            << QVariant(true) << ""
            << ""
            << "\n\n"
            << QByteArray(R"({"call_type":"outbound","is_preparation_required":true,"processed_context":"\n\n"})");
    }

    void createCallBody()
    {
        QFETCH(QVariant, prepare);
        QFETCH(QString, name);
        QFETCH(QString, website);
        QFETCH(QString, context);
        QFETCH(QByteArray, expected);
        Json body = CallLifecycleService::createCallBody(
            QStringLiteral("2025-01-06T09:00:00.000Z"),
            prepare.isValid() ? std::optional<bool>(prepare.toBool()) : std::nullopt, name, website, context);
        QVERIFY(body["started_at"] == "2025-01-06T09:00:00.000Z");
        body.erase("started_at");
        QCOMPARE(ph::json::dump(body), expected);
    }

    // The end of a call gives up after three PLEASE_WAIT answers, and at once
    // on any other answer.
    void endCallRetriesOnlyPleaseWait_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("ok");
        const QByteArray wait = R"({"error":"PLEASE_WAIT"})";
        QTest::newRow("three waits") << QList<QByteArray> {wait, wait, wait} << 3 << false;
        QTest::newRow("wait then ok") << QList<QByteArray> {wait} << 2 << true;
        QTest::newRow("other error") << QList<QByteArray> {R"({"error":"NOPE"})"} << 1 << false;
    }

    void endCallRetriesOnlyPleaseWait()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(int, attempts);
        QFETCH(bool, ok);
        ListenFixture f(true, true);
        f.signIn();
        for (const QByteArray &answer : answers)
            f.server.enqueue("PATCH", QStringLiteral("/api/calls/5/"), devserver::Reply::json(400, answer));
        CallLifecycleService service(f.manualClock.get());
        std::optional<APIResult<void>> result;
        service.endCall(f.client(), QStringLiteral("5"), [&](const APIResult<void> &r) { result = r; });
        QVERIFY(f.runUntil([&] { return result.has_value(); }, 1s));
        QCOMPARE(result->ok(), ok);
        const auto sent = f.server.requestsTo(QStringLiteral("/api/calls/5/"));
        QCOMPARE(sent.size(), attempts);
        QVERIFY(body(sent.first())["ended_at"] == body(sent.last())["ended_at"]);
    }
};

QTEST_GUILESS_MAIN(TestListenSession)
#include "tst_listensession.moc"
