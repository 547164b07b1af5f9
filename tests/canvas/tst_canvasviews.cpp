// The canvas and cue views drawn offscreen over the live-call state, with
// time on a manual clock: pictures of the board at the checkpoints of the
// devserver's canvas-heavy and cue-storm scripts, the cards collapsed and
// expanded, the cue pill, detail card and history, the progression faces, the
// questions tab and its keyword sub-tab, the quick tip and each call panel
// tab (each picture must
// show something and no QML warning may appear), and what the views do.

#include "canvas/CanvasMotion.h"
#include "core/Clock.h"
#include "livecall/CanvasStore.h"
#include "livecall/LiveCallState.h"
#include "livecall/Replay.h"
#include "ViewHost.h"

#include <QSignalSpy>

using namespace std::chrono_literals;
using ph::ManualClock;
using ph::livecall::CanvasStore;
using ph::livecall::LiveCallState;
using ph::test::centreOf;
using ph::test::find;
using ph::test::guidanceFrame;
using ph::test::Replay;
using ph::test::shown;
using ph::test::showQml;
using ph::test::snapshot;

namespace {

// The canvas is not bound here: a test passes the store in as the view's "canvas" property when it
// makes the view.
const QByteArray kBoard = R"(
import QtQuick
import Parleyhound.LiveCall
import Parleyhound.Canvas
CanvasView {
    objectName: "board"
    contentWidth: 1120
}
)";

// The pill and the detail card read the same host.pill, so a test changes both by setting one
// property. The host merely counts what they ask for and does not act on it: a vote or a dismissal
// leaves the pill as it is until the test sets a new one. Votes are assigned as a new array,
// because changing the array in place would not notify readers of the property.
const QByteArray kPill = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas
Rectangle {
    id: host
    property var pill: ({})
    property bool canDismiss: true
    property int taps: 0
    property int dismissals: 0
    property var votes: []
    color: Theme.phShellCard
    Column {
        x: 20; y: 20; width: 400; spacing: 10
        CuePillView {
            objectName: "pill"
            width: 400
            pillState: host.pill
            canDismiss: host.canDismiss
            onTap: host.taps += 1
            onDismiss: host.dismissals += 1
        }
        CueDetailCard {
            objectName: "detail"
            width: 400
            pillState: host.pill
            onFeedback: up => host.votes = host.votes.concat([up])
            onDismiss: host.dismissals += 1
        }
    }
}
)";

// Shows one of four views by name, with the call panel for any name that is not listed. In the
// history, entries comes from a function call, so the binding reads revision as well: it starts at
// 0 and grows with each pill change, which keeps the condition true and makes the list be computed
// again.
const QByteArray kStateView = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas
Rectangle {
    id: host
    required property LiveCallState liveCall
    property string view
    color: Theme.phShellCard
    Loader {
        anchors.fill: parent
        sourceComponent: host.view === "progression" ? progression : host.view === "qa" ? qa
            : host.view === "history" ? history : panel
    }
    Component { id: progression; ProgressionTabView { objectName: "progression"; liveCallState: host.liveCall } }
    Component { id: qa; QATabView { objectName: "qa"; liveCallState: host.liveCall } }
    Component {
        id: history
        CueHistoryList {
            objectName: "history"
            x: 16; y: 16; width: 400
            property int revision: 0
            entries: revision >= 0 ? CanvasText.earlierCues(host.liveCall) : []
            Connections {
                target: host.liveCall
                function onActiveCuePillChanged() { parent.revision += 1 }
            }
        }
    }
    Component {
        id: panel
        CallPanelTabView {
            objectName: "panel"
            liveCallState: host.liveCall
            property int canvasToggles: 0
            onToggleCanvas: canvasToggles += 1
            // The widget gives its own views; a plain one stands in here.
            insightView: Component {
                Text {
                    property var value
                    objectName: "insight"
                    Text { objectName: "insightText"; text: parent.value ? parent.value.respond : "" }
                }
            }
        }
    }
}
)";

// The tip sits in a Loader so that a test can destroy it by clearing showTip, while the host and
// its count of dismissals stay readable.
const QByteArray kQuickTip = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas
Rectangle {
    id: host
    property bool showTip: true
    property int dismissals: 0
    property string message: "Ask who else signs off on a purchase of this size."
    color: Theme.phShellCard
    Loader {
        active: host.showTip
        width: 400
        sourceComponent: QuickTipPanelView {
            objectName: "tip"
            width: 400
            message: host.message
            timeout: 15
            onDismiss: host.dismissals += 1
        }
    }
}
)";

