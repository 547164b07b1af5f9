#include "core/Clock.h"
#include "devserver/FrameScript.h"
#include "livecall/CanvasStore.h"
#include "livecall/FrameDispatcher.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace ph::livecoach;
using ph::ManualClock;
using ph::devserver::FrameScript;
using ph::livecall::CanvasStore;
using ph::livecall::FrameDispatcher;
using ph::livecall::LiveCallState;
using Banner = LiveCallState::SessionBanner;
using BannerKind = LiveCallState::BannerKind;

namespace {

// Plays a devserver frame script into a live-call state, checkpoint by
// checkpoint, with the manual clock following the frames' times.
class Replay
{
public:
    Replay(const QString &name, ManualClock &clock, LiveCallState &state)
        : m_clock(clock)
        , m_dispatcher(state)
    {
        auto script = FrameScript::named(name);
        if (!script)
            qFatal("%s", qPrintable(script.error()));
        m_script = *script;
    }

    void runTo(const QString &checkpoint)
    {
        const int until = m_script.checkpoint(checkpoint);
        if (until < 0)
            qFatal("no checkpoint %s", qPrintable(checkpoint));
        for (; m_next < until; ++m_next) {
            const FrameScript::Frame &frame = m_script.frames().at(m_next);
            m_clock.advance(frame.at - m_clock.elapsed());
            m_dispatcher.dispatch(frame.json);
        }
    }

    FrameDispatcher &dispatcher() { return m_dispatcher; }

private:
    ManualClock &m_clock;
    FrameDispatcher m_dispatcher;
    FrameScript m_script;
    int m_next = 0;
};

QStringList ids(const QList<AnyInsight> &insights)
{
    QStringList list;
    for (const AnyInsight &insight : insights)
        list << insight.id();
    return list;
}

QStringList guidanceIds(const LiveCallState &state)
{
    QStringList list;
    for (const GuidanceInsight &insight : state.guidance())
        list << insight.conversationUUID;
    return list;
}

QByteArray guidanceFrame(const char *id, const char *timestamp, const char *response)
{
    return QByteArray("{\"type\":\"ai_response\",\"conversation_uuid\":\"") + id + "\",\"timestamp\":\"" + timestamp
        + "\",\"data\":{\"status\":\"ok\",\"response\":{" + response + "}}}";
}

CueFrame cue(const QString &id, const QString &severity = QStringLiteral("info"))
{
    CueFrame frame;
    frame.id = id;
    frame.cueType = QStringLiteral("signal");
    frame.pill = QStringLiteral("Pill ") + id;
    frame.severity = severity;
    return frame;
}

} // namespace

