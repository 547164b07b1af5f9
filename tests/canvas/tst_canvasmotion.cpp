// The canvas and cue views' motion on a stepped animation clock: each
// transition starts where it was, is part way (on its curve) at half its
// duration and ends where it should at its full duration. Pictures of each
// half-way point go to build/screenshots/canvas-motion-*.png.

#include "canvas/CanvasMotion.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "livecall/CanvasStore.h"
#include "livecall/FrameRouter.h"
#include "livecall/LiveCallState.h"
#include "livecoach/WireMessages.h"
#include "ViewHost.h"

#include <QAnimationDriver>
#include <QScopeGuard>

using ph::ManualClock;
using ph::canvas::CanvasMotionObject;
using ph::livecall::LiveCallState;
using ph::test::find;
using ph::test::settle;
using ph::test::showQml;

namespace {

// Animations advance only when the test says so.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    // The time is raised before advance(), because advancing makes Qt read elapsed() at once; the
    // other way round the animations would lag one step behind. A step of 0 gives a tick without
    // passing any time.
    void step(int ms)
    {
        m_elapsed += ms;
        advance();
    }
    // Stands in for Qt's own wall-clock reading, so a slow machine cannot move an animation
    // between two steps.
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

// Every host has `go()`, which starts the change under test.
const QByteArray kTile = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas
Rectangle {
    id: host
    required property LiveCallState liveCall
    // The store starts with "director" expanded and everything else not.
    property string tileId
    color: Theme.phShellCard
    function go() { tile.toggle(); }
    PinnableTile {
        id: tile
        objectName: "tile"
        x: 20; y: 20; width: 340
        canvas: host.liveCall.canvas
        tileId: host.tileId
        Rectangle {
            implicitHeight: tile.expanded ? 200 : 60
            radius: 14
            color: Theme.phSurface
            border.color: Theme.phBorder
        }
    }
    Rectangle {
        objectName: "below"
        x: 20; y: tile.y + tile.height + 16; width: 340; height: 40
        color: Theme.fill
    }
}
)";

// go() notes the parent of the old content before it changes the value and the parent of the new
// content after it, since a change of cue changes cues.content. Rows read these two items as
// "@leaving" and "@arriving". The keys are the frame ids, so going from c1 to c2 counts as another
// cue and not as an update of the same one.
const QByteArray kCue = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas
Rectangle {
    id: host
    required property LiveCallState liveCall
    // "arrive", "leave" or "replace".
    property string change
    property Item arriving: null
    property Item leaving: null
    readonly property var cueOne: ({frame: {id: "c1", cue_type: "signal", pill: "Budget signal: they mentioned Q3"}})
    readonly property var cueTwo: ({frame: {id: "c2", cue_type: "question", pill: "Ask who signs off", severity: "warn"}})
    color: Theme.phShellCard
    function go() {
        host.leaving = cues.content ? cues.content.parent : null;
        cues.value = host.change === "leave" ? null : host.change === "arrive" ? host.cueOne : host.cueTwo;
        host.arriving = cues.content ? cues.content.parent : null;
    }
    Column {
        x: 20; y: 20; width: 400; spacing: 10
        CueTransition {
            id: cues
            objectName: "cues"
            width: 400
            value: host.change === "arrive" ? null : host.cueOne
            keyOf: pill => pill.frame.id
            delegate: CuePillView {
                property var value
                pillState: value
            }
        }
        Rectangle {
            objectName: "below"
            width: 400; height: 40
            color: Theme.fill
        }
    }
}
)";

// One host serves two rows: the same call of go() fades the Live Assist tab out and the
// Progression tab in.
const QByteArray kPanel = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas
Rectangle {
    id: host
    required property LiveCallState liveCall
    color: Theme.phShellCard
    function go() { panel.selectTab("Progression"); }
    CallPanelTabView {
        id: panel
        width: 460
        liveCallState: host.liveCall
    }
}
)";

const QByteArray kSubTabs = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas
Rectangle {
    id: host
    required property LiveCallState liveCall
    color: Theme.phShellCard
    function go() { qa.selectedSubTab = "Keywords"; }
    QATabView {
        id: qa
        width: 470
        liveCallState: host.liveCall
        showKeywords: true
    }
}
)";

