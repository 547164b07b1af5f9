// The live-coach socket client and the legacy transcription socket against
// the development backend, their timers on a manual clock: the bounded
// summary wait and its one extension, a lost connection dialled again, a
// frame past the bound told as a lost connection, a failed first dial
// dialled again, a frozen backend told from its silence,
// the ping and a missing pong, where each scripted frame type is handed, and
// the transcription socket's reconnect with a fresh session, after a drop or
// a frozen service.

#include "core/APIEndpoint.h"
#include "listen/SocketRedial.h"
#include "ListenFixture.h"
#include "livecall/FrameRouter.h"
#include "support/FreezingRelay.h"

#include <QWebSocket>

#include <QSignalSpy>

using namespace ph;
using namespace ph::livecoach;
using namespace ph::listen;
using namespace std::chrono_literals;
using devserver::LiveCoachService;
using ph::livecall::FrameRouter;
using ph::test::ListenFixture;

namespace {

// What the socket hands on: every frame once (counted by type), the
// session's own signals, and where the router sends each frame.
struct Routed
{
    QHash<QString, int> frames; // by type
    QHash<QString, int> counts; // the socket's signals
    QList<LiveCoachCloseCode> closes;
    FrameRouter router;

    void wire(LiveCoachWebSocketService &ws)
    {
        QObject::connect(&ws, &LiveCoachWebSocketService::frameReceived, [this](const ServerFrame &frame) {
            ++frames[frame.type()];
            router.route(frame);
        });
        QObject::connect(&ws, &LiveCoachWebSocketService::sessionReady, [this] { ++counts["sessionReady"]; });
        QObject::connect(&ws, &LiveCoachWebSocketService::summaryReceived,
                         [this](const records::CallSummary &) { ++counts["summary"]; });
        QObject::connect(&ws, &LiveCoachWebSocketService::summaryPreparing, [this] { ++counts["preparing"]; });
        QObject::connect(&ws, &LiveCoachWebSocketService::closedByPeer,
                         [this](const LiveCoachCloseCode &code, const QString &) { closes << code; });
    }
    int routed(FrameRouter::Route route) const { return router.count(route); }

    // Wires `ws`, connects it for call 42 and waits for its session.
    bool open(LiveCoachWebSocketService &ws)
    {
        wire(ws);
        return ws.connect(QStringLiteral("42"), QStringLiteral("any token"))
            && QTest::qWaitFor([&] { return ws.isReady() && counts["sessionReady"] == 1; }, 5'000);
    }
};

// Ticks of the silence watch, with a pass of the event loop after each,
// until `condition` holds or one tick more than the watch needs has passed;
// how many ticks passed.
template<typename Condition> int silenceTicksUntil(ManualClock &clock, Condition condition)
{
    int ticks = 0;
    while (!condition() && ticks <= WebSocketClient::kSilentTicks) {
        clock.advance(WebSocketClient::kSilenceTick);
        QCoreApplication::processEvents();
        ++ticks;
    }
    return ticks;
}

} // namespace

class TestLiveCoachSocket : public QObject
{
    Q_OBJECT

private slots:
    void summaryWait_data()
    {
        QTest::addColumn<int>("onStop");
        QTest::addColumn<int>("waitMs"); // how long stop waits; 0: the summary ends it at once
        QTest::newRow("summary in hand") << int(LiveCoachService::OnStop::Summary) << 0;
        QTest::newRow("no answer: the base wait") << int(LiveCoachService::OnStop::Nothing) << 3'000;
        QTest::newRow("preparing: extended once") << int(LiveCoachService::OnStop::PreparingOnly) << 8'000;
    }

