/*
 * Drives the live-call state by hand, with frames as bytes or with direct calls, moves a manual
 * clock, and reads back the values, list models and Qt properties that the panels use. Frames sent
 * through the router, and chat questions, need a call set by setCallIds() first, while the apply
 * methods work without one. Clearing the call has to drop what belonged to it, including timers
 * and answers still on their way, and several tests check this by starting a second call. Time
 * passes only when a test advances the clock, so limits are checked to the millisecond without
 * waiting.
 */
#include "livecall/PreCallState.h"
#include "Replay.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace ph::livecoach;
using ph::ManualClock;
using ph::livecall::CanvasStore;
using ph::livecall::FrameRouter;
using ph::livecall::LiveCallState;
using ph::livecoach::ServerFrame;
using ph::test::guidanceFrame;
using ph::test::guidanceIds;
using ph::test::ids;
using ph::test::ModelTesters;
using ph::test::Replay;
using Banner = LiveCallState::SessionBanner;
using BannerKind = LiveCallState::BannerKind;

namespace {

// The cue type matters: without one, applyCueFrame() takes the frame as a plain finished tip and
// shows no pill. The pill text is made from the id, so cue("a") reads "Pill a". An empty id stands
// for a cue that came without one.
CueFrame cue(const QString &id, const QString &severity = QStringLiteral("info"))
{
    CueFrame frame;
    frame.id = id;
    frame.cueType = QStringLiteral("signal");
    frame.pill = QStringLiteral("Pill ") + id;
    frame.severity = severity;
    return frame;
}

// The values of one role, by its name, down the rows of a model.
QVariantList column(const QAbstractItemModel *model, const QByteArray &roleName)
{
    // roleNames() maps numbers to names, so this is the reverse lookup, with -1 for a name the
    // model does not have. A misspelt role stops the run here; otherwise it would yield a column
    // of invalid values and a misleading comparison.
    const int role = model->roleNames().key(roleName, -1);
    if (role < 0)
        qFatal("no role %s", roleName.constData());
    QVariantList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, 0).data(role);
    return values;
}

// Reads the model through the property system, as QML does, and not through the C++ getter. The
// result is null if there is no such property or if it holds another type.
template<typename Model> const Model *modelProperty(const QObject &object, const char *name)
{
    return qobject_cast<const Model *>(object.property(name).value<QObject *>());
}

} // namespace