// The root is the CanvasView itself; the test hands it the call state and the binding takes the
// canvas store from there.
const QByteArray kBoard = R"(
import QtQuick
import Parleyhound.LiveCall
import Parleyhound.Canvas
CanvasView {
    required property LiveCallState liveCall
    canvas: liveCall.canvas
    contentWidth: 1120
}
)";

double read(QQuickView &view, const QString &item, const QByteArray &property)
{
    QObject *object = item.isEmpty() ? view.rootObject() : find(view, item);
    if (!object)
        return qQNaN();
    const QVariant value = object->property(property.constData());
    if (value.canConvert<QObject *>() || value.isNull())
        return qQNaN();
    return value.toDouble();
}

} // namespace

// Runs views on two separate clocks: the call state uses a manual clock that stays put in these
// tests, while the transitions follow the stepped driver that a test installs for itself.
class TestCanvasMotion : public QObject
{
    Q_OBJECT

private:
    ManualClock m_clock;
    // Exists from init() to cleanup(), so that QML warnings are gathered over one whole test or
    // data row.
    std::unique_ptr<ph::test::QmlWarnings> m_warnings;

private slots:
    // When no font registers, this check fails and Qt Test skips the test functions, rather than
    // letting them lay out text with the wrong fonts.
    void initTestCase() { QVERIFY(ph::design::registerBundledFonts() > 0); }

    // Qt Test calls this before each data row too, so a row starts with an empty warning list and
    // with transitions at their real length.
    void init()
    {
        ph::Clock::setShared(&m_clock);
        CanvasMotionObject::setSharedTimeScale(1);
        ph::test::QmlWarnings::seen().clear();
        m_warnings = std::make_unique<ph::test::QmlWarnings>();
    }

    // The check comes last because QVERIFY2 returns when it fails; by then the collector is gone
    // and the shared clock is already detached.
    void cleanup()
    {
        m_warnings.reset();
        ph::Clock::setShared(nullptr);
        const QStringList warnings = ph::test::QmlWarnings::seen();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }

    // What moves (an item's property by the item's name, or "@arriving" for
    // the host's property of that name), from what to what (NaN: from where
    // it stands), over how long and on which curve.
    void transitionsRunTheirCourse_data()
    {
        // The column order here is the order of the << values in the rows below, and the names and
        // types have to match the QFETCH lines of the test.
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<bool>("easeOut");

        // The tile's content is 60 high when collapsed and 200 when expanded, so one toggle runs
        // 60 to 200 for this id and 200 to 60 for "director".
        const QVariantMap collapsed {{"tileId", "precall-pains"}};
        const QVariantMap expanded {{"tileId", "director"}};
        QTest::newRow("tile-expands") << kTile << collapsed << "tile" << QByteArray("height") << 60.0 << 200.0 << 180
                                      << true;
        // The lower box sits at tile.y + height + 16: 20 + 60 + 16 = 96 before and 20 + 200 + 16 =
        // 236 after. It has no motion of its own in the host; it moves because the tile's height
        // does.
        QTest::newRow("tiles-below-follow")
            << kTile << collapsed << "below" << QByteArray("y") << 96.0 << 236.0 << 180 << true;
        QTest::newRow("tile-collapses") << kTile << expanded << "tile" << QByteArray("height") << 200.0 << 60.0 << 180
                                        << true;

        const QVariantMap arrive {{"change", "arrive"}}, leave {{"change", "leave"}}, replace {{"change", "replace"}};
        QTest::newRow("cue-fades-in") << kCue << arrive << "@arriving" << QByteArray("opacity") << 0.0 << 1.0 << 180
                                      << true;
        QTest::newRow("cue-rises-4pt") << kCue << arrive << "@arriving" << QByteArray("y") << 4.0 << 0.0 << 180 << true;
        QTest::newRow("cue-fades-out") << kCue << leave << "@leaving" << QByteArray("opacity") << 1.0 << 0.0 << 180
                                       << true;
        QTest::newRow("cue-sinks-4pt") << kCue << leave << "@leaving" << QByteArray("y") << 0.0 << 4.0 << 180 << true;
        // The height of a cue depends on its laid-out text, so no start is written down; NaN makes
        // the test take it from the view.
        QTest::newRow("cue-room-closes") << kCue << leave << "cues" << QByteArray("height") << qQNaN() << 0.0 << 180
                                         << true;
        QTest::newRow("new-cue-fades-in")
            << kCue << replace << "@arriving" << QByteArray("opacity") << 0.0 << 1.0 << 180 << true;
        QTest::newRow("old-cue-fades-out")
            << kCue << replace << "@leaving" << QByteArray("opacity") << 1.0 << 0.0 << 180 << true;

        // The tab rows take 150 ms on the symmetric curve, unlike the tile and cue rows with 180
        // ms and ease-out.
        QTest::newRow("tab-fades-in") << kPanel << QVariantMap() << "progressionTab" << QByteArray("opacity") << 0.0
                                      << 1.0 << 150 << false;
        QTest::newRow("tab-fades-out") << kPanel << QVariantMap() << "liveAssistTab" << QByteArray("opacity") << 1.0
                                       << 0.0 << 150 << false;
        QTest::newRow("sub-tab-fades-in")
            << kSubTabs << QVariantMap() << "keywordsArea" << QByteArray("opacity") << 0.0 << 1.0 << 150 << false;
    }