    // "stop" waits 3 s for the summary, 8 s once the service says it is
    // preparing one; a summary ends the wait; a second stop sends nothing.
    void summaryWait()
    {
        QFETCH(int, onStop);
        QFETCH(int, waitMs);
        ListenFixture f(true, true);
        f.coach.scenario().script.clear();
        f.coach.scenario().onStop = LiveCoachService::OnStop(onStop);
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        QVERIFY(routed.open(ws));
        QCOMPARE(f.coach.lastCallId(), QStringLiteral("42"));

        bool stopped = false;
        ws.stop(3s, [&] { stopped = true; });
        QTRY_COMPARE(f.coach.stops(), 1);
        if (waitMs == 0) {
            QTRY_VERIFY(stopped);
            QVERIFY(ws.didReceiveSummary());
            QCOMPARE(routed.counts["summary"], 1);
        } else {
            if (waitMs > 3'000) {
                QTRY_VERIFY(ws.stopWaitPolicy() && ws.stopWaitPolicy()->hasExtended);
                QCOMPARE(routed.counts["preparing"], 1);
            }
            QTest::qWait(50);
            f.manualClock->advance(std::chrono::milliseconds(waitMs - 100));
            QVERIFY(!stopped);
            QVERIFY(ws.isAwaitingSummary());
            f.manualClock->advance(100ms);
            QVERIFY(stopped);
            QVERIFY(!ws.didReceiveSummary());
        }
        QCOMPARE(ws.lastSessionId(), std::optional<QString>(QStringLiteral("sess-1")));
        QVERIFY(!ws.isReady());
        QVERIFY(!ws.isPinging());
        QTRY_COMPARE(f.coach.openSockets(), 0);

        bool again = false;
        ws.stop(3s, [&] { again = true; });
        QVERIFY(again);
        QTest::qWait(50);
        QCOMPARE(f.coach.stops(), 1);
    }

    // A connection the backend drops, or closes going away or restarting,
    // is dialled again after a pause and the service says it is lost until
    // it is back; a close of any other kind is the owner's to act on and no
    // dial follows. Qt hands on 1012 and 1013 as a protocol error of its own,
    // which a protocol error the backend sends is told apart from.
    void aLostConnectionIsDialledAgain_data()
    {
        QTest::addColumn<int>("code"); // 0: dropped without a close frame
        QTest::addColumn<bool>("dialled");
        QTest::newRow("dropped") << 0 << true;
        QTest::newRow("1001 going away") << 1001 << true;
        QTest::newRow("1012 restarting") << 1012 << true;
        QTest::newRow("1013 try again later") << 1013 << true;
        QTest::newRow("1002 protocol error") << 1002 << false;
        QTest::newRow("1011 session ended") << 1011 << false;
        QTest::newRow("4401 token refused") << 4401 << false;
        QTest::newRow("1000 normal") << 1000 << false;
    }

    void aLostConnectionIsDialledAgain()
    {
        QFETCH(int, code);
        QFETCH(bool, dialled);
        ListenFixture f(true, true);
        f.coach.scenario().script.clear();
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        QVERIFY(routed.open(ws));
        QSignalSpy lost(&ws, &LiveCoachWebSocketService::connectionLostChanged);

        QCOMPARE(code == 0 ? f.coach.dropAllSockets() : f.coach.closeCoachSockets(code), 1);
        if (!dialled) {
            QTRY_COMPARE(routed.closes.size(), 1);
            QCOMPARE(routed.closes.first().code(), code);
            f.manualClock->advance(20s);
            QTest::qWait(50);
            QCOMPARE(f.coach.connections(), 1);
            QVERIFY(lost.isEmpty());
            return;
        }
        QTRY_VERIFY(ws.isConnectionLost());
        QVERIFY(!ws.isReady());
        QVERIFY(routed.closes.isEmpty());
        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(0));
        QTRY_VERIFY(ws.isReady() && routed.counts["sessionReady"] == 2);
        QVERIFY(!ws.isConnectionLost());
        QCOMPARE(f.coach.connections(), 2);
        QCOMPARE(lost.size(), 2);
        bool stopped = false;
        ws.stop(3s, [&] { stopped = true; });
        QTRY_VERIFY(stopped);
        QVERIFY(ws.didReceiveSummary());
    }