// Builds the map that the pill and detail views read as their state. An invalid "voted" stands for
// no vote yet, and "shownAt" tells apart two showings that are otherwise equal.
QVariantMap pill(const QString &id, const QString &severity, double shownAt, const QVariantMap &extra = {})
{
    QVariantMap frame {{"id", id}, {"cue_type", "signal"}, {"pill", "Budget signal: they mentioned Q3"}};
    // Without a severity the key is left out, so the views meet a missing field and not an empty
    // string.
    if (!severity.isEmpty())
        frame.insert("severity", severity);
    // Comes last so that extra wins over the defaults: {"cue_type", "research"} replaces "signal",
    // and "detail" is added.
    frame.insert(extra);
    return {{"frame", frame}, {"shownAt", shownAt}, {"expanded", false}, {"voted", QVariant()}};
}

// Makes a typed frame for tests that go through LiveCallState, where pill() makes the map for
// views tested without one. The id may be empty, and an empty severity leaves the frame's field
// untouched.
ph::livecoach::CueFrame cue(const QString &id, const QString &pillText, const QString &severity = {})
{
    ph::livecoach::CueFrame frame;
    frame.id = id;
    frame.cueType = QStringLiteral("question");
    frame.pill = pillText;
    frame.detail = QStringLiteral("Ask what happens if nothing changes this quarter.");
    frame.evidence = QStringLiteral("We keep pushing this to next year.");
    if (!severity.isEmpty())
        frame.severity = severity;
    return frame;
}

} // namespace

// Draws the views with transitions cut to nothing, so a picture shows a state at rest. Time moves
// when a test or its replay advances the manual clock; layout and input still go through the event
// loop, which is why many checks poll.
class TestCanvasViews : public QObject
{
    Q_OBJECT

private:
    // Not set back between tests, so they work with waits relative to the present reading and not
    // with absolute times.
    ManualClock m_clock;
    std::unique_ptr<ph::test::QmlWarnings> m_warnings;

    // Looks the pill up anew at each call. The view has to be one made from kPill, as a missing
    // pill is not checked for.
    static bool dismissShown(QQuickView &view) { return find(view, "pill")->property("showsDismiss").toBool(); }

private slots:
    void initTestCase()
    {
        QVERIFY(ph::design::registerBundledFonts() > 0);
        // Pictures of views at rest: every transition takes effect at once
        // (tst_canvasmotion runs them).
        ph::canvas::CanvasMotionObject::setSharedTimeScale(0);
    }

    // The time scale is not touched here; the 0 from initTestCase() holds for the whole run.
    void init()
    {
        ph::Clock::setShared(&m_clock);
        ph::test::QmlWarnings::seen().clear();
        m_warnings = std::make_unique<ph::test::QmlWarnings>();
    }