class TestLiveCallState : public QObject
{
    Q_OBJECT

private slots:
    void normalCallReplay()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("812"), QStringLiteral("1"), QStringLiteral("2"));
        Replay replay(QStringLiteral("normal-call"), clock, state);

        replay.runTo(QStringLiteral("opened"));
        QVERIFY(state.canvas()->precall() && !state.canvas()->precall()->isEmpty());
        QCOMPARE(state.canvas()->stage()->stage, QStringLiteral("uncover_challenges"));
        QCOMPARE(state.stageUpdate()->totalBudgetSec, 1800);
        QCOMPARE(state.currentCallStage(), QStringLiteral("uncover_challenges"));
        QCOMPARE(state.sessionBanner(), Banner {});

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
        const QString settledId = state.guidance().first().conversationUUID;
        QVERIFY(!QUuid::fromString(settledId).isNull());
        QCOMPARE(state.guidance().first().data.response.respond,
                 QStringLiteral("Ask how long the report takes each month."));
        QVERIFY(state.liveCoachDraftText().isEmpty());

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
        QCOMPARE(state.canvas()->director(), state.directorUpdate());
        // Newest first by the times named: the objection's "+01:00" text would
        // sort first as text, but it is 09:00:06 UTC.
        // Guidance insights reach the state from the legacy insight socket.
        state.handleWebSocketMessage(guidanceFrame("g-1", "2025-01-06T09:00:05Z",
                                                   "\"term\":\"pain_point\",\"summary\":\"Reports are built by hand\","
                                                   "\"strength\":\"medium\",\"use_summary\":true"));
        QList<AnyInsight> sorted = state.latestInsights();
        sortNewestFirst(sorted, [](const AnyInsight &i) { return i.timestamp(); });
        QCOMPARE(ids(sorted), QStringList({"c-1", "o-1", "g-1", settledId}));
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
        QCOMPARE(replay.dispatcher().unparseableCount(), 0);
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
        state.onCueEffect = [&](const CuePillEffect &) {
            ++effects;
        };

        replay.runTo(QStringLiteral("repeated"));
        const QList<CanvasStore::CueCard> &cards = state.canvas()->cues();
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
        clock.advance(120s);
        QCOMPARE(state.activeCuePill()->frame.id, QStringLiteral("u")); // urgent pills stay

        replay.runTo(QStringLiteral("clears-ignored"));
        QCOMPARE(state.activeCuePill()->frame.id, QStringLiteral("u"));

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
        QCOMPARE(replay.dispatcher().ignoredCount(), 1);
        QCOMPARE(state.cueHistory().size(), 7);

        replay.runTo(QStringLiteral("urgent-cleared"));
        QVERIFY(!state.activeCuePill());
        QCOMPARE(effects, 0);
    }

    void canvasHeavyReplay()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("9"), {}, {});
        CanvasStore &canvas = *state.canvas();
        Replay replay(QStringLiteral("canvas-heavy"), clock, state);

        replay.runTo(QStringLiteral("first-pass"));
        QVERIFY(canvas.precall()->isEmpty());
        QCOMPARE(canvas.stage()->capturedSignals.first().label, QStringLiteral("Spreadsheets"));
        QCOMPARE(canvas.director()->stageFit, QStringLiteral("drifting"));
        QCOMPARE(canvas.businessCase()->orderedSlotKeys(), QStringList({"monthly_spend", "team_size"}));
        QCOMPARE(canvas.dealRisk()->evidencedGaps, QStringList {"economic_buyer"});
        QVERIFY(!canvas.talkDynamics()->repShareWindow);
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
        const TalkDynamicsUpdate &talk = *canvas.talkDynamics();
        QCOMPARE(talk.repShareTotal, 1.0);
        QCOMPARE(talk.repShareWindow, 0.0);
        QCOMPARE(talk.windowS, 0.0);
        QCOMPARE(talk.words.rep, 0);
        QCOMPARE(talk.words.prospect, std::numeric_limits<qint64>::max());
        QCOMPARE(talk.turns.prospect, std::numeric_limits<qint64>::max());
        QCOMPARE(state.stageUpdate()->elapsedInStageSec, 0);
        QCOMPARE(state.stageUpdate()->openQuestions.first().askedTurnsAgo, 0);
        QCOMPARE(formatElapsed(state.stageUpdate()->totalElapsedSec), QStringLiteral("153722867280912930:07"));
        QCOMPARE(state.currentCallStage(), QStringLiteral("process_timeline"));
        QCOMPARE(state.activeNudge()->id, QStringLiteral("n-2"));
        QCOMPARE(state.activeNudge()->category, NudgeSlot::Category::Guidance);

        replay.runTo(QStringLiteral("second-pass"));
        QCOMPARE(canvas.businessCase()->sunkTotal, 144000.0);
        QVERIFY(!canvas.precall()->isEmpty());
        QCOMPARE(canvas.droppedUnknownCount(), 0); // the socket never hands it an unknown type
    }

    void framesWithoutACallChangeNothing()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        Replay replay(QStringLiteral("canvas-heavy"), clock, state);
        replay.runTo(QStringLiteral("second-pass"));
        QVERIFY(!state.canvas()->stage() && !state.stageUpdate() && !state.activeNudge());
    }

    void malformedFramesAreDroppedAndCounted()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), {}, {});
        FrameDispatcher dispatcher(state);
        for (const QByteArray &bytes : {QByteArray("not json"), QByteArray("[]"), QByteArray("{\"type\":null}"),
                                        QByteArray(), QByteArray("{\"type\":\"coach_nudge\",\"id\":5}")})
            dispatcher.dispatch(bytes);
        QCOMPARE(dispatcher.unparseableCount(), 4);
        QCOMPARE(state.droppedFrameCount(), 1);
        state.handleWebSocketMessage(QByteArray("{\"no\":\"type\"}"));
        QCOMPARE(state.droppedFrameCount(), 2);
        QVERIFY(!state.activeNudge());
    }

    void cuePillTimers()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.applyCueFrame(cue(QStringLiteral("a")));
        clock.advance(15'099ms);
        QVERIFY(state.activeCuePill());
        clock.advance(1ms);
        QVERIFY(!state.activeCuePill()); // 15.1 s after the frame
        QVERIFY(!state.haveLatestGuidance()); // panel closed, no guidance text

        state.applyCueFrame(cue(QStringLiteral("b")));
        state.tapCuePill(); // expanded: the tick is cancelled
        clock.advance(30s);
        QVERIFY(state.activeCuePill()->expanded);
        state.collapseCuePill(); // more than 15 s since shown: goes at the next tick
        clock.advance(15'099ms);
        QVERIFY(state.activeCuePill());
        clock.advance(1ms);
        QVERIFY(!state.activeCuePill());

        int sent = 0;
        state.onCueEffect = [&](const CuePillEffect &effect) {
            ++sent;
            QCOMPARE(effect.frame.id, QStringLiteral("c"));
            QVERIFY(effect.up);
        };
        state.setPanelOpen(true);
        state.applyCueFrame(cue(QStringLiteral("c")));
        state.voteCuePill(true);
        state.voteCuePill(false);
        QCOMPARE(sent, 1);
        QCOMPARE(state.activeCuePill()->voted, true);
        // A clear with a blank id withdraws no cue.
        state.applyLiveCoachClear(QStringLiteral(" "));
        QVERIFY(state.activeCuePill());
        state.applyLiveCoachClear(QStringLiteral("c"));
        QVERIFY(!state.activeCuePill());
    }

    void nudgeExpiry()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.showNudge(QStringLiteral("n1"), QStringLiteral("first"), NudgeSlot::Category::Guidance);
        clock.advance(10s);
        state.showNudge(QStringLiteral("n2"), QStringLiteral("second"), NudgeSlot::Category::Objection);
        clock.advance(12s);
        QCOMPARE(state.activeNudge()->id, QStringLiteral("n2")); // lives 13 s from its own arrival
        clock.advance(1s);
        QVERIFY(!state.activeNudge());
    }

    void sessionBanner_data()
    {
        QTest::addColumn<QVariant>("reason");
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<int>("clearsAfterSeconds"); // -1: no banner at all
        QTest::addColumn<QVariant>("shownSeconds");
        QTest::newRow("30 s left") << QVariant("approaching_handoff") << QVariant(30) << 35 << QVariant(30);
        QTest::newRow("no seconds") << QVariant("approaching_handoff") << QVariant() << 65 << QVariant();
        QTest::newRow("no reason") << QVariant() << QVariant(10) << 15 << QVariant(10);
        QTest::newRow("other reason") << QVariant("maintenance") << QVariant(30) << -1 << QVariant();
        QTest::newRow("overdue") << QVariant("approaching_handoff") << QVariant(-20) << 0 << QVariant(0);
        QTest::newRow("absurdly long") << QVariant("approaching_handoff")
                                       << QVariant(std::numeric_limits<qint64>::max()) << 86405
                                       << QVariant(std::numeric_limits<qint64>::max());
    }
    void sessionBanner()
    {
        QFETCH(QVariant, reason);
        QFETCH(QVariant, seconds);
        QFETCH(int, clearsAfterSeconds);
        QFETCH(QVariant, shownSeconds);
        ManualClock clock;
        LiveCallState state(&clock);
        state.applySessionWarning(reason.isValid() ? std::optional(reason.toString()) : std::nullopt,
                                  seconds.isValid() ? std::optional(seconds.toLongLong()) : std::nullopt);
        if (clearsAfterSeconds < 0) {
            QCOMPARE(state.sessionBanner(), Banner {});
            return;
        }
        QCOMPARE(state.sessionBanner().kind, BannerKind::ApproachingHandoff);
        QCOMPARE(state.property("sessionBannerSecondsRemaining"), shownSeconds);
        if (clearsAfterSeconds > 0) {
            clock.advance(std::chrono::seconds(clearsAfterSeconds) - 1ms);
            QCOMPARE(state.sessionBanner().kind, BannerKind::ApproachingHandoff);
        }
        clock.advance(1ms);
        QCOMPARE(state.sessionBanner(), Banner {});
    }

    void resetForgetsTheEndedCall()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        int asked = 0;
        std::function<void(std::optional<ph::records::AskAIQuickResponse>)> pendingReply;
        state.setQuickQuestionSender([&](const ph::records::AskAIQuickRequest &request, auto reply) {
            ++asked;
            QVERIFY(request.callId == 812 || request.callId == 813);
            QVERIFY(!request.useWebsocket);
            pendingReply = std::move(reply);
        });
        state.setCallIds(QStringLiteral("+812"), {}, {});
        Replay replay(QStringLiteral("normal-call"), clock, state);
        replay.runTo(QStringLiteral("warned"));
        state.sendChatMessage(QStringLiteral("What did they say about budget?"));
        QCOMPARE(asked, 1);
        QVERIFY(state.isChatLoading());

        state.clearCallData();
        QVERIFY(!state.stageUpdate());
        QCOMPARE(state.sessionBanner(), Banner {});
        QVERIFY(state.chatMessages().isEmpty() && !state.isChatLoading());
        QVERIFY(state.canvas()->expandedIDs().contains(QStringLiteral("director")));

        // The next call: the ended call's answer arrives late and is dropped,
        // and its pending banner clear no longer matters.
        state.setCallIds(QStringLiteral("813"), {}, {});
        pendingReply(ph::records::AskAIQuickResponse {{}, {}, {}, QStringLiteral("It was approved")});
        QVERIFY(state.chatMessages().isEmpty());
        state.applySessionWarning(QStringLiteral("approaching_handoff"), 60);
        clock.advance(40s); // the first call's clear (35 s) would have fired here
        QCOMPARE(state.sessionBanner().kind, BannerKind::ApproachingHandoff);

        // A call that follows without a reset drops the answers of the one before too.
        state.sendChatMessage(QStringLiteral("Next steps?"));
        QCOMPARE(state.chatMessages().size(), 1);
        state.setCallIds(QStringLiteral("814"), {}, {});
        pendingReply(std::nullopt);
        QCOMPARE(state.chatMessages().size(), 1);
    }

    void inCallQuestions()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        std::optional<ph::records::AskAIQuickResponse> answer;
        int asked = 0;
        state.setQuickQuestionSender([&](const auto &, auto reply) {
            ++asked;
            reply(answer);
        });
        state.sendChatMessage(QStringLiteral("no call yet"));
        for (const char *id : {"abc", " 812", "812 ", ""}) {
            state.setCallIds(QString::fromLatin1(id), {}, {});
            state.sendChatMessage(QStringLiteral("q"));
        }
        QCOMPARE(asked, 0);
        QVERIFY(state.chatMessages().isEmpty());

        state.setCallIds(QStringLiteral("812"), {}, {});
        state.sendChatMessage(QStringLiteral("Who decides?"));
        answer = ph::records::AskAIQuickResponse {{}, {}, {}, QStringLiteral("The CFO")};
        state.sendChatMessage(QStringLiteral("When?"));
        QCOMPARE(state.chatMessages().size(), 4);
        QCOMPARE(state.chatMessages().at(1).text, QStringLiteral("Failed to get response. Please try again."));
        QVERIFY(!state.chatMessages().at(1).isUser);
        QCOMPARE(state.chatMessages().at(3).text, QStringLiteral("The CFO"));
        QVERIFY(!state.isChatLoading());
    }

    void guidanceDispatchAndSeen()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), {}, {});
        const auto guidance = [&](const char *id, const char *extra) {
            state.handleWebSocketMessage(guidanceFrame(id, "2025-01-06T09:00:00Z", extra));
        };
        guidance("g1", "\"respond\":\"first\"");
        guidance("g1", "\"respond\":\"second\"");
        QCOMPARE(state.guidance().first().data.response.respond, QStringLiteral("first"));
        QCOMPARE(state.latestInsights().first().get<GuidanceInsight>()->data.response.respond,
                 QStringLiteral("second"));
        guidance("g2", "\"update_uuid\":\"g1\",\"respond\":\"\"");
        QCOMPARE(guidanceIds(state), QStringList {"g2"});
        QCOMPARE(ids(state.latestInsights()), QStringList({"g1", "g2"}));
        guidance("g3", "\"remove_uuid\":\"g3\",\"respond\":\"x\"");
        guidance("g3", "\"remove_uuid\":\"g3\",\"respond\":\"y\"");
        QCOMPARE(guidanceIds(state), QStringList({"g2", "g3"}));
        QCOMPARE(ids(state.latestInsights()), QStringList({"g1", "g2", "g3"}));

        state.handleWebSocketMessage(
            QByteArray("{\"type\":\"call_opener\",\"conversation_uuid\":\"o\",\"timestamp\":\"t\","
                       "\"data\":{\"response\":{\"opener\":[]}}}"));
        QVERIFY(!state.activeCallOpener());
        state.handleWebSocketMessage(
            QByteArray("{\"type\":\"ai_guidance_coach\",\"conversation_uuid\":\"c\",\"timestamp\":\"t\","
                       "\"data\":{\"response\":{\"current_stage\":\"stakeholders\"}}}"));
        QCOMPARE(state.currentCallStage(), QStringLiteral("stakeholders"));
        QCOMPARE(state.latestInsights().size(), 4); // off-topic absent: the coach insight is not kept

        state.markInsightsSeen();
        QVERIFY(!state.haveLatestGuidance() && !state.haveLatestObjection());
        for (const AnyInsight &insight : state.latestInsights()) {
            if (const auto *g = insight.get<GuidanceInsight>())
                QVERIFY(g->data.response.isVisited);
        }
    }

    void draftLifecycle()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.applyLiveCoachDelta(QStringLiteral("Ask "));
        state.applyLiveCoachDelta(QStringLiteral("why"));
        state.applyLiveCoachDone(QString(), std::nullopt);
        QVERIFY(state.guidance().isEmpty() && state.latestInsights().isEmpty());
        state.applyLiveCoachDelta(QStringLiteral("x"));
        state.applyLiveCoachDone(QStringLiteral("final"), std::nullopt);
        QVERIFY(!QUuid::fromString(state.guidance().first().conversationUUID).isNull());
        // A cue without a cue type is a plain finished guidance text.
        CueFrame plain;
        plain.text = QStringLiteral("plain");
        state.applyCueFrame(plain);
        QCOMPARE(state.guidance().size(), 2);
        QVERIFY(state.cueHistory().isEmpty() && state.canvas()->cues().isEmpty() && !state.activeCuePill());
    }

    void pinsDoNotOutliveTheirCall()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        CanvasStore &canvas = *state.canvas();
        QCOMPARE(canvas.expandedIDs(), QSet<QString> {"director"});
        QCOMPARE(CanvasStore::handledTypes().size(), 7);
        state.applyCueFrame(cue(QStringLiteral("a")));
        state.applyCueFrame(cue(QString()));
        canvas.togglePinned(canvas.cues().at(0).tileId);
        canvas.toggleExpanded(canvas.cues().at(1).tileId);
        canvas.togglePinned(QStringLiteral("stage"));
        canvas.toggleExpanded(QStringLiteral("director"));
        state.clearCallData();
        QCOMPARE(canvas.pinnedIDs(), QSet<QString> {"stage"}); // fixed tiles keep their pins
        QVERIFY(canvas.expandedIDs().isEmpty());
        // A cue of the next call that repeats the id starts unpinned.
        state.applyCueFrame(cue(QStringLiteral("a")));
        QVERIFY(!canvas.pinnedIDs().contains(canvas.cues().first().tileId));
        QCOMPARE(canvas.cues().first().id, QStringLiteral("a"));
        canvas.toggleExpanded(QStringLiteral("director"));
        QCOMPARE(canvas.expandedIDs(), QSet<QString> {"director"});
    }

    void canvasStoreRouting()
    {
        CanvasStore canvas;
        canvas.ingest(QStringLiteral("coach_nudge"), QByteArray("{\"type\":\"coach_nudge\",\"id\":\"n\"}"));
        QCOMPARE(canvas.droppedUnknownCount(), 1);
        QSignalSpy director(&canvas, &CanvasStore::directorChanged);
        canvas.ingest(QStringLiteral("director_update"), QByteArray("{\"note\":5}"));
        QCOMPARE(director.count(), 0);
        canvas.ingest(QStringLiteral("guidance_done"), QByteArray("{\"id\":\"x\",\"text\":\"one\"}"));
        canvas.ingest(QStringLiteral("guidance_done"), QByteArray("{\"id\":\"x\",\"text\":\"two\"}"));
        QCOMPARE(canvas.cues().size(), 1);
        QCOMPARE(canvas.cues().first().frame.text, QStringLiteral("two"));
        canvas.ingest(QStringLiteral("stage_update"), QByteArray("not json"));
        QVERIFY(!canvas.stage());
    }

    void cueFeedbackText()
    {
        CueFrame frame = cue(QStringLiteral("a"));
        frame.detail = QStringLiteral("hours per month");
        QCOMPARE(frame.feedbackText(), QStringLiteral("Pill a - hours per month"));
        frame.pill.reset();
        frame.detail = QString();
        frame.text = QStringLiteral("plain");
        QCOMPARE(frame.feedbackText(), QStringLiteral("plain"));
    }

    void preCallContext()
    {
        ph::livecall::PreCallState pre;
        pre.setNewCallForm(QString(), QString(), QString(), true);
        QVERIFY(!pre.companyWebsite());
        QCOMPARE(pre.preCallContext(), QString());
        QCOMPARE(pre.prospectName(), QString());
        pre.setNewCallForm(QStringLiteral("acme.com"), QStringLiteral("ctx"), QStringLiteral("Dana"), false);
        QSignalSpy nameChanged(&pre, &ph::livecall::PreCallState::prospectNameChanged);
        pre.clearContext();
        QVERIFY(!pre.prospectName() && !pre.companyWebsite() && !pre.preCallContext());
        QCOMPARE(nameChanged.count(), 1);
        QVERIFY(!pre.property("prospectName").isValid());
    }

    void qmlViews()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        state.setCallIds(QStringLiteral("1"), {}, {});
        QSignalSpy banner(&state, &LiveCallState::sessionBannerChanged);
        state.setSessionBanner({BannerKind::Rotating, std::nullopt});
        QCOMPARE(state.property("sessionBanner").value<BannerKind>(), BannerKind::Rotating);
        QCOMPARE(banner.count(), 1);
        state.applyCueFrame(cue(QStringLiteral("a")));
        state.applyCueFrame(cue(QStringLiteral("a")));
        const QVariantList history = state.property("cueHistory").toList();
        QCOMPARE(history.size(), 2);
        QVERIFY(history.at(0).toMap().value("key") != history.at(1).toMap().value("key"));
        QCOMPARE(state.property("activeCuePill").toMap().value("frame").toMap().value("id"), QVariant("a"));
        QCOMPARE(state.property("currentCallId"), QVariant("1"));
        QCOMPARE(state.property("canvas").value<CanvasStore *>(), state.canvas());
        state.handleWebSocketMessage(guidanceFrame("at-0800-utc", "2025-01-06T11:00:00+03:00", "\"respond\":\"a\""));
        state.handleWebSocketMessage(guidanceFrame("at-0900-utc", "2025-01-06T09:00:00Z", "\"respond\":\"b\""));
        const QVariantList newestFirst = state.property("guidanceNewestFirst").toList();
        QCOMPARE(newestFirst.first().toMap().value("conversation_uuid"), QVariant("at-0900-utc"));
        const QVariantList cues = state.canvas()->property("cues").toList();
        QCOMPARE(cues.size(), 1);
        QCOMPARE(cues.first().toMap().value("frame").toMap().value("pill"), QVariant("Pill a"));
    }
};

QTEST_GUILESS_MAIN(TestLiveCallState)
#include "tst_livecallstate.moc"
