// The live-coach socket client and the legacy transcription socket against
// the development backend, their timers on a manual clock: the bounded
// summary wait and its one extension, the ping and a missing pong, where each
// scripted frame type is handed, and the transcription socket's reconnect
// with a fresh session.

#include "ListenFixture.h"

#include <QSignalSpy>

using namespace ph;
using namespace ph::livecoach;
using namespace ph::listen;
using namespace std::chrono_literals;
using devserver::LiveCoachService;
using ph::test::ListenFixture;

namespace {

// Frames handed to each callback.
struct Routed
{
    QHash<QString, int> counts;
    QList<LiveCoachCloseCode> closes;

    void wire(LiveCoachWebSocketService &ws, bool cueCallback)
    {
        ws.onSessionReady = [this](const QString &) {
            ++counts["sessionReady"];
        };
        ws.onGuidanceDelta = [this](const QString &) {
            ++counts["guidanceDelta"];
        };
        ws.onGuidanceDone = [this](const QString &, std::optional<qint64>) {
            ++counts["guidanceDone"];
        };
        if (cueCallback)
            ws.onCueFrame = [this](const CueFrame &) {
                ++counts["cue"];
            };
        ws.onGuidanceClear = [this](const std::optional<QString> &) {
            ++counts["guidanceClear"];
        };
        ws.onRelayInsight = [this](const QByteArray &) {
            ++counts["relay"];
        };
        ws.onAideFrame = [this](const QByteArray &) {
            ++counts["aide"];
        };
        ws.onSessionWarning = [this](const std::optional<QString> &, std::optional<qint64>) {
            ++counts["warning"];
        };
        ws.onSessionRotated = [this](const std::optional<QString> &) {
            ++counts["rotated"];
        };
        ws.onCallSummary = [this](const QByteArray &) {
            ++counts["summary"];
        };
        ws.onSummaryPreparing = [this](std::optional<qint64>, const std::optional<QString> &) {
            ++counts["preparing"];
        };
        ws.onFatalClose = [this](const LiveCoachCloseCode &code, const QString &) {
            closes << code;
        };
    }
};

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
        routed.wire(ws, true);
        QVERIFY(ws.connect(QStringLiteral("42"), QStringLiteral("any token")));
        QTRY_VERIFY(ws.isReady() && routed.counts["sessionReady"] == 1);
        QCOMPARE(f.coach.lastCallId(), QStringLiteral("42"));

        bool stopped = false;
        ws.stop(3.0, [&] { stopped = true; });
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
        ws.stop(3.0, [&] { again = true; });
        QVERIFY(again);
        QTest::qWait(50);
        QCOMPARE(f.coach.stops(), 1);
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

    // Every scripted frame type reaches its callback; "guidance_done" goes to
    // the cue callback when one is set.
    void framesReachTheirCallbacks_data()
    {
        QTest::addColumn<bool>("cueCallback");
        QTest::newRow("cue callback set") << true;
        QTest::newRow("no cue callback") << false;
    }

    void framesReachTheirCallbacks()
    {
        QFETCH(bool, cueCallback);
        ListenFixture f(true, true);
        f.coach.scenario().speed = 50;
        f.coach.scenario().scriptUntil = QStringLiteral("ended");
        LiveCoachWebSocketService ws(f.clock, true);
        Routed routed;
        routed.wire(ws, cueCallback);
        QVERIFY(ws.connect(QStringLiteral("1"), QStringLiteral("t")));
        QTRY_COMPARE(routed.counts["summary"], 1);
        QCOMPARE(routed.counts["sessionReady"], 3); // the service's and the script's two
        QCOMPARE(routed.counts["guidanceDelta"], 3);
        QCOMPARE(routed.counts["cue"], cueCallback ? 2 : 0);
        QCOMPARE(routed.counts["guidanceDone"], cueCallback ? 0 : 2);
        QCOMPARE(routed.counts["guidanceClear"], 1);
        QCOMPARE(routed.counts["relay"], 2); // objection and coach
        QCOMPARE(routed.counts["aide"], 5); // pack, stage, nudge, talk dynamics, director
        QCOMPARE(routed.counts["warning"], 1);
        QCOMPARE(routed.counts["rotated"], 1);
        QCOMPARE(routed.counts["preparing"], 1);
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
        std::optional<std::optional<QString>> result;
        gladia.connect(f.client(), [&](const std::optional<QString> &error) { result = error; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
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
};

QTEST_GUILESS_MAIN(TestLiveCoachSocket)
#include "tst_livecoachsocket.moc"