    // Any QML warning raised during the test fails it here, even if the test's own checks passed.
    // The clock is detached first, because a failing QVERIFY2 returns at once.
    void cleanup()
    {
        m_warnings.reset();
        ph::Clock::setShared(nullptr);
        const QStringList warnings = ph::test::QmlWarnings::seen();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // One state and one view last through all checkpoints, so a later picture also shows what
    // earlier frames left behind.
    void boardThroughTheCanvasHeavyCall()
    {
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        Replay replay(QStringLiteral("canvas-heavy"), m_clock, state);
        auto view = showQml(kBoard, {{"canvas", QVariant::fromValue(state.canvas())}}, {1200, 900});
        QVERIFY(view);
        // Before the first frame the board shows its empty state and the zoom bar, but no bar for
        // the latest cue.
        QVERIFY(shown(find(*view, "emptyState")));
        QVERIFY(shown(find(*view, "zoomBar")));
        QVERIFY(!shown(find(*view, "latestCueBar")));
        QVERIFY(snapshot(*view, "board-empty"));

        for (const QString checkpoint : {"first-pass", "rejected", "clamped", "second-pass"}) {
            replay.runTo(checkpoint);
            // Frames reach the state during runTo(), but the view may need a few turns of the
            // event loop to follow.
            QTRY_VERIFY(!shown(find(*view, "emptyState")));
            QVERIFY(snapshot(*view, "board-" + checkpoint));
        }
        // The header shows for the pack, the director starts expanded.
        QVERIFY(shown(find(*view, "tile-precall-header")));
        // Reads as "if the director has a live summary, it is shown"; without one there is nothing
        // to look for.
        QVERIFY(shown(find(*view, "directorSummary")) || !state.canvas()->director()->liveSummary);
        QVERIFY(shown(find(*view, "tile-deal_risk")));
        // The at-risk frame failed to decode: the watch verdict stays.
        QCOMPARE(find(*view, "dealRiskWord")->property("text").toString(), QStringLiteral("Watch"));
        QCOMPARE(find(*view, "gapCount")->property("text").toString(), QStringLiteral("1 gap"));
        // Shares are read clamped: the window share of -0.2 reads 0 %.
        QCOMPARE(find(*view, "talkShare")->property("text").toString(), QStringLiteral("You 0%"));

        // Every card expanded.
        for (const QString id : {"precall-header", "business_case", "deal_risk", "talk_dynamics", "stage"})
            state.canvas()->toggleExpanded(id);
        // The cards were expanded through the store and not by clicks, so this also shows that the
        // views follow the store. The header belongs to the expanded card.
        QTRY_VERIFY(shown(find(*view, "dealRiskHeader")));
        // The expanded header joins what the collapsed card shows apart: the word "Watch" and the
        // count "1 gap".
        QCOMPARE(find(*view, "dealRiskHeader")->property("text").toString(), QStringLiteral("Watch - 1 evidenced gap"));
        QVERIFY(snapshot(*view, "board-expanded"));
    }

    void boardThroughTheCueStorm()
    {
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        Replay replay(QStringLiteral("cue-storm"), m_clock, state);
        auto view = showQml(kBoard, {{"canvas", QVariant::fromValue(state.canvas())}}, {1200, 800});
        QVERIFY(view);
        for (const QString checkpoint : {"repeated", "idless", "urgent", "plain-text", "urgent-cleared"}) {
            replay.runTo(checkpoint);
            // Fetched anew at each checkpoint, since the replay adds cues to the store and a
            // reference kept from the round before might no longer be valid.
            const auto &cards = state.canvas()->cues();
            QVERIFY(!cards.isEmpty());
            const auto &last = cards.last().frame;
            // The headline is the pill text, or the plain text when the pill is missing or empty,
            // or nothing when there is neither. A cue with an empty pill and the text "Call back"
            // has to read "Call back".
            QTRY_COMPARE(find(*view, "latestCueHeadline")->property("text").toString(),
                         last.pill && !last.pill->isEmpty() ? *last.pill : last.text.value_or(QString()));
            QTRY_VERIFY(shown(find(*view, "latestCueBar")));
            QVERIFY(snapshot(*view, "cuestorm-" + checkpoint));
        }
    }

    // Cue tiles go by the store's tile id: cues without an id, or with a
    // blank one, each have their own tile, pin and expansion, and a new call
    // starts their columns afresh.
    void cueTilesAreKeyedByTheStoresTileId()
    {
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        Replay replay(QStringLiteral("cue-storm"), m_clock, state);
        // Gives the board a director tile before any cue arrives, so the cue tiles share the
        // masonry with another card.
        state.handleWebSocketMessage(QByteArray(R"({"type":"director_update","stage_fit":"drifting"})"));
        auto view = showQml(kBoard, {{"canvas", QVariant::fromValue(state.canvas())}}, {1200, 800});
        QVERIFY(view);
        replay.runTo(QStringLiteral("idless"));
        // A copy, so that it stays as it is whatever the store does later in the test.
        const auto cards = state.canvas()->cues();
        // The indexes below count back from the end; with fewer than three cards, size - 3 would
        // be negative.
        QVERIFY(cards.size() >= 3);
        QStringList tileIds;
        for (const auto &card : cards)
            tileIds << card.tileId;
        // A set drops duplicates, so equal sizes mean that no two cards share a tile id.
        QCOMPARE(QSet<QString>(tileIds.begin(), tileIds.end()).size(), cards.size());
        for (const QString &id : tileIds)
            QTRY_VERIFY2(shown(find(*view, "tile-" + id)), qPrintable(id));

        // The three id-less cues: pin one, expand another.
        const QString first = tileIds[cards.size() - 3];
        // With five cards, for example, the tiles picked are those at index 2 and 3, next to each
        // other.
        const QString second = tileIds[cards.size() - 2];
        QQuickItem *firstTile = find(*view, "tile-" + first);
        // Both tiles are kept as pointers through the clicks that follow, and they have to remain
        // the same items while one is expanded and the other pinned.
        QQuickItem *secondTile = find(*view, "tile-" + second);
        // The cues' bar has made room above the cards.
        QTRY_COMPARE(find(*view, "masonry")->y(), 86.0);
        // The click goes to the tile's centre as it is now. Had the bar not made its room first,
        // the tile could move away between working out the point and the click.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(secondTile));
        QTRY_VERIFY(secondTile->property("expanded").toBool());
        QVERIFY(!firstTile->property("expanded").toBool());
        // Pinned through the store; the tile has to pick it up, and its neighbour has to stay
        // unpinned.
        state.canvas()->togglePinned(first);
        QTRY_VERIFY(firstTile->property("isPinned").toBool());
        QVERIFY(!secondTile->property("isPinned").toBool());

        QQuickItem *masonry = find(*view, "masonry");
        int column = -1;
        QMetaObject::invokeMethod(masonry, "assignedColumn", Q_RETURN_ARG(int, column), Q_ARG(QString, first));
        // Makes sure a column was recorded for this tile, so that its loss after the reset means
        // something.
        QVERIFY(column >= 0);
        state.canvas()->reset();
        // A first frame for the new call, which puts the director's tile on the emptied board.
        state.handleWebSocketMessage(QByteArray(R"({"type":"director_update","stage_fit":"stalled"})"));
        QTRY_VERIFY(!find(*view, "tile-" + first));
        QMetaObject::invokeMethod(masonry, "assignedColumn", Q_RETURN_ARG(int, column), Q_ARG(QString, first));
        // The variable held 0 or more until now, so the -1 has to come from the masonry: it no
        // longer knows the old cue's tile id.
        QCOMPARE(column, -1);
        // With the old columns forgotten, the new call's first tile is placed in column 0 again.
        QMetaObject::invokeMethod(masonry, "assignedColumn", Q_RETURN_ARG(int, column), Q_ARG(QString, "director"));
        QCOMPARE(column, 0);
    }

    // A bare store is enough here, as the zoom does not need a call.
    void zoomBarSteps()
    {
        CanvasStore store;
        auto view = showQml(kBoard, {{"canvas", QVariant::fromValue(&store)}}, {900, 600});
        QVERIFY(view);
        QQuickItem *percent = find(*view, "zoomPercentText");
        // Works out the button's centre at each click, because the bar may be laid out anew when
        // the percentage changes its width.
        const auto click = [&](const char *name) {
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, name)));
        };
        QCOMPARE(percent->property("text").toString(), QStringLiteral("100%"));
        // A click takes off 20 points down to a floor of 40 %, so the fourth one leaves the value
        // where it is.
        for (const char *expected : {"80%", "60%", "40%", "40%"}) {
            click("zoomOut");
            QTRY_COMPARE(percent->property("text").toString(), QString::fromLatin1(expected));
        }
        // Clicking the percentage itself goes back to 100 %.
        click("zoomPercent");
        QTRY_COMPARE(percent->property("text").toString(), QStringLiteral("100%"));
        for (int i = 0; i < 4; ++i)
            click("zoomIn");
        // Four clicks would add up to 180 %, but the upper limit holds it at 160 %, reached with
        // the third.
        QTRY_COMPARE(percent->property("text").toString(), QStringLiteral("160%"));
        // The board's scale is the same number as a factor, so the text and the drawing agree.
        QTRY_COMPARE(find(*view, "scaledBoard")->scale(), 1.6);
    }

    // An urgent cue's dismiss button waits 5 s; the wait starts again for
    // every pill of a cue without an id, and is kept when a cue with an id is
    // sent again.
    void pillGraceAndShimmer()
    {
        // An id of "u", urgent from the start: the wait begins when the view is made.
        auto view = showQml(kPill, {{"pill", pill("u", "urgent", 1)}}, {440, 320});
        QVERIFY(view);
        QVERIFY(!dismissShown(*view));
        QVERIFY(snapshot(*view, "pill-before-grace"));
        // One millisecond short of 5 s, then exactly 5 s: the button appears at the limit itself.
        // The manual clock makes so narrow a check possible.
        m_clock.advance(4999ms);
        QVERIFY(!dismissShown(*view));
        m_clock.advance(1ms);
        QVERIFY(dismissShown(*view));
        QVERIFY(snapshot(*view, "pill-after-grace"));

        // A new cue without an id: a fresh wait.
        view->rootObject()->setProperty("pill", pill(QString(), "urgent", 10));
        QVERIFY(!dismissShown(*view));
        m_clock.advance(5s);
        QVERIFY(dismissShown(*view));
        // Another id-less cue does not inherit that grace.
        view->rootObject()->setProperty("pill", pill(QString(), "urgent", 20));
        // This pill differs from the one before in its shownAt alone, 20 instead of 10, and that
        // has to be enough to start the wait again.
        QVERIFY(!dismissShown(*view));
        m_clock.advance(5s);
        QVERIFY(dismissShown(*view));

        // A cue with an id sent again keeps its grace, even when it turns urgent.
        view->rootObject()->setProperty("pill", pill("k", "warn", 30));
        // Passes the 5 s while the cue is still a warning. The wait belongs to the id, so it runs
        // on even though a warning shows no button.
        m_clock.advance(6s);
        QVERIFY(!dismissShown(*view)); // warn never offers one
        view->rootObject()->setProperty("pill", pill("k", "urgent", 36));
        // Urgent for the first time, yet no new wait: the 6 s already spent under the id "k"
        // count.
        QVERIFY(dismissShown(*view));
        view->rootObject()->setProperty("pill", pill("k", "Urgent", 37));
        // The severity is compared with its case, so "Urgent" is not treated as urgent.
        QVERIFY(!dismissShown(*view));
        view->rootObject()->setProperty("canDismiss", false);
        view->rootObject()->setProperty("pill", pill("k", "urgent", 38));
        // Severity and wait would both allow the button again, which leaves canDismiss as what
        // hides it.
        QVERIFY(!dismissShown(*view));

        // The pill's click asks for tap.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "pillHeadline")));
        QTRY_COMPARE(view->rootObject()->property("taps").toInt(), 1);

        // A research cue shimmers while its finding is pending.
        view->rootObject()->setProperty("pill", pill("r", QString(), 40, {{"cue_type", "research"}}));
        // Pending means that the frame has no "detail" at all.
        QVERIFY(shown(find(*view, "pillShimmer")));
        QCOMPARE(find(*view, "pillSymbol")->property("name").toString(), QStringLiteral("magnifyingglass"));
        QVERIFY(snapshot(*view, "pill-research"));
        view->rootObject()->setProperty("pill", pill("r", QString(), 40, {{"cue_type", "research"}, {"detail", ""}}));
        // An empty detail counts as a finding that has come in, so the shimmer stops although
        // there is no text to show.
        QVERIFY(!shown(find(*view, "pillShimmer")));
    }

    void detailCardVotesOnce()
    {
        // The map has a detail but no evidence, which is why the evidence row has to stay hidden.
        QVariantMap state = pill("v", "warn", 1, {{"cue_type", "next_step"}, {"detail", "Offer a pilot."}});
        state["expanded"] = true;
        auto view = showQml(kPill, {{"pill", state}}, {440, 360});
        QVERIFY(view);
        // The label is made from the wire name: "next_step" reads "Next Step".
        QCOMPARE(find(*view, "cueTypeLabel")->property("text").toString(), QStringLiteral("Next Step"));
        QVERIFY(!shown(find(*view, "cueEvidenceRow")));
        QVERIFY(snapshot(*view, "detail-before-vote"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsUp")));
        QTRY_COMPARE(view->rootObject()->property("votes").toList(), QVariantList {true});
        // The host just records the vote, so the test plays the state's part and marks the pill as
        // voted. The host holds its own copy of the map, so the changed one has to be set again.
        state["voted"] = true;
        view->rootObject()->setProperty("pill", state);
        QVERIFY(!find(*view, "thumbsDown")->property("enabled").toBool());
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsUp")));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsDown")));
        // That nothing happens cannot be polled for; the wait gives a second vote time to show up
        // before the count is read.
        QTest::qWait(100);
        QCOMPARE(view->rootObject()->property("votes").toList().size(), 1);
        QVERIFY(snapshot(*view, "detail-after-vote"));
    }

    // The history leaves out the pill's own entry only, and opens one row at
    // a time by its place, even for cues without an id.
    void historyRowsGoByPosition()
    {
        // Five cues give four rows, as the last one is the pill's own. Leaving it out by id would
        // also drop the first two, which share its empty id, and leave two rows.
        LiveCallState state(&m_clock);
        state.applyCueFrame(cue(QString(), QStringLiteral("First question without an id")));
        state.applyCueFrame(cue(QString(), QStringLiteral("Second question without an id")));
        state.applyCueFrame(cue(QStringLiteral("a"), QStringLiteral("A cue with an id")));
        state.applyCueFrame(cue(QStringLiteral("a"), QStringLiteral("The same id again"), QStringLiteral("urgent")));
        state.applyCueFrame(cue(QString(), QStringLiteral("The pill's own cue")));
        auto view = showQml(kStateView, {{"liveCall", QVariant::fromValue(&state)}, {"view", "history"}}, {440, 500});
        QVERIFY(view);
        // The last expected row is awaited first; once it exists, the others can be checked
        // without polling.
        QTRY_VERIFY(find(*view, "historyRow3"));
        for (int row = 0; row < 4; ++row)
            QVERIFY2(shown(find(*view, QStringLiteral("historyRow%1").arg(row))), qPrintable(QString::number(row)));
        QVERIFY(!find(*view, "historyRow4"));
        QQuickItem *list = find(*view, "history");
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "historyRow0")));
        QTRY_COMPARE(list->property("expandedRow").toInt(), 0);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "historyRow1")));
        // There is one number for the open row, so opening row 1 closes row 0.
        QTRY_COMPARE(list->property("expandedRow").toInt(), 1);
        QVERIFY(snapshot(*view, "history"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "historyRow1")));
        // A second click on the open row closes it, and -1 stands for no open row.
        QTRY_COMPARE(list->property("expandedRow").toInt(), -1);
    }

    void progressionFaces()
    {
        // The tab has three faces, picked by how much is known: nothing yet, the stage's name
        // alone, or a whole stage frame.
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        auto view
            = showQml(kStateView, {{"liveCall", QVariant::fromValue(&state)}, {"view", "progression"}}, {460, 720});
        QVERIFY(view);
        QVERIFY(shown(find(*view, "waitingFace")));
        QVERIFY(snapshot(*view, "progression-waiting"));

        state.setCurrentCallStage(QStringLiteral("stakeholders"));
        QTRY_VERIFY(shown(find(*view, "stageOnlyFace")));
        QVERIFY(snapshot(*view, "progression-stage-only"));

        // The checklist mixes complete and sparse entries: a label with spaces around it, a next
        // question of spaces only, a term without evidence. The second open question has no age
        // and the first signal no time, so the view has to cope with missing fields without a
        // warning.
        state.handleWebSocketMessage(QByteArray(
            R"({"type":"stage_update","stage":"summarize_next_steps","elapsed_in_stage_sec":252,"total_elapsed_sec":740,)"
            R"("total_budget_sec":1800,"time_budget_pressure":"warning","checklist":[)"
            R"({"term":"pain_points","status":"covered","evidence":"Month-end close takes nine days","next_question":"Skip me"},)"
            R"({"term":"timeline","status":"partial","strength_label":" moderate ","next_question":"When must it be live?"},)"
            R"({"term":"none","status":"missing","next_question":"   "}],)"
            R"("open_questions":[{"text":"Who signs?","asked_turns_ago":0},{"text":"Budget owner?"}],)"
            R"("captured_signals":[{"kind":"competitor","label":"Northwind"},{"kind":"term","label":"SOC 2","at":"12:04"}]})"));
        QTRY_VERIFY(shown(find(*view, "stageFace")));
        // The title is a display name and not the wire name with its underscores turned into
        // spaces.
        QCOMPARE(find(*view, "progressionStageTitle")->property("text").toString(),
                 QStringLiteral("Summarize & Next Step"));
        // 252 s is 4 × 60 + 12, shown as 4:12; below, 740 s gives 12:20 and the budget of 1800 s
        // gives 30:00.
        QCOMPARE(find(*view, "inStage")->property("text").toString(), QStringLiteral("in stage 4:12"));
        QCOMPARE(find(*view, "totalTime")->property("text").toString(), QStringLiteral("12:20 / 30:00"));
        // A question asked in the turn under way.
        QCOMPARE(find(*view, "askedTurnsAgo")->property("text").toString(), QStringLiteral("\u00B7 just now"));
        // The whole frame counts in the height the call panel sizes its page
        // by: the last section ends inside it, with the padding below.
        QQuickItem *tab = find(*view, "progression");
        QQuickItem *last = find(*view, "capturedSection");
        // The section's height taken as a point and mapped into the tab gives its lower edge in
        // the tab's coordinates, however deeply it is nested. With an edge at 700, the tab has to
        // report at least 716.
        const qreal bottom = last->mapToItem(tab, QPointF(0, last->height())).y();
        QVERIFY2(bottom + 16 <= tab->implicitHeight(),
                 qPrintable(QStringLiteral("%1 + 16 > %2").arg(bottom).arg(tab->implicitHeight())));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "checklistRow-pain_points")));
        // The open row is remembered by its term and not by its place in the list.
        QTRY_COMPARE(find(*view, "progression")->property("expandedChecklistTerm").toString(),
                     QStringLiteral("pain_points"));
        QVERIFY(snapshot(*view, "progression-stage"));
    }

    // A question is taken only when the state can take it: before the call
    // has a number the field keeps its text and says why; then the trimmed
    // question goes, the field empties and the answer row follows.
    void questionsTab()
    {
        LiveCallState state(&m_clock);
        QStringList asked;
        // Holds the reply callback back, so the test decides when the answer comes and can look at
        // the loading state before that.
        LiveCallState::QuickQuestionReply pending;
        state.setQuickQuestionSender([&](const ph::records::AskAIQuickRequest &request, auto reply) {
            asked << request.message;
            pending = reply;
        });
        auto view = showQml(kStateView, {{"liveCall", QVariant::fromValue(&state)}, {"view", "qa"}}, {470, 420});
        QVERIFY(view);
        QVERIFY(shown(find(*view, "qaEmpty")));
        QVERIFY(shown(find(*view, "qaUnavailable")));
        QVERIFY(snapshot(*view, "qa-empty"));
        QQuickItem *editor = find(*view, "qaEditor");
        // The line break at the end stands for the Enter key: the editor takes it out and treats
        // it as a request to send.
        editor->setProperty("text", QStringLiteral("Who signs?\n"));
        QTRY_COMPARE(editor->property("text").toString(), QStringLiteral("Who signs?"));
        // The text could still be cleared a little later, so it is compared once more after a
        // short wait.
        QTest::qWait(50);
        QCOMPARE(editor->property("text").toString(), QStringLiteral("Who signs?"));
        QVERIFY(asked.isEmpty());
        QVERIFY(!find(*view, "qaSend")->property("enabled").toBool());

        state.setCallIds(QStringLiteral("42"), std::nullopt, std::nullopt);
        QTRY_VERIFY(!shown(find(*view, "qaUnavailable")));
        editor->setProperty("text", QStringLiteral("  What about budget?  \n"));
        // Once this holds, the sender has run and pending is set, so it can be called further
        // down.
        QTRY_COMPARE(asked, QStringList {"What about budget?"});
        QTRY_COMPARE(editor->property("text").toString(), QString());
        QTRY_VERIFY(shown(find(*view, "qaLoading")));
        QVERIFY(snapshot(*view, "qa-loading"));
        ph::records::AskAIQuickResponse answer;
        answer.response = QStringLiteral("The budget was approved in May; procurement needs two weeks.");
        pending(answer);
        QTRY_VERIFY(!shown(find(*view, "qaLoading")));
        // The question and its answer, one message each.
        QCOMPARE(state.chatMessages().size(), 2);
        QVERIFY(snapshot(*view, "qa-messages"));
    }

    // The keyword sub-tab: the chips and the definition panel share one
    // selection; a keyword request opens the sub-tab and picks it out; the
    // panel shows only on that sub-tab and only while there are keywords.
    void keywordSubTab()
    {
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        auto view = showQml(kStateView, {{"liveCall", QVariant::fromValue(&state)}, {"view", "qa"}}, {470, 520});
        QVERIFY(view);
        QQuickItem *qa = find(*view, "qa");
        QQuickItem *panel = find(*view, "keywordDefinitionView");
        QQuickItem *label = find(*view, "keywordDefinition");
        // Two keywords, one with a definition and one without, so both forms of the panel can be
        // checked. The angle brackets are there to test the escaping.
        state.handleWebSocketMessage(guidanceFrame(
            "g1", "2025-01-06T09:05:00Z",
            R"("respond":"Ask about login","keywords":[{"keyword":"SSO","definition":"One login <for> every tool."},)"
            R"({"keyword":"ERP"}])"));

        // Switched off, as the app builds it: no switcher, requests ignored.
        QVERIFY(!shown(find(*view, "qaSwitcher")));
        qa->setProperty("navigateToKeyword", QStringLiteral("ERP"));
        // Nothing is expected to change, so the test gives the view time before it looks.
        QTest::qWait(50);
        QCOMPARE(qa->property("selectedSubTab").toString(), QStringLiteral("Q&A"));
        QVERIFY(!shown(panel));
        // Withdraws the ignored request; left in place, it could take effect as soon as the
        // keywords are switched on.
        qa->setProperty("navigateToKeyword", QVariant());

        qa->setProperty("showKeywords", true);
        QTRY_VERIFY(shown(find(*view, "qaSwitcher")));
        // Switching the feature on does not change the sub-tab, and the panel belongs to the
        // keywords alone.
        QVERIFY(!shown(panel));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "subTab-Keywords")));
        QTRY_COMPARE(qa->property("selectedSubTab").toString(), QStringLiteral("Keywords"));
        QTRY_VERIFY(shown(panel));
        QVERIFY(!shown(find(*view, "qaEditor")));
        // Nothing has been picked yet, so the first keyword in the guidance is selected.
        QTRY_COMPARE(qa->property("selectedKeyword").toString(), QStringLiteral("SSO"));
        QCOMPARE(panel->property("selectedKeyword").toString(), QStringLiteral("SSO"));
        // The label takes markup for the bold keyword, so the definition has to be escaped; a raw
        // "<for>" would be read as a tag and vanish from the text.
        QCOMPARE(label->property("text").toString(), QStringLiteral("<b>SSO</b> One login &lt;for&gt; every tool."));
        QVERIFY(find(*view, "keywordChip-SSO")->property("selected").toBool());
        QVERIFY(snapshot(*view, "qa-keywords"));

        // A chip's selection reaches the panel: a keyword without a
        // definition shows alone.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "keywordChip-ERP")));
        QTRY_COMPARE(panel->property("selectedKeyword").toString(), QStringLiteral("ERP"));
        QCOMPARE(label->property("text").toString(), QStringLiteral("<b>ERP</b>"));
        QVERIFY(!find(*view, "keywordChip-SSO")->property("selected").toBool());

        // A request for a listed keyword selects it and is then cleared; one
        // for a keyword not listed stays pending and changes nothing.
        qa->setProperty("navigateToKeyword", QStringLiteral("SSO"));
        QTRY_COMPARE(panel->property("selectedKeyword").toString(), QStringLiteral("SSO"));
        // An invalid value means no request. The view clears it after serving it, so the same
        // keyword can be asked for again.
        QTRY_VERIFY(!qa->property("navigateToKeyword").isValid());
        qa->setProperty("navigateToKeyword", QStringLiteral("CRM"));
        QTest::qWait(50);
        QCOMPARE(qa->property("navigateToKeyword").toString(), QStringLiteral("CRM"));
        QCOMPARE(qa->property("selectedKeyword").toString(), QStringLiteral("SSO"));
        // Takes back the request for the unknown keyword, so that it cannot take effect later in
        // the test.
        qa->setProperty("navigateToKeyword", QVariant());

        // Back on the questions the panel hides; a request opens the
        // keywords again on its keyword.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "subTab-Q&A")));
        QTRY_VERIFY(!shown(panel));
        QVERIFY(shown(find(*view, "qaEditor")));
        qa->setProperty("navigateToKeyword", QStringLiteral("ERP"));
        QTRY_COMPARE(qa->property("selectedSubTab").toString(), QStringLiteral("Keywords"));
        QTRY_COMPARE(qa->property("selectedKeyword").toString(), QStringLiteral("ERP"));
        QTRY_VERIFY(shown(panel));
        QCOMPARE(label->property("text").toString(), QStringLiteral("<b>ERP</b>"));

        // Newer guidance without keywords: the empty state, no panel.
        state.handleWebSocketMessage(guidanceFrame("g2", "2025-01-06T09:10:00Z", R"("respond":"Keep going")"));
        // The second frame is five minutes newer than the first, so its lack of keywords counts
        // and the old ones are not kept.
        QTRY_VERIFY(shown(find(*view, "keywordsEmpty")));
        QVERIFY(!shown(panel));
        QVERIFY(snapshot(*view, "qa-keywords-empty"));
    }

    void quickTipFillsThenDismissesOnce()
    {
        auto view = showQml(kQuickTip, {}, {440, 200});
        QVERIFY(view);
        QQuickItem *tip = find(*view, "tip");
        QCOMPARE(tip->height(), 160.0);
        m_clock.advance(7500ms);
        // 7.5 s of the 15 s timeout is exactly half, and no real time enters into it.
        QCOMPARE(tip->property("progress").toDouble(), 0.5);
        QVERIFY(snapshot(*view, "quicktip"));
        m_clock.advance(7500ms);
        // Read without polling: the tip has to ask for its dismissal while the clock is being
        // advanced to 15 s.
        QCOMPARE(view->rootObject()->property("dismissals").toInt(), 1);
        // Twice the timeout again, to show that the tip does not start over while it stays on
        // screen.
        m_clock.advance(30s);
        QCOMPARE(view->rootObject()->property("dismissals").toInt(), 1);

        // Taken off screen after 5 s: no dismissal ever follows.
        auto early = showQml(kQuickTip, {}, {440, 200});
        QVERIFY(early);
        m_clock.advance(5s);
        // Destroys the tip with 10 s left. The host lives on, so a dismissal that came late would
        // still be counted.
        early->rootObject()->setProperty("showTip", false);
        m_clock.advance(30s);
        QCOMPARE(early->rootObject()->property("dismissals").toInt(), 0);
    }

    void callPanelTabs()
    {
        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        auto view = showQml(kStateView, {{"liveCall", QVariant::fromValue(&state)}, {"view", "panel"}}, {460, 560});
        QVERIFY(view);
        // With neither insight nor cue, the first tab shows its waiting face.
        QVERIFY(shown(find(*view, "waiting")));

        // The newest insight by time, whatever the list order.
        state.handleWebSocketMessage(guidanceFrame("g-late", "2025-01-06T09:05:00Z",
                                                   R"("respond":"Later advice","keywords":[{"keyword":"SSO"}])"));
        // Arrives second but carries the earlier time, so picking by arrival would show "Earlier
        // advice".
        state.handleWebSocketMessage(guidanceFrame("g-early", "2025-01-06T09:00:00Z",
                                                   R"("respond":"Earlier advice","keywords":[{"keyword":"ERP"}])"));
        QTRY_VERIFY(shown(find(*view, "insight")));
        QCOMPARE(find(*view, "insightText")->property("text").toString(), QStringLiteral("Later advice"));
        QVERIFY(snapshot(*view, "panel-liveassist-insight"));

        state.applyCueFrame(cue(QStringLiteral("c1"), QStringLiteral("Earlier cue")));
        state.applyCueFrame(
            cue(QStringLiteral("c2"), QStringLiteral("Ask about the approval chain"), QStringLiteral("urgent")));
        // The newer cue takes the pill, which leaves the first one for the history below.
        QTRY_VERIFY(shown(find(*view, "cuePill")));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "cuePill")));
        // The click goes through to the state this time: the cue is expanded there and the panel
        // shows its detail card.
        QTRY_VERIFY(shown(find(*view, "cueDetail")));
        QVERIFY(shown(find(*view, "cueHistory")));
        QVERIFY(snapshot(*view, "panel-liveassist"));

        // Set up after the cues were applied and the pill was opened, so it counts what the vote
        // causes and nothing from before.
        QSignalSpy effects(&state, &LiveCallState::cueEffect);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsUp")));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsUp")));
        // Two clicks, one effect: the state notes the first vote, and the second does nothing.
        QTRY_COMPARE(effects.count(), 1);

        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "tab-Progression")));
        QTRY_VERIFY(shown(find(*view, "progressionTab")));
        QVERIFY(snapshot(*view, "panel-progression"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "tab-Q&A")));
        QTRY_VERIFY(shown(find(*view, "qaTab")));
        QVERIFY(snapshot(*view, "panel-qa"));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "canvasButton")));
        // The panel does not open the canvas itself; it signals the wish, and the host view counts
        // it.
        QTRY_COMPARE(find(*view, "panel")->property("canvasToggles").toInt(), 1);
    }
};

// As the test class lives in this source file, the moc output included after this line supplies
// its meta-object code.
QTEST_MAIN(TestCanvasViews)
#include "tst_canvasviews.moc"