    void transitionsRunTheirCourse()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, item);
        QFETCH(QByteArray, property);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, durationMs);
        QFETCH(bool, easeOut);

        // The driver goes in before the view is made, so the view's animations start on it. Locals
        // are destroyed in reverse order: the view goes first, then the state it points to, then
        // the guard uninstalls the driver.
        SteppedAnimationDriver driver;
        driver.install();
        const auto uninstall = qScopeGuard([&] { driver.uninstall(); });

        LiveCallState state(&m_clock);
        properties.insert(QStringLiteral("liveCall"), QVariant::fromValue(&state));
        auto view = showQml(qml, properties, {520, 420});
        QVERIFY(view);
        QVERIFY(settle(*view));

        // Looks the target up again at each call, since an item may be destroyed between two
        // readings. A host property such as "leaving" turns null when its item is destroyed, and
        // the probe then gives NaN.
        const auto probe = [&] {
            if (!item.startsWith(u'@'))
                return read(*view, item, property);
            auto *target = view->rootObject()->property(item.mid(1).toLatin1().constData()).value<QObject *>();
            return target ? target->property(property.constData()).toDouble() : qQNaN();
        };

        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "go"));
        QVERIFY(settle(*view));
        // The driver has not been stepped yet, so after go() the value still stands where the
        // transition will start.
        if (qIsNaN(from))
            from = probe();
        // Equal ends would test nothing and would make the part computed below a division by zero.
        QVERIFY(from != to);
        QCOMPARE(probe(), from);
        // The clock runs once an animation has started; its first tick is
        // the animations' time zero.
        QTRY_VERIFY(driver.isRunning());
        driver.step(0);
        QCOMPARE(probe(), from);

        // Half is 90 ms of 180 or 75 ms of 150.
        driver.step(durationMs / 2);
        QVERIFY(settle(*view));
        // The share of the way covered, which also works for falling values: a height of 165 on
        // the way from 60 to 200 gives 105 / 140 = 0.75, and 95 on the way from 200 to 60 gives
        // -105 / -140 = 0.75.
        const double part = (probe() - from) / (to - from);
        // Ease-out is ahead of the clock at half time; ease-in-out is at half.
        if (easeOut)
            QVERIFY2(part > 0.6 && part < 0.8, qPrintable(QString::number(part)));
        else
            QVERIFY2(part > 0.4 && part < 0.6, qPrintable(QString::number(part)));
        view->grabWindow().save(ph::test::screenshotDir() + QStringLiteral("/canvas-motion-")
                                + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));

        // Steps the remainder rather than a second half, so the two steps add up to the full
        // duration even for an odd number: 151 would run as 75 + 76.
        driver.step(durationMs - durationMs / 2);
        // Read before settle() runs events again, because a leaving item may no longer exist after
        // that.
        QCOMPARE(probe(), to);
        QVERIFY(settle(*view));
        if (item == QLatin1String("@leaving")) // and then it is gone
            QTRY_VERIFY(qIsNaN(probe()));
        else
            QCOMPARE(probe(), to);
    }

    // On the board a real card grows to its own full height, the masonry
    // following it.
    void boardTileGrowsToItsCardsHeight()
    {
        SteppedAnimationDriver driver;
        driver.install();
        const auto uninstall = qScopeGuard([&] { driver.uninstall(); });

        LiveCallState state(&m_clock);
        state.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        ph::livecall::FrameRouter router(&state);
        // The frame passes through the wire reader and the router, so the card is filled the way a
        // server message fills it. The read can yield nothing, hence the check before it is
        // dereferenced.
        const auto frame = ph::livecoach::ServerFrame::read(
            R"({"type":"talk_dynamics_update","v":1,"id":"talk","rep_share_total":0.55,"rep_share_window":0.62,)"
            R"("window_s":90,"words":{"rep":300,"prospect":250},"turns":{"rep":4,"prospect":3}})");
        QVERIFY(frame);
        router.route(*frame);
        auto view = showQml(kBoard, {{"liveCall", QVariant::fromValue(&state)}}, {1200, 700});
        QVERIFY(view);
        QQuickItem *tile = find(*view, "tile-talk_dynamics");
        QVERIFY(tile);
        QTRY_VERIFY(ph::test::shown(tile));
        QVERIFY(settle(*view));
        const double collapsed = tile->height();
        QVERIFY(collapsed > 0);

        QVERIFY(QMetaObject::invokeMethod(tile, "toggle"));
        // The card lays itself out again, then the tile starts to resize
        // (clipping the card while it does).
        QTRY_VERIFY(tile->clip());
        QVERIFY(settle(*view));
        driver.step(0);
        QCOMPARE(tile->height(), collapsed);
        QQuickItem *card = ph::test::findItem(tile, "tileContent")->childItems().at(0);
        // The goal is taken from the card and not from the tile, which is still at its collapsed
        // height at this point.
        const double full = card->implicitHeight();
        // The margin of 20 makes sure there is a real distance to cover, so that the half-way
        // check below can tell the middle from both ends.
        QVERIFY2(full > collapsed + 20, qPrintable(QStringLiteral("%1 %2").arg(collapsed).arg(full)));

        driver.step(90);
        QVERIFY(settle(*view));
        QVERIFY2(tile->height() > collapsed && tile->height() < full,
                 qPrintable(QStringLiteral("%1 < %2 < %3 (%4)")
                                .arg(collapsed)
                                .arg(tile->height())
                                .arg(full)
                                .arg(tile->implicitHeight())));
        // While the tile moves, the card is held to the tile's current height and not to its own
        // full one.
        QCOMPARE(card->height(), tile->height());
        view->grabWindow().save(ph::test::screenshotDir() + QStringLiteral("/canvas-motion-board-tile.png"));

        // The second 90 ms completes the 180 ms of a tile's transition.
        driver.step(90);
        QVERIFY(settle(*view));
        QCOMPARE(tile->height(), full);
    }

    // Set to 0, the same changes take effect at once (how the screenshot
    // tests see the views).
    void aZeroTimeScaleMakesThemInstant()
    {
        CanvasMotionObject::setSharedTimeScale(0);
        // A failing check returns from the test early; the guard puts the scale back on that path
        // as well.
        const auto restore = qScopeGuard([] { CanvasMotionObject::setSharedTimeScale(1); });
        LiveCallState state(&m_clock);
        auto view
            = showQml(kTile, {{"liveCall", QVariant::fromValue(&state)}, {"tileId", "precall-pains"}}, {520, 420});
        // No stepped driver is installed here, so nothing but the zero scale brings the views to
        // their end.
        QVERIFY(view);
        QVERIFY(QMetaObject::invokeMethod(view->rootObject(), "go"));
        QVERIFY(settle(*view));
        QCOMPARE(find(*view, "tile")->height(), 200.0);

        auto cues = showQml(kCue, {{"liveCall", QVariant::fromValue(&state)}, {"change", "leave"}}, {520, 420});
        QVERIFY(cues);
        QVERIFY(QMetaObject::invokeMethod(cues->rootObject(), "go"));
        QVERIFY(settle(*cues));
        QCOMPARE(find(*cues, "cues")->height(), 0.0);
        // The old cue's item is destroyed too, which may take a few more turns of the event loop,
        // so this is polled.
        QTRY_VERIFY(!cues->rootObject()->property("leaving").value<QObject *>());
    }
};

// The class is declared in this source file, so moc's output has to be included here, after it.
QTEST_MAIN(TestCanvasMotion)
#include "tst_canvasmotion.moc"
