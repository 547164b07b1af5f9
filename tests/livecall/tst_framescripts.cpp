// The devserver's frame scripts: they load, malformed ones name their line,
// they play over a socket; and replayed through the frame router into the
// live-call state, checkpoint by checkpoint, they leave the state the call
// panels should show.

#include "devserver/DevServer.h"
#include "devserver/FrameScript.h"
#include "Replay.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWebSocket>

using namespace std::chrono_literals;
using namespace ph::livecoach;
using ph::ManualClock;
using ph::devserver::DevServer;
using ph::devserver::FrameScript;
using ph::livecall::CanvasStore;
using ph::livecall::FrameRouter;
using ph::livecall::LiveCallState;
using ph::test::guidanceFrame;
using ph::test::guidanceIds;
using ph::test::ids;
using ph::test::Replay;
using Banner = LiveCallState::SessionBanner;
using BannerKind = LiveCallState::BannerKind;

// The class has no members: every slot builds its own clock, state and replay, so nothing carries
// over from one test to the next. The clock is declared before the state and the replay that use
// it and so outlives both. In the replay tests the checks after a runTo() describe the state left
// by all frames up to that checkpoint, so a new check belongs right after the checkpoint it speaks
// of.
class TestFrameScripts : public QObject
{
    Q_OBJECT

private slots:
    // The second column has to name the checkpoint that stands after the script's last frame.
    // Frames added behind it make the test fail until a new checkpoint closes the script and is
    // named here.
    void bundledScriptsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lastCheckpoint");
        QTest::newRow("normal call") << "normal-call"
                                     << "ended";
        QTest::newRow("cue storm") << "cue-storm"
                                   << "urgent-cleared";
        QTest::newRow("canvas-heavy call") << "canvas-heavy"
                                           << "second-pass";
        QTest::newRow("legacy live-call socket") << "legacy-call"
                                                 << "ended";
    }
    void bundledScriptsLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, lastCheckpoint);
        const auto script = FrameScript::named(name);
        // The message may be evaluated even when the check passes, so it asks for error() only if
        // there is no script.
        QVERIFY2(script, qPrintable(script ? QString() : script.error()));
        QVERIFY(!script->title().isEmpty());
        // A checkpoint's value is the number of frames that come before it. Equality with the
        // frame count therefore proves that no frame follows the last checkpoint, and an unknown
        // name is told apart by a negative value, since 0 is a valid position.
        QCOMPARE(script->checkpoint(lastCheckpoint), script->frames().size());
        QVERIFY(script->checkpoint(QStringLiteral("no such checkpoint")) < 0);
    }

    void malformedScriptsNameTheLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no time") << QByteArray("# c\n{\"type\":\"pong\"}\n")
                                 << "line 2: expected a time in seconds, then a JSON frame";
        QTest::newRow("backwards") << QByteArray("2 {\"type\":\"a\"}\n1 {\"type\":\"b\"}\n")
                                   << "line 2: the time goes backwards";
        QTest::newRow("not an object") << QByteArray("0 [1]\n") << "line 1: the frame is not one JSON object";
        QTest::newRow("twice named") << QByteArray("== a\n== a\n") << "line 2: checkpoint \"a\" is named twice";
        // A negative time gets the same message as a missing one; it is not reported as time going
        // backwards.
        QTest::newRow("negative time") << QByteArray("-1 {}\n")
                                       << "line 1: expected a time in seconds, then a JSON frame";
    }
    void malformedScriptsNameTheLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const auto parsed = FrameScript::parse(text);
        QVERIFY(!parsed);
        QCOMPARE(parsed.error(), error);
        // This part does not depend on the row and simply repeats for each. The error of a script
        // that cannot be found has to contain its file name, which is the script name with
        // ".frames" added.
        const auto missing = FrameScript::named(QStringLiteral("missing"));
        QVERIFY(!missing);
        QVERIFY(missing.error().contains(QStringLiteral("missing.frames")));
    }

    // Server and client live in the same thread and talk over a real socket, so neither gets on
    // until the test waits in the event loop.
    void playsOverTheDevserversSocket()
    {
        const auto script = FrameScript::named(QStringLiteral("cue-storm"));
        QVERIFY(script);
        DevServer server;
        // The handler is registered for a path prefix: the client asks for /ws/coach/812/ and
        // still reaches it. It captures the script by reference, which holds because the script is
        // declared before the server and is destroyed after it.
        server.onWebSocket(QStringLiteral("/ws/coach/"),
                           [&](QWebSocket *socket, const QUrl &) { script->play(socket, 100.0); });
        QVERIFY(server.listen());

        QWebSocket client;
        QStringList received;
        connect(&client, &QWebSocket::textMessageReceived, this, [&](const QString &text) { received << text; });
        QUrl url = server.baseUrl();
        // QWebSocket opens ws or wss URLs, so the scheme is replaced while the host and the port
        // the server listens on stay as they are.
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/ws/coach/812/"));
        client.open(url);
        // The wait runs the event loop until as many messages have come as the script has frames,
        // for at most 10 s. Only then may first() and last() be called, since both need a list
        // that is not empty.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), script->frames().size(), 10000);
        // The text on the wire has to equal the frame's JSON byte for byte, so the server may not
        // parse and rewrite it.
        QCOMPARE(received.first().toUtf8(), script->frames().first().json);
        QCOMPARE(received.last().toUtf8(), script->frames().last().json);
    }

    void normalCallReplay()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("812"), QStringLiteral("1"), QStringLiteral("2"));
        Replay replay(QStringLiteral("normal-call"), clock, state);

        replay.runTo(QStringLiteral("opened"));
        // Two conditions are needed: the optional is set once a precall frame was taken, yet such
        // a frame can still be empty, as the canvas-heavy script shows.
        QVERIFY(state.canvas()->precall() && !state.canvas()->precall()->isEmpty());
        QCOMPARE(state.canvas()->stage()->stage, QStringLiteral("uncover_challenges"));
        QCOMPARE(state.stageUpdate()->totalBudgetSec, 1800);
        QCOMPARE(state.currentCallStage(), QStringLiteral("uncover_challenges"));
        QCOMPARE(state.sessionBanner(), Banner {});

        // While a tip streams in, its text so far is also listed as an ordinary guidance insight
        // under the fixed id "livecoach-draft". The draft text, the guidance list and the insight
        // list must agree, so that every panel shows the same words.
        replay.runTo(QStringLiteral("drafting"));
        QCOMPARE(state.liveCoachDraftText(), QStringLiteral("Ask how long the report takes each month."));
        QCOMPARE(guidanceIds(state), QStringList {"livecoach-draft"});
        QCOMPARE(state.guidance().first().data.response.respond, state.liveCoachDraftText());
        QCOMPARE(ids(state.latestInsights()), QStringList {"livecoach-draft"});
        QVERIFY(state.haveLatestGuidance());

        replay.runTo(QStringLiteral("settled"));
        // Every "guidance_done" reads as a cue, and one without a cue type
        // settles the draft under an id of its own.
        QCOMPARE(state.guidance().size(), 1);
        // The id is made up at run time and cannot be written into the test, so it is kept for the
        // sort check further down. fromString() gives a null UUID for text that is no UUID, which
        // would catch a tip still listed as "livecoach-draft".
        const QString settledId = state.guidance().first().conversationUUID;
        QVERIFY(!QUuid::fromString(settledId).isNull());
        QCOMPARE(state.guidance().first().data.response.respond,
                 QStringLiteral("Ask how long the report takes each month."));
        QVERIFY(state.liveCoachDraftText().isEmpty());

        // One cue frame arrives in three places: the pill, the history and the canvas cards.
        replay.runTo(QStringLiteral("cue"));
        QCOMPARE(state.activeCuePill()->frame.id, QStringLiteral("cue-1"));
        QCOMPARE(state.cueHistory().size(), 1);
        QCOMPARE(state.canvas()->cues().size(), 1);

        replay.runTo(QStringLiteral("insights"));
        QCOMPARE(state.objections().size(), 1);
        QVERIFY(state.haveLatestObjection());
        QCOMPARE(state.activeQuickTip(), QStringLiteral("Bring it back to reporting"));
        QCOMPARE(state.activeNudge()->category, NudgeSlot::Category::Objection);
        QCOMPARE(state.activeNudge()->text,
                 QStringLiteral("They mentioned a budget review next quarter, ask who owns\u2026"));
        QCOMPARE(state.canvas()->talkDynamics()->repShareTotal, 0.62);
        QCOMPARE(state.directorUpdate()->unaskedQuestion, QStringLiteral("Who signs off?"));
        // The director update is held by the state and by the canvas, and both must show the same
        // one.
        QCOMPARE(state.canvas()->director(), state.directorUpdate());
        // Newest first by the times named: the objection's "+01:00" text would
        // sort first as text, but it is 09:00:06 UTC.
        // Guidance insights reach the state from the legacy insight socket.
        state.handleWebSocketMessage(guidanceFrame("g-1", "2025-01-06T09:00:05Z",
                                                   "\"term\":\"pain_point\",\"summary\":\"Reports are built by hand\","
                                                   "\"strength\":\"medium\",\"use_summary\":true"));
        // The list is in arrival order and the sort works on a copy. Expected are c-1, then o-1 at
        // 09:00:06, g-1 at 09:00:05 although it came last, and the settled tip as the oldest.
        QList<AnyInsight> sorted = state.latestInsights();
        sortNewestFirst(sorted, [](const AnyInsight &i) { return i.timestamp(); });
        QCOMPARE(ids(sorted), QStringList({"c-1", "o-1", "g-1", settledId}));
        // Coverage groups the insights by their sales term. Of the insights so far just g-1 counts
        // for the current stage, so there is one group whose item carries its id, summary and
        // strength.
        const QList<TermGroup> coverage = state.currentStageCoverage();
        QCOMPARE(coverage.size(), 1);
        QCOMPARE(coverage.first().term, SalesTerm::PainPoint);
        QCOMPARE(coverage.first().items.first(), (ProgressionItem {"g-1", "Reports are built by hand", "medium"}));
        QVERIFY(state.activeCuePill()); // 15.1 s have not passed

        replay.runTo(QStringLiteral("warned"));
        QCOMPARE(state.sessionBanner(), (Banner {BannerKind::ApproachingHandoff, 30}));
        QVERIFY(state.activeNudge()); // shown at 8 s, lives until 21 s

        replay.runTo(QStringLiteral("rotated"));
        QCOMPARE(state.sessionBanner(), Banner {}); // rotating, then the new session is ready

        replay.runTo(QStringLiteral("cleared"));
        QVERIFY(!state.activeCuePill());
        QVERIFY(!state.activeNudge());

        replay.runTo(QStringLiteral("ended"));
        // These counters catch a frame in the script that could not be read or taken, which the
        // checks above might pass over without noticing.
        QCOMPARE(replay.unreadableCount(), 0);
        QCOMPARE(state.droppedFrameCount(), 0);

        state.clearCallData();
        QVERIFY(!state.currentCallId() && state.guidance().isEmpty() && state.latestInsights().isEmpty());
        QVERIFY(!state.stageUpdate()); // the next call does not start with this call's stage
        QVERIFY(!state.canvas()->stage() && state.canvas()->cues().isEmpty());
    }

    void cueStormReplay()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("5"), {}, {});
        Replay replay(QStringLiteral("cue-storm"), clock, state);
        int effects = 0;
        // The replay never votes on a cue, so the counter has to stay at 0 to the end: showing,
        // replacing and clearing pills sends no effect.
        QObject::connect(&state, &LiveCallState::cueEffect, [&] { ++effects; });

        replay.runTo(QStringLiteral("repeated"));
        // This is a reference to the canvas's own list, so the later checks see the cards as they
        // are then, without asking again.
        const QList<CanvasStore::CueCard> &cards = state.canvas()->cues();
        // Three cues have come but two cards exist, because the repeated "a" updates its card
        // where it stands. The history keeps the repeat as an entry of its own.
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.first().id, QStringLiteral("a"));
        QCOMPARE(cards.first().frame.pill, QStringLiteral("Budget signal, confirmed"));
        QCOMPARE(state.cueHistory().size(), 3);

        replay.runTo(QStringLiteral("idless"));
        QCOMPARE(cards.size(), 5);
        QSet<QString> tiles;
        for (const auto &card : cards)
            tiles.insert(card.tileId);
        QCOMPARE(tiles.size(), 5); // no two cards share pin or expansion state
        QCOMPARE(cards.at(2).id, QStringLiteral("\u2205#1"));

        replay.runTo(QStringLiteral("urgent"));
        // 120 s is far beyond the 15.1 s after which a pill of severity "info" goes.
        clock.advance(120s);
        QCOMPARE(state.activeCuePill()->frame.id, QStringLiteral("u")); // urgent pills stay

        replay.runTo(QStringLiteral("clears-ignored"));
        QCOMPARE(state.activeCuePill()->frame.id, QStringLiteral("u"));

        // A finished tip without a cue type goes to the guidance list and leaves the pill on show
        // alone.
        replay.runTo(QStringLiteral("plain-text"));
        QCOMPARE(state.guidance().size(), 1);
        QCOMPARE(state.guidance().first().data.response.respond,
                 QStringLiteral("Summarise their priorities back to them."));
        QCOMPARE(state.activeCuePill()->frame.id, QStringLiteral("u"));

        replay.runTo(QStringLiteral("malformed"));
        // A cue type of the wrong kind makes the frame plain guidance; an id of
        // the wrong kind leaves no text; an unknown type is only counted.
        QCOMPARE(state.guidance().size(), 2);
        QCOMPARE(state.guidance().last().data.response.respond, QStringLiteral("Wrong kind of cue type"));
        QCOMPARE(replay.router().count(FrameRouter::Route::Ignored), 1);
        // Three entries up to "repeated", three for the cues that followed up to "idless" and one
        // for "u" make seven. The plain tip and the malformed frames have added none.
        QCOMPARE(state.cueHistory().size(), 7);

        replay.runTo(QStringLiteral("urgent-cleared"));
        QVERIFY(!state.activeCuePill());
        QCOMPARE(effects, 0);
    }

    // What `make run` shows through a call: its legacy live-call socket fills
    // the live canvas and moves the progression tab through every stage.
    void legacyCallReplay()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"));
        CanvasStore &canvas = *state.canvas();
        // The source tells the router that the frames come from the legacy live-call socket; the
        // other replays leave it at its default.
        Replay replay(QStringLiteral("legacy-call"), clock, state, FrameRouter::Source::LegacyLiveCall);

        replay.runTo(QStringLiteral("objection"));
        QCOMPARE(state.objections().size(), 1);
        // An objection may come before the first stage: it is kept without one, and the canvas
        // must not invent a stage for it.
        QVERIFY(!canvas.stage());

        replay.runTo(QStringLiteral("opened"));
        // The replay moves the manual clock along the script's own times, so this limits when the
        // script sends its opening frames, not how long the test runs.
        QVERIFY(clock.elapsed() < 2s); // within the call's first seconds
        QVERIFY(canvas.precall() && !canvas.precall()->isEmpty());
        QCOMPARE(canvas.stage()->stage, QStringLiteral("start_call"));
        QCOMPARE(canvas.director()->stageFit, QStringLiteral("on_track"));
        QVERIFY(canvas.talkDynamics());
        QCOMPARE(state.currentCallStage(), QStringLiteral("start_call"));

        replay.runTo(QStringLiteral("insights"));
        QCOMPARE(state.currentCallStage(), QStringLiteral("uncover_challenges"));
        QCOMPARE(canvas.dealRisk()->evidencedGaps, QStringList {"economic_buyer"});
        QCOMPARE(state.activeNudge()->id, QStringLiteral("n-1"));

        replay.runTo(QStringLiteral("ended"));
        // The last stage update and the current stage are kept apart and must have moved on
        // together.
        QCOMPARE(state.stageUpdate()->stage, QStringLiteral("summarize_next_steps"));
        QCOMPARE(state.currentCallStage(), QStringLiteral("summarize_next_steps"));
        QCOMPARE(canvas.businessCase()->sunkTotal, 144000.0);
        // The count is the same as at the first checkpoint, so nothing in the rest of the call
        // added or removed an objection.
        QCOMPARE(state.objections().size(), 1);
        QCOMPARE(canvas.droppedUndecodableCount(), 0);
        QCOMPARE(replay.unreadableCount(), 0);
    }

    void canvasHeavyReplay()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("9"), {}, {});
        CanvasStore &canvas = *state.canvas();
        Replay replay(QStringLiteral("canvas-heavy"), clock, state);

        replay.runTo(QStringLiteral("first-pass"));
        // Here the precall frame did arrive but has no content, so the optional is set and its
        // value is empty.
        QVERIFY(canvas.precall()->isEmpty());
        QCOMPARE(canvas.stage()->capturedSignals.first().label, QStringLiteral("Spreadsheets"));
        QCOMPARE(canvas.director()->stageFit, QStringLiteral("drifting"));
        QCOMPARE(canvas.businessCase()->orderedSlotKeys(), QStringList({"monthly_spend", "team_size"}));
        QCOMPARE(canvas.dealRisk()->evidencedGaps, QStringList {"economic_buyer"});
        // A missing window share stays absent and is not turned into 0; the "clamped" checkpoint
        // below has a real 0.
        QVERIFY(!canvas.talkDynamics()->repShareWindow);
        // std::tuple deduces value types here, so this holds copies. With references the
        // comparison below would check the current values against themselves and could not fail.
        const auto firstPass = std::tuple(canvas.precall(), canvas.stage(), canvas.director(), canvas.dealRisk(),
                                          canvas.talkDynamics(), state.stageUpdate(), state.directorUpdate());

        replay.runTo(QStringLiteral("rejected"));
        // Every malformed frame is dropped and counted; what was shown stays.
        QVERIFY(firstPass
                == std::tuple(canvas.precall(), canvas.stage(), canvas.director(), canvas.dealRisk(),
                              canvas.talkDynamics(), state.stageUpdate(), state.directorUpdate()));
        QVERIFY(!state.activeNudge());
        QCOMPARE(canvas.droppedUndecodableCount(), 5);

        replay.runTo(QStringLiteral("clamped"));
        // Out-of-range numbers do not make the frame unreadable: they are brought to the nearest
        // limit. Shares end within 0 to 1, negative counts and times become 0, and counts that are
        // too large stop at the largest qint64.
        const TalkDynamicsUpdate &talk = *canvas.talkDynamics();
        QCOMPARE(talk.repShareTotal, 1.0);
        QCOMPARE(talk.repShareWindow, 0.0);
        QCOMPARE(talk.windowS, 0.0);
        QCOMPARE(talk.words.rep, 0);
        QCOMPARE(talk.words.prospect, std::numeric_limits<qint64>::max());
        QCOMPARE(talk.turns.prospect, std::numeric_limits<qint64>::max());
        QCOMPARE(state.stageUpdate()->elapsedInStageSec, 0);
        QCOMPARE(state.stageUpdate()->openQuestions.first().askedTurnsAgo, 0);
        // The total stands at the qint64 limit, 9223372036854775807 s. Divided by 60 that is
        // 153722867280912930 minutes and 7 seconds, so the formatting must not round or overflow
        // at the limit.
        QCOMPARE(formatElapsed(state.stageUpdate()->totalElapsedSec), QStringLiteral("153722867280912930:07"));
        QCOMPARE(state.currentCallStage(), QStringLiteral("process_timeline"));
        QCOMPARE(state.activeNudge()->id, QStringLiteral("n-2"));
        QCOMPARE(state.activeNudge()->category, NudgeSlot::Category::Guidance);

        replay.runTo(QStringLiteral("second-pass"));
        QCOMPARE(canvas.businessCase()->sunkTotal, 144000.0);
        // The precall tile was empty at "first-pass"; a later frame may still fill it.
        QVERIFY(!canvas.precall()->isEmpty());
        QCOMPARE(canvas.droppedUnknownCount(), 0); // the socket never hands it an unknown type
    }

    // The same frames that fill the canvas in the test above are played without setCallIds(), so
    // no call is running and they must leave no trace.
    void framesWithoutACallChangeNothing()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        Replay replay(QStringLiteral("canvas-heavy"), clock, state);
        replay.runTo(QStringLiteral("second-pass"));
        QVERIFY(!state.canvas()->stage() && !state.stageUpdate() && !state.activeNudge());
    }
};

QTEST_GUILESS_MAIN(TestFrameScripts)
#include "tst_framescripts.moc"