    void aFramePastTheBoundLosesTheConnection_data()
    {
        QTest::addColumn<bool>("flood"); // pings past the socket's allowance instead
        QTest::newRow("a frame past the bound") << false;
        QTest::newRow("a flood of pings") << true;
    }

    // A frame past the socket's bound, or a flood of pings with no message
    // between, ends the connection as a lost one, refused while it arrives.
    // A backend that does so on every connection is dialled again after
    // pauses that go on growing: the dial that opened and met it again
    // counts as a failed one.
    void aFramePastTheBoundLosesTheConnection()
    {
        QFETCH(bool, flood);
        ListenFixture f(true, true);
        f.coach.scenario().script.clear();
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        QVERIFY(routed.open(ws));
        const auto framesBefore = routed.frames;
        const QByteArray tooLarge(APIEndpoint::kLargeReply + 1, 'x');
        const auto offend = [&] {
            return flood ? f.coach.sendPings(4 * WebSocketClient::kIdleFrameAllowance) : f.coach.sendFrame(tooLarge);
        };
        QCOMPARE(offend(), 1);
        QTRY_VERIFY(ws.isConnectionLost());
        QVERIFY(!ws.isReady());
        QVERIFY(routed.closes.isEmpty());
        QCOMPARE(routed.frames, framesBefore); // nothing of it was handed on

        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(0));
        QTRY_VERIFY(ws.isReady() && routed.counts["sessionReady"] == 2);
        QCOMPARE(offend(), 1);
        QTRY_VERIFY(ws.isConnectionLost());
        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(0));
        QVERIFY(!ws.isOpen()); // not yet dialled
        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(1) - LiveCoachWebSocketService::redialDelay(0));
        QVERIFY(ws.isOpen());
        QTRY_VERIFY(ws.isReady() && routed.counts["sessionReady"] == 3);
        QCOMPARE(f.coach.connections(), 3);
    }

    // The backend's process stops (the connection stays up, nothing comes
    // back): after 20 to 25 s of silence the connection counts as lost and is
    // dialled again; a dial to the still-frozen backend gives up as soon, and
    // the next one, once it goes on, brings the session back.
    void aFrozenBackendIsDialledAgain()
    {
        ListenFixture f(true, true);
        f.coach.scenario().script.clear();
        test::FreezingRelay relay(f.server.port());
        f.configure(true, relay.url(f.server.baseUrl()).toString());
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        QVERIFY(routed.open(ws));
        QSignalSpy lost(&ws, &LiveCoachWebSocketService::connectionLostChanged);

        relay.freeze();
        const int silent = silenceTicksUntil(*f.manualClock, [&] { return ws.isConnectionLost(); });
        QVERIFY(ws.isConnectionLost());
        QVERIFY(silent >= WebSocketClient::kSilentTicks);
        QVERIFY(!ws.isReady());
        QVERIFY(routed.closes.isEmpty());

        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(0));
        QTRY_COMPARE(relay.connections(), 2);
        const int dialling = silenceTicksUntil(*f.manualClock, [&] { return relay.connections() == 3; });
        QVERIFY(dialling >= WebSocketClient::kSilentTicks);
        QTRY_COMPARE(relay.connections(), 3); // the next dial, after the second pause
        QVERIFY(!ws.isReady());
        QCOMPARE(lost.size(), 1);

        relay.thaw(); // the dial under way goes through
        QTRY_VERIFY(ws.isReady() && routed.counts["sessionReady"] == 2);
        QVERIFY(!ws.isConnectionLost());
        QCOMPARE(lost.size(), 2);
        QVERIFY(routed.closes.isEmpty());
        bool stopped = false;
        ws.stop(3s, [&] { stopped = true; });
        QTRY_VERIFY(stopped);
        QVERIFY(ws.didReceiveSummary());
    }

    // The call's very first dial fails (the backend refuses the socket, is
    // not there at all, or is frozen and answers nothing): the call is not
    // ended; the service says its connection is lost and dials again after
    // the pause of a connection lost later, and the backend, back by then,
    // brings the session.
    void aFailedFirstDialIsDialledAgain_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << "refused";
        QTest::newRow("nothing listening") << "closed";
        QTest::newRow("frozen") << "frozen";
    }

    void aFailedFirstDialIsDialledAgain()
    {
        QFETCH(QString, failure);
        ListenFixture f(true, true);
        f.coach.scenario().script.clear();
        test::FreezingRelay relay(f.server.port());
        const quint16 port = f.server.port();
        if (failure == u"refused") {
            f.server.refuseWebSockets(QStringLiteral("/ws/coach/"));
        } else if (failure == u"closed") {
            f.server.close();
        } else {
            f.configure(true, relay.url(f.server.baseUrl()).toString());
            relay.freeze();
        }
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        routed.wire(ws);
        QSignalSpy lost(&ws, &LiveCoachWebSocketService::connectionLostChanged);
        QVERIFY(ws.connect(QStringLiteral("42"), QStringLiteral("any token")));
        if (failure == u"frozen")
            QVERIFY(silenceTicksUntil(*f.manualClock, [&] { return ws.isConnectionLost(); })
                    >= WebSocketClient::kSilentTicks);
        QTRY_VERIFY(ws.isConnectionLost());
        QVERIFY(!ws.isReady());
        QVERIFY(routed.closes.isEmpty());
        QCOMPARE(lost.size(), 1);

        // The backend is back just before the pause ends: the dial waits for it.
        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(0) - 1ms);
        if (failure == u"refused")
            f.server.refuseWebSockets(QStringLiteral("/ws/coach/"), false);
        else if (failure == u"closed")
            QVERIFY(f.server.listen(port));
        else
            relay.thaw();
        QTest::qWait(50);
        QVERIFY(!ws.isReady());
        QCOMPARE(f.coach.connections(), 0);
        f.manualClock->advance(1ms);
        QTRY_VERIFY(ws.isReady() && routed.counts["sessionReady"] == 1);
        QVERIFY(!ws.isConnectionLost());
        QCOMPARE(lost.size(), 2);
        QCOMPARE(f.coach.connections(), 1);
    }

    // Pings every 25 s; a missing pong is only reported, the socket stays
    // open; the first protocol sends none.
    void pingAndMissingPong_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true << true;
        QTest::newRow("no pong") << true << false;
        QTest::newRow("v1 sends none") << false << true;
    }

    void pingAndMissingPong()
    {
        QFETCH(bool, v2);
        QFETCH(bool, answered);
        ListenFixture f(true, true);
        f.coach.scenario().script.clear();
        f.coach.scenario().answerPings = answered;
        LiveCoachWebSocketService ws(f.clock, v2);
        QSignalSpy stale(&ws, &LiveCoachWebSocketService::stalePongNoticed);
        QVERIFY(ws.connect(QStringLiteral("1"), QStringLiteral("t")));
        QTRY_VERIFY(ws.isReady());
        for (int tick = 1; tick <= 3; ++tick) {
            f.manualClock->advance(25s);
            QTest::qWait(30);
            if (v2)
                QTRY_COMPARE(f.coach.pings(), tick);
        }
        QCOMPARE(f.coach.pings(), v2 ? 3 : 0);
        // 75 s without a pong: the third tick says so.
        QCOMPARE(stale.count(), answered ? 0 : 1);
        QVERIFY(ws.isReady());
        QCOMPARE(f.coach.openSockets(), 1);
    }

    // Every scripted frame is handed on once, and each type reaches its
    // route: "guidance_done" that reads as a cue is a cue.
    void framesReachTheirRoutes()
    {
        ListenFixture f(true, true);
        f.coach.scenario().speed = 50;
        f.coach.scenario().scriptUntil = QStringLiteral("ended");
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        routed.wire(ws);
        QVERIFY(ws.connect(QStringLiteral("1"), QStringLiteral("t")));
        QTRY_COMPARE(routed.counts["summary"], 1);
        QCOMPARE(routed.counts["sessionReady"], 3); // the service's and the script's two
        QCOMPARE(routed.frames["session_ready"], 3);
        QCOMPARE(routed.frames["guidance_done"], 2);
        QCOMPARE(routed.frames["call_summary"], 1);
        using Route = FrameRouter::Route;
        QCOMPARE(routed.routed(Route::SessionReady), 3);
        QCOMPARE(routed.routed(Route::GuidanceDelta), 3);
        QCOMPARE(routed.routed(Route::Cue), 2);
        QCOMPARE(routed.routed(Route::GuidanceDone), 0);
        QCOMPARE(routed.routed(Route::GuidanceClear), 1);
        QCOMPARE(routed.routed(Route::Insight), 2); // objection and coach
        QCOMPARE(routed.routed(Route::Canvas), 5); // pack, stage, nudge, talk dynamics, director
        QCOMPARE(routed.routed(Route::SessionWarning), 1);
        QCOMPARE(routed.routed(Route::SessionRotated), 1);
        QCOMPARE(routed.counts["preparing"], 1);
        int handedOn = 0;
        for (const int count : std::as_const(routed.frames))
            handedOn += count;
        int total = 0;
        for (int route = 0; route <= int(Route::Ignored); ++route)
            total += routed.routed(Route(route));
        QCOMPARE(total, handedOn);
        QCOMPARE(ws.unreadableFrameCount(), 0);
        QCOMPARE(ws.sessionUUID(), std::optional<QString>(QStringLiteral("sess-2")));
        QVERIFY(ws.didReceiveSummary());
        QVERIFY(routed.closes.isEmpty());
    }

    // A drop while the session is active brings a fresh session after 1 s; a
    // disconnect ends it for good.
    void transcriptionSocketReconnectsWithAFreshSession()
    {
        ListenFixture f(false, true);
        f.signIn();
        f.coach.scenario().dropTranscriptionAfter = 2;
        GladiaService gladia(f.clock);
        gladia.setJitter([] { return 0ms; });
        std::optional<GladiaService::SessionResult> result;
        gladia.connect(f.client(), [&](const GladiaService::SessionResult &session) { result = session; });
        QTRY_VERIFY(result.has_value());
        QVERIFY2(result->ok(), qPrintable(result->ok() ? QString() : result->error()));
        QTRY_VERIFY(gladia.isConnected());
        const QByteArray chunk(23'040, '\0');
        gladia.sendAudio(chunk);
        gladia.sendAudio(chunk);
        QTRY_VERIFY(!gladia.isConnected());
        QCOMPARE(gladia.reconnectAttempt(), 1);
        QCOMPARE(f.coach.transcriptionSessions(), 1);
        f.manualClock->advance(999ms);
        QTest::qWait(30);
        QCOMPARE(f.coach.transcriptionSessions(), 1);
        f.manualClock->advance(1ms);
        QTRY_VERIFY(gladia.isConnected());
        QCOMPARE(f.coach.transcriptionSessions(), 2);
        QCOMPARE(gladia.reconnectAttempt(), 0);
        gladia.sendAudio(chunk); // dropped audio before was not counted
        QTRY_COMPARE(f.coach.transcriptionChunks(), 3);

        gladia.disconnect();
        QVERIFY(!gladia.isConnected());
        f.manualClock->advance(30s);
        QTest::qWait(50);
        QCOMPARE(f.coach.transcriptionSessions(), 2);
    }

    // A socket dialled again by SocketRedial whose server breaks a bound on
    // every connection at once (a message past the socket's bound): each
    // such connection is a failed dial and the pauses grow (1 s, then 2 s).
    // A connection that worked, open for a minute, and then broke it starts
    // the pauses again from the first.
    void redialPausesStartAgainAfterAConnectionThatWorked()
    {
        ListenFixture f(false, true);
        QList<QPointer<QWebSocket>> peers;
        f.server.onWebSocket(QStringLiteral("/ws/bounded/"),
                             [&](QWebSocket *socket, const QUrl &) { peers << socket; });
        WebSocketClient socket(f.manualClock.get());
        socket.autoReconnect = false;
        socket.maxMessageBytes = 1024;
        SocketRedial redial(QStringLiteral("Bounded WebSocket"), socket, *f.manualClock);
        QUrl url = f.server.baseUrl().resolved(QUrl(QStringLiteral("/ws/bounded/")));
        url.setScheme(QStringLiteral("ws"));
        socket.connectTo(url);
        redial.arm();
        const auto breakTheBound = [&](int connection) {
            if (!QTest::qWaitFor(
                    [&] {
                        return peers.size() == connection && peers.last()
                            && socket.state().kind == WebSocketClient::State::Connected;
                    },
                    10'000))
                return false;
            peers.last()->sendTextMessage(QString(2048, u'x'));
            return QTest::qWaitFor(
                [&] { return redial.isLost() && socket.state().kind == WebSocketClient::State::Disconnected; }, 10'000);
        };
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(breakTheBound(attempt + 1));
            f.manualClock->advance(LiveCoachWebSocketService::redialDelay(attempt) - 1ms);
            QTest::qWait(30);
            QCOMPARE(peers.size(), attempt + 1); // not yet
            f.manualClock->advance(1ms);
        }
        QVERIFY(QTest::qWaitFor([&] { return peers.size() == 3 && !redial.isLost(); }, 10'000));
        f.manualClock->advance(WebSocketClient::kWorkedAfter);
        QVERIFY(breakTheBound(3));
        f.manualClock->advance(LiveCoachWebSocketService::redialDelay(0));
        QVERIFY(QTest::qWaitFor([&] { return peers.size() == 4; }, 10'000));
        redial.disarm();
        socket.disconnect();
    }

    // The transcription service's process stops (its socket stays up and
    // nothing comes back): after 20 to 25 s of silence the socket counts as
    // lost and is dialled again with a fresh session after the first pause,
    // which brings the stream back once the service goes on.
    void aFrozenTranscriptionServiceIsDialledAgain()
    {
        ListenFixture f(false, true);
        f.signIn();
        test::FreezingRelay relay(f.server.port());
        f.coach.scenario().transcriptionPort = relay.port();
        GladiaService gladia(f.clock);
        gladia.setJitter([] { return 0ms; });
        std::optional<GladiaService::SessionResult> result;
        gladia.connect(f.client(), [&](const GladiaService::SessionResult &session) { result = session; });
        QTRY_VERIFY(gladia.isConnected());
        QVERIFY(result && result->ok());

        relay.freeze();
        QVERIFY(silenceTicksUntil(*f.manualClock, [&] { return !gladia.isConnected(); })
                >= WebSocketClient::kSilentTicks);
        QVERIFY(!gladia.isConnected());
        QCOMPARE(gladia.reconnectAttempt(), 1);
        QCOMPARE(f.coach.transcriptionSessions(), 1);

        relay.thaw();
        f.manualClock->advance(WebSocketClient::kBaseDelay);
        QTRY_VERIFY(gladia.isConnected());
        QCOMPARE(f.coach.transcriptionSessions(), 2);
        QCOMPARE(relay.connections(), 2);
        const int before = f.coach.transcriptionChunks();
        gladia.sendAudio(QByteArray(23'040, '\0'));
        QTRY_COMPARE(f.coach.transcriptionChunks(), before + 1);
        gladia.disconnect();
    }
};

QTEST_GUILESS_MAIN(TestLiveCoachSocket)
#include "tst_livecoachsocket.moc"