// Qt Test runs the private slots one by one, and a slot with a partner ending in "_data" once for
// each row of that partner. The class keeps no members, so a test can be moved or run alone.
class TestLiveCallState : public QObject
{
    Q_OBJECT

private slots:
    void malformedFramesAreDroppedAndCounted()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        // Without a call the router would drop the readable frame before it got as far as being
        // decoded, and the counts below would differ.
        state.setCallIds(QStringLiteral("1"), {}, {});
        FrameRouter router(&state);
        int unreadable = 0;
        // The first four fail in read(): no JSON, no object, a type that is not text, and no bytes
        // at all. The fifth has a proper type and is routed to the canvas, where its numeric id
        // makes it undecodable, so it is counted by the state and not as unreadable.
        for (const QByteArray &bytes : {QByteArray("not json"), QByteArray("[]"), QByteArray("{\"type\":null}"),
                                        QByteArray(), QByteArray("{\"type\":\"coach_nudge\",\"id\":5}")}) {
            if (const auto frame = ServerFrame::read(bytes))
                router.route(*frame);
            else
                ++unreadable;
        }
        QCOMPARE(unreadable, 4);
        QCOMPARE(router.count(FrameRouter::Route::Canvas), 1);
        QCOMPARE(state.droppedFrameCount(), 1);
        // This call bypasses the router and read(), so the state itself has to notice the missing
        // type and count the frame: 1 becomes 2.
        state.handleWebSocketMessage(QByteArray("{\"no\":\"type\"}"));
        QCOMPARE(state.droppedFrameCount(), 2);
        QVERIFY(!state.activeNudge());
    }

    void cuePillTimers()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        ModelTesters testers(state);
        state.applyCueFrame(cue(QStringLiteral("a")));
        // The two steps, 15,099 ms and 1 ms, put the checks on both sides of the 15.1 s limit.
        clock.advance(15'099ms);
        QVERIFY(state.activeCuePill());
        clock.advance(1ms);
        QVERIFY(!state.activeCuePill()); // 15.1 s after the frame
        QVERIFY(!state.haveLatestGuidance()); // panel closed, no guidance text

        state.applyCueFrame(cue(QStringLiteral("b")));
        state.tapCuePill(); // expanded: the tick is cancelled
        clock.advance(30s);
        QVERIFY(state.activeCuePill()->expanded);
        // Collapsing starts a new full tick of 15.1 s. The pill does not vanish at once, although
        // it has been up for more than 30 s.
        state.collapseCuePill(); // more than 15 s since shown: goes at the next tick
        clock.advance(15'099ms);
        QVERIFY(state.activeCuePill());
        clock.advance(1ms);
        QVERIFY(!state.activeCuePill());

        int sent = 0;
        // A failed check inside the lambda leaves just the lambda, not the test. The count is
        // therefore compared outside, which also catches an effect that was never sent.
        QObject::connect(&state, &LiveCallState::cueEffect, [&](const CuePillEffect &effect) {
            ++sent;
            QCOMPARE(effect.frame.id, QStringLiteral("c"));
            QVERIFY(effect.up);
        });
        state.setPanelOpen(true);
        state.applyCueFrame(cue(QStringLiteral("c")));
        state.voteCuePill(true);
        // The second vote goes the other way and is ignored: the first one stands, and one effect
        // in total is sent.
        state.voteCuePill(false);
        QCOMPARE(sent, 1);
        QCOMPARE(state.activeCuePill()->voted, true);
        // A clear with a blank id withdraws no cue.
        state.applyLiveCoachClear(QStringLiteral(" "));
        QVERIFY(state.activeCuePill());
        // The id matches the cue on show, so the pill goes at once, without waiting for its tick.
        state.applyLiveCoachClear(QStringLiteral("c"));
        QVERIFY(!state.activeCuePill());
    }

    // A nudge lives for 13 s. The first would end at 13 s, but the second replaces it at 10 s and
    // so lasts until 23 s. At 22 s it must still be there, which fails if the first nudge's timer
    // is left running and clears whatever is on show.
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

    // The banner stays 5 s longer than the seconds announced, so 30 gives 35 and 10 gives 15.
    // Without a number it counts 60 s, hence 65. An invalid QVariant stands for a field the frame
    // did not have.
    void sessionBanner_data()
    {
        QTest::addColumn<QVariant>("reason");
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<int>("clearsAfterSeconds"); // -1: no banner at all
        QTest::addColumn<QVariant>("shownSeconds");
        QTest::newRow("30 s left") << QVariant("approaching_handoff") << QVariant(30) << 35 << QVariant(30);
        QTest::newRow("no seconds") << QVariant("approaching_handoff") << QVariant() << 65 << QVariant();
        QTest::newRow("no reason") << QVariant() << QVariant(10) << 15 << QVariant(10);
        // A warning with another reason shows nothing, whereas the row above shows that a missing
        // reason is taken as an approaching hand-over.
        QTest::newRow("other reason") << QVariant("maintenance") << QVariant(30) << -1 << QVariant();
        // A time already past is shown as 0, and the banner is due at once: -20 plus 5 is still
        // below zero.
        QTest::newRow("overdue") << QVariant("approaching_handoff") << QVariant(-20) << 0 << QVariant(0);
        // The wait is capped at one day, 86400 s plus the usual 5 s, so that the largest qint64
        // cannot overflow the timer. The number shown is not capped.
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
        // Invalid variants become nullopt here, which lets a row tell a missing field from an
        // empty or zero one.
        state.applySessionWarning(reason.isValid() ? std::optional(reason.toString()) : std::nullopt,
                                  seconds.isValid() ? std::optional(seconds.toLongLong()) : std::nullopt);
        if (clearsAfterSeconds < 0) {
            QCOMPARE(state.sessionBanner(), Banner {});
            return;
        }
        QCOMPARE(state.sessionBanner().kind, BannerKind::ApproachingHandoff);
        // Read as a property, a banner without seconds gives an invalid variant, and this is what
        // the rows with an empty last column expect.
        QCOMPARE(state.property("sessionBannerSecondsRemaining"), shownSeconds);
        // For the overdue row there is no moment just before the end to check. Its banner is still
        // up until the clock first moves, and the 1 ms below removes it.
        if (clearsAfterSeconds > 0) {
            clock.advance(std::chrono::seconds(clearsAfterSeconds) - 1ms);
            QCOMPARE(state.sessionBanner().kind, BannerKind::ApproachingHandoff);
        }
        clock.advance(1ms);
        QCOMPARE(state.sessionBanner(), Banner {});
    }

    // The connections' banners: a lost connection before a slow one, the
    // coach's before the live transcription's; each shown while it holds,
    // the next one once it goes, and none once all are well or the call ends.
    void connectionBannersByUrgency()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        // The conditions are raised from the least to the most urgent, so each new one has to take
        // the banner from the one before.
        state.setTranscriptionTooSlow(true);
        QCOMPARE(state.sessionBanner().kind, BannerKind::TranscriptionTooSlow);
        state.setTranscriptionConnectionLost(true);
        QCOMPARE(state.sessionBanner().kind, BannerKind::TranscriptionLost);
        state.setCoachConnectionLost(true);
        QCOMPARE(state.sessionBanner().kind, BannerKind::ConnectionLost);
        // The slow transcription is hidden at this point, so its end changes nothing on show. It
        // still has to be remembered: once the coach is back, the banner falls to the lost
        // transcription, which has held all along.
        state.setTranscriptionTooSlow(false);
        QCOMPARE(state.sessionBanner().kind, BannerKind::ConnectionLost);
        state.setCoachConnectionLost(false);
        QCOMPARE(state.sessionBanner().kind, BannerKind::TranscriptionLost);
        // Raised while the lost connection covers it, the slow transcription appears as soon as
        // that one goes. This works because each condition is stored by itself and the banner is
        // chosen from those that hold.
        state.setTranscriptionTooSlow(true);
        state.setTranscriptionConnectionLost(false);
        QCOMPARE(state.sessionBanner().kind, BannerKind::TranscriptionTooSlow);
        clock.advance(1h); // shown while it holds
        QCOMPARE(state.sessionBanner().kind, BannerKind::TranscriptionTooSlow);
        state.setTranscriptionTooSlow(false);
        QCOMPARE(state.sessionBanner(), Banner {});

        // The end of the call forgets them all.
        state.setTranscriptionTooSlow(true);
        state.setCoachConnectionLost(true);
        state.clearCallData();
        QCOMPARE(state.sessionBanner(), Banner {});
        // A late report about one connection makes the state choose a banner again. The two
        // conditions raised before the reset must not come back through it.
        state.setTranscriptionConnectionLost(false);
        QCOMPARE(state.sessionBanner(), Banner {});
    }

    void resetForgetsTheEndedCall()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        int asked = 0;
        LiveCallState::QuickQuestionReply pendingReply;
        // The sender keeps the reply and does not answer, so the test decides when an answer comes
        // in, even after the call it was asked in has ended.
        state.setQuickQuestionSender([&](const ph::records::AskAIQuickRequest &request, auto reply) {
            ++asked;
            QVERIFY(request.callId == 812 || request.callId == 813);
            QVERIFY(!request.useWebsocket);
            pendingReply = std::move(reply);
        });
        // The plus sign is deliberate: the id is read as a number, and the request has to carry
        // 812.
        state.setCallIds(QStringLiteral("+812"), {}, {});
        Replay replay(QStringLiteral("normal-call"), clock, state);
        // At this checkpoint the state has a stage and a hand-over banner of 30 s, whose clear is
        // pending for 35 s. Both have to be gone after the reset.
        replay.runTo(QStringLiteral("warned"));
        state.sendChatMessage(QStringLiteral("What did they say about budget?"));
        QCOMPARE(asked, 1);
        QVERIFY(state.isChatLoading());

        state.clearCallData();
        QVERIFY(!state.stageUpdate());
        QCOMPARE(state.sessionBanner(), Banner {});
        QVERIFY(state.chatMessages().isEmpty() && !state.isChatLoading());
        // The reset keeps the default view, in which the director tile is expanded.
        QVERIFY(state.canvas()->expandedIDs().contains(QStringLiteral("director")));

        // The next call: the ended call's answer arrives late and is dropped,
        // and its pending banner clear no longer matters.
        state.setCallIds(QStringLiteral("813"), {}, {});
        pendingReply(ph::records::AskAIQuickResponse {{}, {}, {}, QStringLiteral("It was approved")});
        QVERIFY(state.chatMessages().isEmpty());
        state.applySessionWarning(QStringLiteral("approaching_handoff"), 60);
        // The new banner announces 60 s and so ends at 65 s. At 40 s it is well within its time,
        // and only a timer left from the ended call could have removed it.
        clock.advance(40s); // the first call's clear (35 s) would have fired here
        QCOMPARE(state.sessionBanner().kind, BannerKind::ApproachingHandoff);

        // A call that follows without a reset drops the answers of the one before too.
        state.sendChatMessage(QStringLiteral("Next steps?"));
        QCOMPARE(state.chatMessages().size(), 1);
        // The call changes without clearCallData(), so the question already in the chat stays. The
        // late error must not add the failure text, which would make the count 2.
        state.setCallIds(QStringLiteral("814"), {}, {});
        pendingReply(ph::APIError::networkError(QStringLiteral("offline")));
        QCOMPARE(state.chatMessages().size(), 1);
    }

    // Frames that arrive between calls (a late cue, a final tip, a session
    // warning or hand-over) are dropped: nothing of them reaches the next call.
    void framesBetweenCallsAreDropped()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        FrameRouter router(&state);
        state.setCallIds(QStringLiteral("900"), {}, {});
        // Setting and then clearing a call gives the state between two calls, which has to refuse
        // frames just as a state that never had one.
        state.clearCallData();
        const QList<QByteArray> late = {
            R"({"type":"guidance_done","id":"late","cue_type":"objection","pill":"Late cue","severity":"urgent"})",
            R"({"type":"guidance_delta","delta":"A late "})",
            R"({"type":"guidance_done","text":"A late tip"})",
            R"({"type":"session_warning","reason":"approaching_handoff","seconds_remaining":30})",
            R"({"type":"session_rotated"})",
        };
        // The result of read() is used without a check, so each text in the list must be a
        // readable frame with a type.
        for (const QByteArray &bytes : late)
            router.route(*ServerFrame::read(bytes));
        // Each of the five frames is counted as dropped for lack of a call.
        QCOMPARE(router.droppedWithoutCall(), late.size());

        // The checks come after the next call has begun, because frames kept back and applied at
        // its start would be as wrong as frames applied at once.
        state.setCallIds(QStringLiteral("901"), {}, {});
        QVERIFY(!state.activeCuePill());
        QVERIFY(state.liveCoachDraftText().isEmpty());
        QVERIFY(state.guidance().isEmpty() && state.cueHistory().isEmpty());
        QCOMPARE(state.sessionBanner(), Banner {});
        // The new call's own frames go through.
        router.route(*ServerFrame::read(
            R"({"type":"guidance_done","id":"now","cue_type":"signal","pill":"Budget","severity":"info"})"));
        QVERIFY(state.activeCuePill());
        // The count has not moved, so the frame of the running call was not taken for a late one.
        QCOMPARE(router.droppedWithoutCall(), late.size());
    }

    void inCallQuestions()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        ModelTesters testers(state);
        std::optional<ph::records::AskAIQuickResponse> answer;
        int asked = 0;
        // This sender replies before it returns, so the state has to cope with an answer that
        // comes while sendChatMessage() is still running. Until an answer is set, it replies with
        // HTTP error 500.
        state.setQuickQuestionSender([&](const auto &, auto reply) {
            ++asked;
            if (answer)
                reply(*answer);
            else
                reply(ph::APIError::httpError(500, {}));
        });
        state.sendChatMessage(QStringLiteral("no call yet"));
        // Letters, a space before or after the digits and an empty id are all refused, although
        // "+812" is accepted in the test above. A refused question is neither sent nor put in the
        // chat, so the user sees no message that nobody will answer.
        for (const char *id : {"abc", " 812", "812 ", ""}) {
            state.setCallIds(QString::fromLatin1(id), {}, {});
            state.sendChatMessage(QStringLiteral("q"));
        }
        QCOMPARE(asked, 0);
        QVERIFY(state.chatMessages().isEmpty());

        state.setCallIds(QStringLiteral("812"), {}, {});
        state.sendChatMessage(QStringLiteral("Who decides?"));
        // The sender holds this variable by reference, so the next question gets the answer while
        // the first got the error.
        answer = ph::records::AskAIQuickResponse {{}, {}, {}, QStringLiteral("The CFO")};
        state.sendChatMessage(QStringLiteral("When?"));
        // Each question adds two messages, its own text and the reply. Index 1 is therefore the
        // failure text and index 3 the answer.
        QCOMPARE(state.chatMessages().size(), 4);
        QCOMPARE(state.chatMessages().at(1).text, QStringLiteral("Failed to get response. Please try again."));
        QVERIFY(!state.chatMessages().at(1).isUser);
        QCOMPARE(state.chatMessages().at(3).text, QStringLiteral("The CFO"));
        // The loading mark has to go after a failure as well as after an answer, or the chat would
        // seem to wait forever.
        QVERIFY(!state.isChatLoading());
    }

    void guidanceDispatchAndSeen()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        ModelTesters testers(state);
        state.setCallIds(QStringLiteral("1"), {}, {});
        const auto guidance = [&](const char *id, const char *extra) {
            state.handleWebSocketMessage(guidanceFrame(id, "2025-01-06T09:00:00Z", extra));
        };
        guidance("g1", "\"respond\":\"first\"");
        // A repeated id without an update or remove field is treated differently by the two lists:
        // the guidance list keeps the first text, and the latest insights take the second.
        guidance("g1", "\"respond\":\"second\"");
        QCOMPARE(state.guidance().first().data.response.respond, QStringLiteral("first"));
        QCOMPARE(state.latestInsights().first().get<GuidanceInsight>()->data.response.respond,
                 QStringLiteral("second"));
        // g2 names g1 as the one it updates, so it takes the place of g1 in the guidance list. The
        // latest insights know no such replacement and hold both.
        guidance("g2", "\"update_uuid\":\"g1\",\"respond\":\"\"");
        QCOMPARE(guidanceIds(state), QStringList {"g2"});
        QCOMPARE(ids(state.latestInsights()), QStringList({"g1", "g2"}));
        // The frame names its own id for removal. The first time there is nothing to remove; the
        // second time the old g3 goes before the new one is added, so the list holds one g3 and
        // not two.
        guidance("g3", "\"remove_uuid\":\"g3\",\"respond\":\"x\"");
        guidance("g3", "\"remove_uuid\":\"g3\",\"respond\":\"y\"");
        QCOMPARE(guidanceIds(state), QStringList({"g2", "g3"}));
        QCOMPARE(ids(state.latestInsights()), QStringList({"g1", "g2", "g3"}));

        state.handleWebSocketMessage(
            QByteArray("{\"type\":\"call_opener\",\"conversation_uuid\":\"o\",\"timestamp\":\"t\","
                       "\"data\":{\"response\":{\"opener\":[]}}}"));
        // An opener without any lines does not become the active one.
        QVERIFY(!state.activeCallOpener());
        state.handleWebSocketMessage(
            QByteArray("{\"type\":\"ai_guidance_coach\",\"conversation_uuid\":\"c\",\"timestamp\":\"t\","
                       "\"data\":{\"response\":{\"current_stage\":\"stakeholders\"}}}"));
        QCOMPARE(state.currentCallStage(), QStringLiteral("stakeholders"));
        // Four are g1, g2, g3 and the call opener, which is kept as an insight although it has no
        // lines. The coach insight did move the stage but adds no entry.
        QCOMPARE(state.latestInsights().size(), 4); // off-topic absent: the coach insight is not kept

        state.markInsightsSeen();
        QVERIFY(!state.haveLatestGuidance() && !state.haveLatestObjection());
        for (const AnyInsight &insight : state.latestInsights()) {
            // get() gives null for an insight of another kind, so the call opener in this list is
            // passed over.
            if (const auto *g = insight.get<GuidanceInsight>())
                QVERIFY(g->data.response.isVisited);
        }
    }

    // No call is set here: the apply methods act on the state directly, and the check for a
    // running call is made before them, in the router.
    void draftLifecycle()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        ModelTesters testers(state);
        state.applyLiveCoachDelta(QStringLiteral("Ask "));
        state.applyLiveCoachDelta(QStringLiteral("why"));
        // A tip that ends without a final text is thrown away together with its draft. "Ask why"
        // must not stay behind as a finished tip.
        state.applyLiveCoachDone(QString(), std::nullopt);
        QVERIFY(state.guidance().isEmpty() && state.latestInsights().isEmpty());
        state.applyLiveCoachDelta(QStringLiteral("x"));
        // The final text replaces the draft "x" and is not appended to it. Without a number the
        // tip gets a new UUID, while a number such as 7 would give "livecoach-7".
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
        ModelTesters testers(state);
        CanvasStore &canvas = *state.canvas();
        // The director tile is the one expanded from the start, so the toggle below collapses it.
        QCOMPARE(canvas.expandedIDs(), QSet<QString> {"director"});
        QCOMPARE(CanvasStore::handledTypes().size(), 7);
        state.applyCueFrame(cue(QStringLiteral("a")));
        state.applyCueFrame(cue(QString()));
        // One cue with an id and one without are marked by their tile ids, which are what the pin
        // and expansion sets contain.
        canvas.togglePinned(canvas.cues().at(0).tileId);
        canvas.toggleExpanded(canvas.cues().at(1).tileId);
        canvas.togglePinned(QStringLiteral("stage"));
        canvas.toggleExpanded(QStringLiteral("director"));
        state.clearCallData();
        QCOMPARE(canvas.pinnedIDs(), QSet<QString> {"stage"}); // fixed tiles keep their pins
        // The cue's entry went with its card, and the director stays collapsed: the user's choice
        // for a fixed tile outlives the call.
        QVERIFY(canvas.expandedIDs().isEmpty());
        // A cue of the next call that repeats the id starts unpinned.
        state.applyCueFrame(cue(QStringLiteral("a")));
        // The id "a" comes again, but its pin belonged to the card of the ended call and may not
        // pass to the new one.
        QVERIFY(!canvas.pinnedIDs().contains(canvas.cues().first().tileId));
        QCOMPARE(canvas.cues().first().id, QStringLiteral("a"));
        canvas.toggleExpanded(QStringLiteral("director"));
        QCOMPARE(canvas.expandedIDs(), QSet<QString> {"director"});
    }

    // A long call keeps the newest cues, cards and insights only: 10,000
    // cues give the newest 50 history entries and 50 canvas cards (a repeated
    // id still updates its card in place, the pins of cards that left go with
    // them), and 10,000 guidance insights the newest 100.
    void aLongCallKeepsTheNewestOnly()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        ModelTesters testers(state);
        state.setCallIds(QStringLiteral("1"), {}, {});
        CanvasStore &canvas = *state.canvas();
        constexpr int kCues = 10'000;
        for (int i = 0; i < kCues; ++i) {
            state.applyCueFrame(cue(QString::number(i)));
            // The sixth cue is the newest here, but the pin goes to the first card, id "0". That
            // card leaves when the 51st cue arrives, and its pin must leave with it, or the set
            // would grow for as long as the call lasts.
            if (i == 5)
                canvas.togglePinned(canvas.cues().at(0).tileId);
            const QByteArray id = "g" + QByteArray::number(i);
            state.handleWebSocketMessage(guidanceFrame(id.constData(), "2025-01-01T10:00:00Z", R"("respond":"x")"));
        }
        QCOMPARE(state.cueHistory().size(), ph::livecall::CueHistoryModel::kMaxEntries);
        // With 10,000 cues numbered from 0, the newest 50 are 9950 to 9999.
        QCOMPARE(state.cueHistory().first().id, QString::number(kCues - 50));
        QCOMPARE(state.cueHistory().last().id, QString::number(kCues - 1));
        QCOMPARE(canvas.cues().size(), ph::livecall::CueCardListModel::kMaxCards);
        QCOMPARE(canvas.cues().first().id, QString::number(kCues - 50));
        QVERIFY(canvas.pinnedIDs().isEmpty());
        QCOMPARE(canvas.cuesModel()->rowCount(), ph::livecall::CueCardListModel::kMaxCards);

        // Id 9990 is still among the cards 9950 to 9999, at index 40. The update must leave it
        // there and neither move it to the end nor add a card.
        CueFrame again = cue(QString::number(kCues - 10));
        again.pill = QStringLiteral("changed");
        state.applyCueFrame(again);
        QCOMPARE(canvas.cues().size(), ph::livecall::CueCardListModel::kMaxCards);
        QCOMPARE(canvas.cues().at(40).frame.pill, std::optional<QString>(QStringLiteral("changed")));
        // An id that left long ago comes back as the newest card.
        state.applyCueFrame(cue(QStringLiteral("0")));
        QCOMPARE(canvas.cues().last().id, QStringLiteral("0"));
        // The new card pushed out the oldest one, so the number stays at the limit.
        QCOMPARE(canvas.cues().size(), ph::livecall::CueCardListModel::kMaxCards);

        QCOMPARE(state.guidance().size(), ph::livecall::GuidanceListModel::kMaxEntries);
        QCOMPARE(state.guidance().last().conversationUUID, QStringLiteral("g%1").arg(kCues - 1));
        QCOMPARE(state.latestInsights().size(), ph::livecall::InsightListModel::kMaxEntries);
    }

    // The store is used alone here, without a state or a router in front, so its own handling of
    // each frame type is what counts. The type is passed beside the bytes, which is why some of
    // the texts have no type field.
    void canvasStoreRouting()
    {
        CanvasStore canvas;
        // The frame is well formed, but nudges are not among the types the store takes, so it is
        // counted as unknown and not as undecodable.
        canvas.ingest(QStringLiteral("coach_nudge"), QByteArray("{\"type\":\"coach_nudge\",\"id\":\"n\"}"));
        QCOMPARE(canvas.droppedUnknownCount(), 1);
        QSignalSpy director(&canvas, &CanvasStore::directorChanged);
        // A note that is not text makes the frame undecodable. No signal may follow, as nothing on
        // show has changed.
        canvas.ingest(QStringLiteral("director_update"), QByteArray("{\"note\":5}"));
        QCOMPARE(director.count(), 0);
        // Handed to the store directly, a finished tip becomes a card even without a cue type. The
        // state filters such frames out first, so they do not reach the canvas by way of
        // applyCueFrame().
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
        // Pill and detail are joined with " - ". Without either of them the plain text is used,
        // and an empty detail counts as none.
        QCOMPARE(frame.feedbackText(), QStringLiteral("Pill a - hours per month"));
        frame.pill.reset();
        frame.detail = QString();
        frame.text = QStringLiteral("plain");
        QCOMPARE(frame.feedbackText(), QStringLiteral("plain"));
    }

    void preCallContext()
    {
        ph::livecall::PreCallState pre;
        // An empty website is stored as missing, while an empty context and an empty name stay
        // set. The comparisons with QString() show this, since an unset optional would not equal
        // an empty string.
        pre.setNewCallForm(QString(), QString(), QString(), true);
        QVERIFY(!pre.companyWebsite());
        QCOMPARE(pre.preCallContext(), QString());
        QCOMPARE(pre.prospectName(), QString());
        pre.setNewCallForm(QStringLiteral("acme.com"), QStringLiteral("ctx"), QStringLiteral("Dana"), false);
        QSignalSpy nameChanged(&pre, &ph::livecall::PreCallState::prospectNameChanged);
        pre.clearContext();
        QVERIFY(!pre.prospectName() && !pre.companyWebsite() && !pre.preCallContext());
        // Three fields are cleared, and the name reports its change once.
        QCOMPARE(nameChanged.count(), 1);
        // An unset optional reaches QML as an invalid variant, not as an empty string.
        QVERIFY(!pre.property("prospectName").isValid());
    }

    // The insight lists as list models: inserts and removals row by row, a
    // streamed word one dataChanged on the draft's row, newest first an order
    // over the same rows (rows move as their times change), and a reset only
    // when the call's data is cleared.
    void listModelsFollowTheCall()
    {
        ManualClock clock; // 2025-01-06 09:00:00 UTC
        LiveCallState state(&clock);
        ModelTesters testers(state);
        state.setCallIds(QStringLiteral("1"), {}, {});
        const auto newestFirstIds = [&] {
            return column(state.latestInsightsNewestFirstModel(), "insightId");
        };
        // Sorts a copy of the plain list from scratch. It is the reference that the model, which
        // moves its rows step by step, is compared with.
        const auto sortedIds = [&] {
            QList<AnyInsight> sorted = state.latestInsights();
            sortNewestFirst(sorted, [](const AnyInsight &insight) { return insight.timestamp(); });
            QVariantList list;
            for (const QString &id : ids(sorted))
                list << id;
            return list;
        };

        // Out of time order, two at the same time, one without a time.
        state.handleWebSocketMessage(guidanceFrame("g-a", "2025-01-06T09:00:10Z", "\"respond\":\"a\""));
        state.handleWebSocketMessage(
            QByteArray(R"({"type":"ai_objection","conversation_uuid":"o-b","timestamp":"2025-01-06T10:00:05+01:00",)"
                       R"("data":{"status":"ok","response":{"respond":"b","is_visited":false}}})"));
        state.handleWebSocketMessage(guidanceFrame("g-c", "2025-01-06T09:00:10Z", "\"respond\":\"c\""));
        state.handleWebSocketMessage(guidanceFrame("g-d", "soon", "\"respond\":\"d\""));
        // o-b is at 10:00:05+01:00, which is 09:00:05 UTC, and so comes after the two at 09:00:10.
        // Those two keep the order in which they arrived, and "soon" is no time, so g-d goes last.
        QCOMPARE(newestFirstIds(), QVariantList({"g-a", "g-c", "o-b", "g-d"}));
        QCOMPARE(column(state.guidanceNewestFirstModel(), "insightId"), QVariantList({"g-a", "g-c", "g-d"}));

        const QList<QAbstractItemModel *> models = ModelTesters::models(state);
        const auto spies = [&](auto signal) {
            // A QSignalSpy cannot be copied or moved, so the vector holds pointers to them.
            std::vector<std::unique_ptr<QSignalSpy>> list;
            for (QAbstractItemModel *model : models)
                list.push_back(std::make_unique<QSignalSpy>(model, signal));
            return list;
        };
        // The spies are created after the first insights are in, so the counts start at zero for
        // the steps below.
        auto changed = spies(&QAbstractItemModel::dataChanged);
        auto inserted = spies(&QAbstractItemModel::rowsInserted);
        auto removed = spies(&QAbstractItemModel::rowsRemoved);
        auto moved = spies(&QAbstractItemModel::rowsMoved);
        auto resets = spies(&QAbstractItemModel::modelReset);
        auto layouts = spies(&QAbstractItemModel::layoutChanged);
        const auto clearSpies = [&] {
            for (auto *list : {&changed, &inserted, &removed, &moved, &resets, &layouts})
                for (auto &spy : *list)
                    spy->clear();
        };
        // These are positions in the list from ModelTesters::models(), and so in each vector of
        // spies. They must follow the order of that list.
        enum { Guidance, GuidanceNewestFirst, Latest, LatestNewestFirst };

        // The first word adds the draft (its time is now: older than every
        // dated insight).
        state.applyLiveCoachDelta(QStringLiteral("Ask "));
        QCOMPARE(inserted[Guidance]->count(), 1);
        QCOMPARE(inserted[Latest]->count(), 1);
        QCOMPARE(newestFirstIds(), QVariantList({"g-a", "g-c", "o-b", "livecoach-draft", "g-d"}));
        // Four insights came before the draft, so it is at row 4 here. The guidance list lacks the
        // objection, which puts the draft at row 3 there.
        const int draftRow = int(state.latestInsights().size()) - 1;
        const QStringList words {"about ", "the ", "budget."};
        int movedRows = 0;
        for (const QString &word : words) {
            clock.advance(4s); // 09:00:04, 09:00:08, then 09:00:12: the newest
            clearSpies();
            state.applyLiveCoachDelta(word);
            for (const int list : {int(Guidance), int(Latest)}) {
                // One word has to give one dataChanged for one row, with no insert, remove or move
                // in the lists kept in arrival order, even though the draft's time changes too.
                QCOMPARE(changed[list]->count(), 1);
                const QModelIndex first = changed[list]->first().at(0).toModelIndex();
                const QModelIndex last = changed[list]->first().at(1).toModelIndex();
                QCOMPARE(first, last);
                QCOMPARE(first.row(), list == Latest ? draftRow : 3);
                QCOMPARE(inserted[list]->count() + removed[list]->count() + moved[list]->count(), 0);
            }
            // The sorted model passes on the change of the row as well, apart from any move it
            // makes.
            QCOMPARE(changed[LatestNewestFirst]->count(), 1);
            movedRows += moved[LatestNewestFirst]->count();
            // The sorted model has to announce a new position as a row move. A reset or a layout
            // change would tell the views that everything may have changed.
            for (const auto *list : {&resets, &layouts})
                for (const auto &spy : *list)
                    QCOMPARE(spy->count(), 0);
            QCOMPARE(newestFirstIds(), sortedIds());
        }
        // At 09:00:04 the draft is still older than o-b at 09:00:05 and stays. At 09:00:08 it
        // passes o-b, and at 09:00:12 it passes g-a and g-c in a single move.
        QCOMPARE(movedRows, 2); // past the objection, then to the top
        QCOMPARE(newestFirstIds().first(), QVariant("livecoach-draft"));
        QCOMPARE(column(state.latestInsightsModel(), "text").at(draftRow), QVariant("Ask about the budget."));

        // Settled: the draft's rows go, the final text comes in their place.
        state.applyLiveCoachDone(QStringLiteral("Ask about the budget."), 7);
        QCOMPARE(newestFirstIds(), QVariantList({"livecoach-7", "g-a", "g-c", "o-b", "g-d"}));
        QCOMPARE(newestFirstIds(), sortedIds());

        // Seen: one change of one role over all rows.
        clearSpies();
        state.markInsightsSeen();
        // Five rows change but one signal covers them all, and its third argument names isVisited
        // alone, so views need not read the other roles again.
        QCOMPARE(changed[Latest]->count(), 1);
        QCOMPARE(changed[Latest]->first().at(2).value<QList<int>>(),
                 QList<int> {state.latestInsightsModel()->roleNames().key("isVisited")});
        QCOMPARE(column(state.latestInsightsModel(), "isVisited"), QVariantList({true, true, true, true, true}));

        // Roles carry the views' names.
        for (QAbstractItemModel *model : models) {
            // Iterating over the hash gives its values, which are the role names. An underscore
            // would mean that a name from the JSON had slipped through.
            for (const QByteArray &name : model->roleNames())
                QVERIFY2(!name.contains('_'), name.constData());
        }

        // Only the end of the call resets the lists.
        clearSpies();
        state.clearCallData();
        // The sorted models are in this list too, so each must pass on exactly one reset and not
        // add one of its own.
        for (qsizetype list = 0; list < models.size(); ++list) {
            QCOMPARE(resets[size_t(list)]->count(), 1);
            QCOMPARE(models.at(list)->rowCount(), 0);
        }
    }

    // Reads the state the way QML does, by property name and by role name, so renaming a property
    // or a role fails here and not first in a view.
    void qmlViews()
    {
        ManualClock clock;
        LiveCallState state(&clock);
        ModelTesters testers(state);
        state.setCallIds(QStringLiteral("1"), {}, {});
        QSignalSpy banner(&state, &LiveCallState::sessionBannerChanged);
        state.setSessionBanner({BannerKind::Rotating, std::nullopt});
        QCOMPARE(state.property("sessionBanner").value<BannerKind>(), BannerKind::Rotating);
        QCOMPARE(banner.count(), 1);
        state.applyCueFrame(cue(QStringLiteral("a")));
        // The same cue twice gives two history rows but one canvas card. The rows share the cueId,
        // so the views need the separate key to tell them apart.
        state.applyCueFrame(cue(QStringLiteral("a")));
        const auto *history = modelProperty<ph::livecall::CueHistoryModel>(state, "cueHistory");
        QCOMPARE(history, state.cueHistoryModel());
        const QVariantList keys = column(history, "key");
        QCOMPARE(keys.size(), 2);
        QVERIFY(keys.at(0) != keys.at(1));
        QCOMPARE(column(history, "cueId"), QVariantList({"a", "a"}));
        // The pill is exposed as nested maps, with the cue under "frame".
        QCOMPARE(state.property("activeCuePill").toMap().value("frame").toMap().value("id"), QVariant("a"));
        QCOMPARE(state.property("currentCallId"), QVariant("1"));
        QCOMPARE(state.property("canvas").value<CanvasStore *>(), state.canvas());
        // 11:00 at +03:00 is 08:00 UTC, so this insight is the older one although its text would
        // sort as the later. It also arrives first, so arrival order and newest first give
        // opposite results below.
        state.handleWebSocketMessage(guidanceFrame("at-0800-utc", "2025-01-06T11:00:00+03:00", "\"respond\":\"a\""));
        state.handleWebSocketMessage(guidanceFrame("at-0900-utc", "2025-01-06T09:00:00Z", "\"respond\":\"b\""));
        const auto *newestFirst = modelProperty<ph::livecall::NewestFirstModel>(state, "guidanceNewestFirst");
        QCOMPARE(column(newestFirst, "insightId"), QVariantList({"at-0900-utc", "at-0800-utc"}));
        QCOMPARE(column(newestFirst, "text"), QVariantList({"b", "a"}));
        // The plain model beside the sorted one keeps the order of arrival.
        const auto *guidance = modelProperty<ph::livecall::GuidanceListModel>(state, "guidance");
        QCOMPARE(column(guidance, "insightId"), QVariantList({"at-0800-utc", "at-0900-utc"}));
        const auto *cues = modelProperty<ph::livecall::CueCardListModel>(*state.canvas(), "cues");
        // The repeated cue updated its card, so the column has a single row, and its tile id is
        // the one that pins refer to.
        QCOMPARE(column(cues, "pill"), QVariantList {"Pill a"});
        QCOMPARE(column(cues, "tileId"), QVariantList {state.canvas()->cues().first().tileId});
    }
};

// No test here draws anything, so an application without a GUI is enough, and the tests can run on
// a machine without a display.
QTEST_GUILESS_MAIN(TestLiveCallState)
#include "tst_livecallstate.moc"
