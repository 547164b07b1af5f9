// The widget's face drawn offscreen over real models: a picture of every bar
// state, every pill, the Listen pill's faces, toasts, the session banner, the
// panel stack, the other faces, the insight card's kinds and the nudge pill,
// in build/screenshots (each must show something, and no QML warning or
// unknown symbol may appear); and what the controls do under the mouse.

#include "addcontext/AddContextViewModel.h"
#include "core/Clock.h"
#include "design/Theme.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "livecoach/CanvasFrames.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"
#include "widget/WidgetViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <QtQml/qqmlextensionplugin.h>

// Small QML hosts, kept as strings, put the widget view or its cards in a real window, and the
// cases change the C++ models and look at named items. Data flows from a model through QML
// bindings to an item's visibility, height, opacity or text; in the other direction, simulated
// clicks come back as QML signals or model changes. Toasts expire on the manual clock while fades
// run in real time, so cases advance the first and wait for the second. The imports here keep the
// statically linked QML modules in the program, so that the hosts' import lines can find them.
Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)

using namespace std::chrono_literals;
using namespace ph;
using namespace ph::widget;
using Mode = WidgetViewModel::WidgetMode;
using Readiness = WidgetViewModel::WidgetReadiness;
using Pill = WidgetViewModel::RightPillState;

namespace {

// The widget on the desk colour, as the window manager hosts it.
const QByteArray kWidgetHost = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.AddContext
import Parleyhound.Widget

Rectangle {
    id: host
    required property WidgetViewModel model
    required property LiveCallState live
    required property AddContextViewModel context
    property bool recorderOn: false
    width: 520
    height: 560
    color: Theme.phShellDesk

    WidgetView {
        objectName: "widgetView"
        x: 10
        y: 10
        width: 500
        height: 540
        viewModel: host.model
        liveCallState: host.live
        addContext: host.context
        recorderWidgetOn: host.recorderOn
        meetingType: "zoom"
    }
}
)";

// The insight card's kinds and the nudge pill.
const QByteArray kCardsHost = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.Widget

Rectangle {
    id: host
    property string tapped
    width: 480
    height: cards.implicitHeight + 20
    color: Theme.phShellCard

    Column {
        id: cards
        x: 10
        y: 10
        width: 460
        spacing: 10
        InsightCardView {
            objectName: "objectionCard"
            width: parent.width
            kind: "objection"
            statement: "it costs more than what we have now"
            respond: "Compare it with the hours your team loses every week."
            liveKeywords: ["ROI", "pilot"]
            onKeywordTap: keyword => host.tapped = keyword
        }
        InsightCardView {
            objectName: "guidanceCard"
            width: parent.width
            kind: "guidance"
            statement: "who else signs off?"
            respond: "Ask who joins the decision and when."
        }
        InsightCardView {
            objectName: "openerCard"
            width: parent.width
            kind: "callOpener"
            openers: ["Thanks for making the time, Ana.", "Shall we start with your goals for the quarter?"]
        }
        InsightCardView {
            objectName: "coachCard"
            width: parent.width
            kind: "coach"
            liveKeywords: ["discovery"]
        }
        NudgePillView {
            width: parent.width
            category: "guidance"
            text: "Let them finish before you answer."
        }
        NudgePillView {
            width: parent.width
            category: "objection"
            text: "They sound unsure about the price: ask what they compare it with, then tie it to the hours saved. Keep it short, and come back to the timeline once they agree on the value of the pilot."
        }
    }
}
)";

// Holds the models one view is bound to. The view gets plain pointers to them, so a case must
// declare its Models before its view: locals are destroyed in reverse, and the view then goes
// first.
struct Models
{
    // First because later members take its address, and so last to be destroyed.
    ManualClock clock;
    platform::audio::FakeAudioServer audio;
    platform::UserDefaults defaults {platform::UserDefaults::memoryStore()};
    livecall::PreCallState preCall;
    livecall::LiveCallState live {&clock};
    WidgetViewModel widget {&clock};
    addcontext::AddContextViewModel context {{&clock, &audio, &defaults}};

    Models()
    {
        context.setPreCallState(&preCall);
        // The bar shows only its skeleton loader while permissions are being checked, so cases
        // start past that; a row that wants the loader turns the flag on again.
        widget.setCheckingPermissions(false);
    }
};

} // namespace

// Only the private slots run as cases; the helpers above them are plain private methods, which Qt
// Test leaves alone.
class TestWidgetView : public QObject
{
    Q_OBJECT

private:
    // Compiles the source, creates its root with the given properties, puts it in a view and waits
    // for the window. A failure at any stage gives null, so callers check the result before using
    // it.
    std::unique_ptr<QQuickView> show(const QByteArray &source, const QVariantMap &properties)
    {
        auto view = std::make_unique<QQuickView>();
        // The modules' QML files are compiled into the program's resources, so the engine has to
        // search there for imports.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(view->engine());
        // The source comes from memory; the URL serves as its base address and as the name in
        // error messages.
        component.setData(source, QUrl(QStringLiteral("file:widgethost.qml")));
        if (!component.isReady()) {
            qWarning("%s", qPrintable(component.errorString()));
            return nullptr;
        }
        // The host's required properties must be set during creation, since setting them
        // afterwards would be too late and creation would fail. The cards host has none and is
        // created with an empty map.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
        if (!root)
            return nullptr;
        // release() gives the root to the view; until this point the unique_ptr would delete it on
        // an early return.
        view->setContent(QUrl(), &component, root.release());
        view->show();
        // Grabbing a picture or sending a click makes sense only once the window is really
        // exposed.
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // The keys must match the host's required property names exactly. The values are pointers to
    // the models, so a later setter call on m reaches the bindings of the view already on screen.
    std::unique_ptr<QQuickView> showWidget(Models &m)
    {
        return show(kWidgetHost,
                    {{QStringLiteral("model"), QVariant::fromValue(&m.widget)},
                     {QStringLiteral("live"), QVariant::fromValue(&m.live)},
                     {QStringLiteral("context"), QVariant::fromValue(&m.context)}});
    }

    // Finds an item by its object name below the root. The warning names the missing item, because
    // callers that go on to use the pointer directly would otherwise leave no hint.
    static QQuickItem *item(QQuickView &view, const QString &name)
    {
        QQuickItem *found = ph::test::findItem(view.rootObject(), name);
        if (!found)
            qWarning("no item %s", qPrintable(name));
        return found;
    }

    // Clicks where the item is once the layout has caught up with the model.
    static void click(QQuickView &view, const QString &name)
    {
        // The item is looked up anew for each click, and its centre is computed only after it has
        // stopped moving; a centre taken earlier could miss it.
        QQuickItem *target = item(view, name);
        QVERIFY2(target, qPrintable(name));
        QVERIFY(test::waitUntilStill(target));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(target));
    }

    // Shown: visible along its whole chain of parents.
    static bool shown(QQuickView &view, const QString &name)
    {
        // A missing item counts as not shown, so a check for absence holds both when QML hides an
        // element and when it never creates it. Opacity plays no part: a fading item is still
        // shown.
        QQuickItem *found = item(view, name);
        return found && found->isVisible();
    }

    // Gives the centre in scene coordinates, which are the window's coordinates that the mouse
    // functions expect. Halves are rounded: an item 33 high with its top at y 20 has its centre at
    // 36.5, which becomes 37.
    static QPoint centreOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    // Saves a picture after checking that it is neither null nor blank. The wait is in real time
    // and does not move the manual clock, so a toast cannot expire while its picture is taken.
    void snapshot(QQuickView &view, const QString &name)
    {
        // Let the fades and moves end.
        QTest::qWait(350);
        const QImage image = view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        // The name becomes part of the file name, as in "bar-ready" giving widget-bar-ready.png,
        // so it must be unique among the snapshots and fit for a path; that is why rows carry a
        // hyphenated name beside their title.
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/widget-") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        // The fonts have to be registered before the first view lays out text, or the sizes and
        // pictures would come from a fallback font.
        QVERIFY(design::registerBundledFonts() > 0);
        // Emplaced here rather than with the test object, and then kept for the whole run.
        m_warnings.emplace();
    }

    // Runs before every row, so warnings left by one row are not charged to the next.
    void init() { test::QmlWarnings::seen().clear(); }

    // Runs after the test function has returned and its view is gone, so a warning raised while
    // the view is torn down fails the row as well.
    void cleanup() { QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n'))); }

    // Every row of the bar's table, with the element it must show and not show.
    void barStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("checking");
        QTest::addColumn<Readiness>("readiness");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<Pill>("pill");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // Together these two lists name the twelve elements the rows look at; an element added to
        // the bar needs its name here to be checked as absent elsewhere.
        const QStringList idle {"listenPill",     "settingsButton",    "skeletonLoader",
                                "onboardingPill", "micPermissionPill", "audioCapturePill"};
        const QStringList call {"pauseButton",     "donePill",         "levelBars",
                                "newGuidancePill", "newObjectionPill", "callChevron"};
        // Gives the names in all that are not in shown, so a row states only what must appear. For
        // "ready" two of the twelve are present and the other ten must be absent.
        const auto others = [](const QStringList &all, const QStringList &shown) {
            QStringList rest;
            for (const QString &name : all)
                if (!shown.contains(name))
                    rest << name;
            return rest;
        };
        // Readiness is Ready here, yet only the loader may show: a running permission check goes
        // before the readiness result.
        QTest::newRow("checking") << "checking" << Mode::Idle << true << Readiness::Ready << false << Pill::Listen
                                  << QStringList {"skeletonLoader"} << others(idle + call, {"skeletonLoader"});
        QTest::newRow("onboarding") << "onboarding" << Mode::Idle << false << Readiness::OnboardingRequired << false
                                    << Pill::Listen << QStringList {"onboardingPill"}
                                    << others(idle + call, {"onboardingPill"});
        // The mode starts as Preparing, which would show a card instead of the bar; the test
        // switches it to Idle once the view is up, so this row also covers the change back.
        QTest::newRow("microphone") << "microphone" << Mode::Preparing << false << Readiness::MicPermissionRequired
                                    << false << Pill::Listen << QStringList {"micPermissionPill"}
                                    << others(idle + call, {"micPermissionPill"});
        QTest::newRow("audio capture") << "audio-capture" << Mode::Idle << false << Readiness::AudioCaptureRequired
                                       << false << Pill::Listen << QStringList {"audioCapturePill"}
                                       << others(idle + call, {"audioCapturePill"});
        QTest::newRow("ready") << "ready" << Mode::Idle << false << Readiness::Ready << false << Pill::Listen
                               << QStringList {"listenPill", "settingsButton"}
                               << others(idle + call, {"listenPill", "settingsButton"});
        // Checking is on and onboarding is required, but in a call neither may affect the bar. The
        // Done pill state without a pause shows the chevron, not the Done pill.
        QTest::newRow("call, chevron") << "call-chevron" << Mode::ActiveCall << true << Readiness::OnboardingRequired
                                       << false << Pill::Done << QStringList {"pauseButton", "levelBars", "callChevron"}
                                       << others(idle + call, {"pauseButton", "levelBars", "callChevron"});
        QTest::newRow("call, new guidance")
            << "call-guidance" << Mode::ActiveCall << false << Readiness::Ready << false << Pill::NewGuidance
            << QStringList {"pauseButton", "levelBars", "newGuidancePill"}
            << others(idle + call, {"pauseButton", "levelBars", "newGuidancePill"});
        QTest::newRow("call, new objection")
            << "call-objection" << Mode::ActiveCall << false << Readiness::Ready << false << Pill::NewObjection
            << QStringList {"pauseButton", "levelBars", "newObjectionPill"}
            << others(idle + call, {"pauseButton", "levelBars", "newObjectionPill"});
        // Pausing outranks the pill state: with NewGuidance set, the Done pill shows instead, and
        // the level bars go although the microphone level is 0.5.
        QTest::newRow("call, paused") << "call-paused" << Mode::ActiveCall << false << Readiness::Ready << true
                                      << Pill::NewGuidance << QStringList {"pauseButton", "donePill"}
                                      << others(idle + call, {"pauseButton", "donePill"});
    }

    void barStates()
    {
        QFETCH(QString, name);
        QFETCH(Mode, mode);
        QFETCH(bool, checking);
        QFETCH(Readiness, readiness);
        QFETCH(bool, paused);
        QFETCH(Pill, pill);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        Models m;
        // All state is set before the view exists, so the first layout must already be right,
        // without relying on a change signal.
        m.widget.setWidgetMode(mode);
        m.widget.setCheckingPermissions(checking);
        m.widget.setReadiness(readiness);
        m.widget.setPaused(paused);
        m.widget.setRightPillState(pill);
        m.widget.setMicLevel(0.5);
        auto view = showWidget(m);
        QVERIFY(view);
        // The preparing mode shows its own card; the bar is checked in the idle face.
        if (mode == Mode::Preparing)
            m.widget.setWidgetMode(Mode::Idle);
        // No retry here: the visible flags have to be right as soon as the window is up, and right
        // after the mode switch above.
        for (const QString &element : std::as_const(present))
            QVERIFY2(shown(*view, element), qPrintable(element));
        // This half catches two pills showing at once, which the present list alone would let
        // through.
        for (const QString &element : std::as_const(absent))
            QVERIFY2(!shown(*view, element), qPrintable(element));
        snapshot(*view, QStringLiteral("bar-") + name);
    }

    // The height depends on the detected app alone, 30 without one and 33 with one; the last row
    // checks that preparing changes the look but keeps the 33.
    void listenPillFaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("initializing");
        QTest::addColumn<bool>("preparing");
        QTest::addColumn<bool>("detected");
        QTest::addColumn<int>("height");
        QTest::newRow("plain") << "plain" << false << false << false << 30;
        QTest::newRow("initializing") << "initializing" << true << false << false << 30;
        QTest::newRow("preparing") << "preparing" << false << true << false << 30;
        QTest::newRow("detected app") << "detected" << false << false << true << 33;
        QTest::newRow("preparing wins over the app") << "preparing-detected" << false << true << true << 33;
    }

    void listenPillFaces()
    {
        QFETCH(QString, name);
        QFETCH(bool, initializing);
        QFETCH(bool, preparing);
        QFETCH(bool, detected);
        QFETCH(int, height);
        Models m;
        m.widget.setInitializing(initializing);
        m.widget.setPreparing(preparing);
        // Left unset in the other rows, which therefore show the pill without an app.
        if (detected)
            m.widget.setDetectedMeetingApp(meetings::DetectedMeetingApp {"zoom", "Zoom", meetings::MeetingType::Zoom});
        auto view = showWidget(m);
        QVERIFY(view);
        // The signal is declared in QML, so there is no C++ member to point to and the string form
        // is needed. The spy has to exist before the click.
        QSignalSpy listens(view->rootObject()->findChild<QObject *>(QStringLiteral("widgetView")), SIGNAL(listenTap()));
        QQuickItem *pill = item(*view, QStringLiteral("listenPill"));
        // QCOMPARE wants both sides of the same type, hence the conversion of the int column.
        QCOMPARE(pill->height(), qreal(height));
        // Only preparing dims the pill. Initializing keeps it at full opacity even though its tap
        // is ignored too.
        QCOMPARE(pill->opacity(), preparing ? 0.5 : 1.0);
        snapshot(*view, QStringLiteral("listen-") + name);
        // A tap starts a call only when none is starting or being prepared.
        click(*view, QStringLiteral("listenButton"));
        // The condition covers both flags before the choice is made: "initializing" and
        // "preparing" expect no signal, "plain" and "detected" expect one.
        QCOMPARE(listens.count(), initializing || preparing ? 0 : 1);
    }

    // Walks through idle, call, paused and hover in one view, so each part starts from the state
    // the part before left behind. The context chevron acts on the model itself, whereas the call
    // controls are checked by the signals they send.
    void controlsReachTheirActions()
    {
        Models m;
        auto view = showWidget(m);
        QVERIFY(view);
        QObject *widget = view->rootObject()->findChild<QObject *>(QStringLiteral("widgetView"));

        // The chevron opens and closes the add-context panel in the stack.
        click(*view, QStringLiteral("contextChevron"));
        QVERIFY(m.widget.isContextOpen());
        // The model flips at once, but the panel in the stack may need some turns of the event
        // loop, hence the retry.
        QTRY_VERIFY(shown(*view, QStringLiteral("addContextPanel")));
        snapshot(*view, QStringLiteral("context-open"));
        click(*view, QStringLiteral("contextChevron"));
        QVERIFY(!m.widget.isContextOpen());
        // With the context panel closed and no call running, no panel is left, so the stack as a
        // whole must go and not just its content.
        QTRY_VERIFY(!shown(*view, QStringLiteral("panelStack")));

        // In a call: pause, the chevron to the call panel, Done when paused.
        m.widget.startCall();
        // The spies are made before the first click in the call; each count of one below also
        // rules out a tap being reported twice.
        QSignalSpy pauses(widget, SIGNAL(pauseToggle()));
        QSignalSpy pills(widget, SIGNAL(insightPillTap()));
        QSignalSpy ends(widget, SIGNAL(endCall()));
        QTRY_VERIFY(shown(*view, QStringLiteral("pauseButton")));
        click(*view, QStringLiteral("pauseButton"));
        QCOMPARE(pauses.count(), 1);
        click(*view, QStringLiteral("callChevron"));
        QCOMPARE(pills.count(), 1);
        // The click above is only counted as a signal. The paused state that brings the Done pill
        // is set on the model here.
        m.widget.setPaused(true);
        QTRY_VERIFY(shown(*view, QStringLiteral("donePill")));
        click(*view, QStringLiteral("donePill"));
        QCOMPARE(ends.count(), 1);

        // The close button comes while the pointer is over the widget.
        QSignalSpy closes(widget, SIGNAL(close()));
        // The widget begins at x 10 in the host, so x 5 lies just outside it and the close button
        // must be hidden.
        QTest::mouseMove(view.get(), QPoint(5, 540));
        QTRY_VERIFY(!shown(*view, QStringLiteral("widgetCloseButton")));
        // The item exists while hidden, so this pointer can be taken now and its opacity followed
        // once it appears.
        QQuickItem *close = item(*view, QStringLiteral("widgetCloseButton"));
        QTest::mouseMove(view.get(), centreOf(item(*view, QStringLiteral("barCard"))));
        QTRY_VERIFY(shown(*view, QStringLiteral("widgetCloseButton")));
        // The button counts as shown from the start of its fade, so the end of the fade is awaited
        // separately before the picture and the click.
        QTRY_COMPARE(close->opacity(), 1.0);
        snapshot(*view, QStringLiteral("hover-close"));
        click(*view, QStringLiteral("widgetCloseButton"));
        QCOMPARE(closes.count(), 1);
    }

    // Follows the last bar from silence to full level and back: 8.0 high at the start, 18.8 at
    // level 1.0.
    void levelBarsFollowTheLevel()
    {
        Models m;
        m.widget.startCall();
        auto view = showWidget(m);
        QVERIFY(view);
        QQuickItem *last = item(*view, QStringLiteral("levelBar2"));
        QVERIFY(last);
        // Heights are awaited, not read once, since a bar may take some time to reach its new
        // height.
        QTRY_COMPARE(last->height(), 8.0);
        m.widget.setMicLevel(1.0);
        QTRY_COMPARE(last->height(), 18.8);
        snapshot(*view, QStringLiteral("bar-call-loud"));
        // A level that is no number is silence.
        m.widget.setMicLevel(std::nan(""));
        // The bar comes down from 18.8, which shows that the value was taken as zero; had it
        // merely been ignored, the bar would have stayed up.
        QTRY_COMPARE(last->height(), 8.0);
    }

    void toasts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("error");
        QTest::newRow("error") << "error"
                               << "Couldn't start the call. Please try again." << true;
        QTest::newRow("info") << "info"
                              << "Stop the meeting recording first - they can't run together." << false;
        // Far more text than fits the toast, so this is the row that puts the limit of two lines
        // to the test.
        QTest::newRow("long") << "long"
                              << "Live coach AI is temporarily unavailable. Please retry. The service answers "
                                 "again in a moment; the call goes on without coaching until then, and nothing "
                                 "of what was said is lost on the way."
                              << true;
    }

    void toasts()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, error);
        Models m;
        auto view = showWidget(m);
        QVERIFY(view);
        // The toast item is there from the start but hidden, and nothing may show before the first
        // message.
        QVERIFY(!shown(*view, QStringLiteral("toast")));
        m.widget.showToast(message, error ? WidgetToast::Kind::Error : WidgetToast::Kind::Info, 4s);
        QTRY_VERIFY(shown(*view, QStringLiteral("toast")));
        QQuickItem *text = item(*view, QStringLiteral("toastText"));
        // Holds for every row: long messages are cut instead of growing over the panels below.
        QVERIFY(text->property("lineCount").toInt() <= 2);
        snapshot(*view, QStringLiteral("toast-") + name);
        // Clicks go through the toast to what lies beneath.
        QQuickItem *toast = item(*view, QStringLiteral("toast"));
        QVERIFY(!toast->isEnabled());
        // The same text again is a new toast, which comes in anew.
        m.clock.advance(2s);
        // At 2 s on the manual clock, with the first toast still up; the new one has its own 4 s
        // and so ends at 6 s.
        m.widget.showToast(message, error ? WidgetToast::Kind::Error : WidgetToast::Kind::Info, 4s);
        // Read directly after the call, with no event loop in between: the fade must restart at
        // once from a low opacity, although the previous toast stood fully visible a moment ago.
        QVERIFY(toast->opacity() < 0.5);
        QTRY_COMPARE(toast->opacity(), 1.0);
        m.clock.advance(2s);
        // At 4 s the first toast's time is over, but the second must still stand.
        QVERIFY(shown(*view, QStringLiteral("toast")));
        m.clock.advance(4s);
        // The clock is at 8 s, past the second toast's end at 6 s. Expiry is immediate on the
        // model, while leaving the screen may take real time.
        QTRY_VERIFY(!shown(*view, QStringLiteral("toast")));
    }

    void bannerAndPanels()
    {
        Models m;
        m.widget.startCall();
        // The seconds go into the sentence: 45 here must read "in 45s" below.
        m.live.setSessionBanner({livecall::LiveCallState::BannerKind::ApproachingHandoff, 45});
        auto view = showWidget(m);
        QVERIFY(view);
        QTRY_VERIFY(shown(*view, QStringLiteral("sessionBanner")));
        QCOMPARE(item(*view, QStringLiteral("sessionBannerText"))->property("text").toString(),
                 QStringLiteral("Session refreshing in 45s - coaching continues"));
        // The tip is set before the call panel opens, and this order is what the z comparison
        // below rests on.
        m.live.setActiveQuickTip(QStringLiteral("Ask who else joins the decision."));
        m.widget.setPanelOpen(true);
        QTRY_VERIFY(shown(*view, QStringLiteral("callPanel")));
        QVERIFY(shown(*view, QStringLiteral("quickTipPanel")));
        // The call panel opened last lies in front.
        QVERIFY(item(*view, QStringLiteral("panel:guidance"))->z()
                > item(*view, QStringLiteral("panel:quickTip"))->z());
        snapshot(*view, QStringLiteral("banner-and-panels"));
        // A quick tip that leaves fades out before its panel goes.
        QQuickItem *tipPanel = item(*view, QStringLiteral("panel:quickTip"));
        m.live.setActiveQuickTip(std::nullopt);
        // Checked before any event is processed: the panel must not vanish in the same moment as
        // the tip, or there would be nothing to fade.
        QVERIFY(tipPanel->isVisible());
        QTRY_VERIFY(!tipPanel->isVisible());
        // The item stays after hiding and gets its full opacity back; left at zero, the next tip
        // would open an invisible panel.
        QCOMPARE(tipPanel->opacity(), 1.0);
        // This kind comes without a number of seconds, so the optional is empty.
        m.live.setSessionBanner({livecall::LiveCallState::BannerKind::Rotating, std::nullopt});
        snapshot(*view, QStringLiteral("banner-rotating"));
        // The coach's connection lost mid-call: said under the bar until it is back.
        m.live.setCoachConnectionLost(true);
        // The rotating banner was set just before and not withdrawn, so the lost connection must
        // replace its text.
        QTRY_COMPARE(item(*view, QStringLiteral("sessionBannerText"))->property("text").toString(),
                     QStringLiteral("Lost the connection to the coach \u2014 reconnecting\u2026"));
        snapshot(*view, QStringLiteral("banner-connection-lost"));
        m.live.setCoachConnectionLost(false);
        // Once the connection is back the whole banner goes; the earlier rotating text must not
        // return.
        QTRY_VERIFY(!shown(*view, QStringLiteral("sessionBanner")));
        // The live transcription's connection too slow: the whole sentence
        // is read, over two lines.
        m.live.setTranscriptionTooSlow(true);
        QTRY_COMPARE(item(*view, QStringLiteral("sessionBannerText"))->property("text").toString(),
                     QStringLiteral("Your connection is too slow for live transcription: some of the call is not "
                                    "being transcribed live"));
        QTRY_VERIFY(shown(*view, QStringLiteral("sessionBanner")));
        // The text property holds the full sentence even when the screen shows less, so only this
        // flag tells that nothing was cut off.
        QVERIFY(!item(*view, QStringLiteral("sessionBannerText"))->property("truncated").toBool());
        snapshot(*view, QStringLiteral("banner-transcription-too-slow"));
        m.live.setTranscriptionTooSlow(false);
        QTRY_VERIFY(!shown(*view, QStringLiteral("sessionBanner")));
        m.live.setSessionBanner({});
        QTRY_VERIFY(!shown(*view, QStringLiteral("sessionBanner")));
    }

    // Each row gives the picture's name and the object name of the item that has to take the bar's
    // place.
    void otherFaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slot");
        QTest::newRow("meeting detected") << "meeting-detected"
                                          << "meetingDetectedCard";
        QTest::newRow("preparing") << "preparing"
                                   << "preparingLoader";
        QTest::newRow("recorder") << "recorder"
                                  << "recorderFaceSlot";
    }

    void otherFaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, slot);
        Models m;
        // The row's name picks the way into the face: two come from the widget's mode, the third
        // from a property of the view.
        if (name == u"meeting-detected")
            m.widget.setWidgetMode(Mode::MeetingDetected);
        else if (name == u"preparing")
            m.widget.setWidgetMode(Mode::Preparing);
        else
            m.widget.startCall(); // the recorder's face wins even in a call
        auto view = showWidget(m);
        QVERIFY(view);
        // Set only after the window is up, so the view has to switch from the call's face to the
        // recorder's while running.
        if (name == u"recorder")
            view->rootObject()->setProperty("recorderOn", true);
        QTRY_VERIFY(shown(*view, slot));
        // The faces exclude each other: whichever one shows, the bar must be gone.
        QCOMPARE(shown(*view, QStringLiteral("widgetBar")), false);
        snapshot(*view, name);
    }

    // Uses the cards host, which needs no models: kinds and texts are fixed in the QML, and one
    // property records the tapped keyword.
    void insightCardsAndNudges()
    {
        auto view = show(kCardsHost, {});
        QVERIFY(view);
        // The host is as tall as its column, which depends on how the texts wrap, so the window is
        // fitted to it to hold every card in the picture.
        view->resize(480, int(view->rootObject()->height()));
        // The statement is given as "it costs more than what we have now"; the card adds "Q. " and
        // makes the first letter a capital.
        QCOMPARE(ph::test::findItem(item(*view, QStringLiteral("objectionCard")), QStringLiteral("insightQuestion"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Q. It costs more than what we have now"));
        // An opener card has no statement, so the question's parent must be hidden too and leave
        // no bare label or gap.
        QVERIFY(!ph::test::findItem(item(*view, QStringLiteral("openerCard")), QStringLiteral("insightQuestion"))
                     ->parentItem()
                     ->isVisible());
        // This card has keywords but no answer text, and the empty answer must not show.
        QVERIFY(!ph::test::findItem(item(*view, QStringLiteral("coachCard")), QStringLiteral("insightAnswer"))
                     ->isVisible());
        snapshot(*view, QStringLiteral("insight-cards"));
        // The chip's object name contains its keyword. Among these cards only the objection card
        // lists "pilot", so the name is unambiguous.
        click(*view, QStringLiteral("keywordChip:pilot"));
        QCOMPARE(view->rootObject()->property("tapped").toString(), QStringLiteral("pilot"));
    }

    // The call panel's nudge slot shows the widget's own nudge pill: tinted
    // by kind and cut at three lines.
    void callPanelShowsTheWidgetsNudge()
    {
        Models m;
        m.live.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        m.widget.startCall();
        m.widget.setPanelOpen(true);
        auto view = showWidget(m);
        QVERIFY(view);
        QTRY_VERIFY(shown(*view, QStringLiteral("callPanel")));
        // Shown after the panel is up, so the nudge has to come in through a change of the live
        // call.
        m.live.showNudge(QStringLiteral("n1"),
                         QStringLiteral("They compare you with the old tool: ask what it cost them."),
                         livecoach::NudgeSlot::Category::Objection);
        QTRY_VERIFY(shown(*view, QStringLiteral("nudge")));
        QQuickItem *nudge = item(*view, QStringLiteral("nudge"));
        // The C++ category reaches QML as a lower-case string, the same form the cards host uses
        // for its nudge pills.
        QCOMPARE(nudge->property("category").toString(), QStringLiteral("objection"));
        // Compared with the theme's named colour rather than a fixed value, so a change of the
        // palette does not break the case.
        QCOMPARE(nudge->property("tint").value<QColor>(), design::namedColor(u"phError"));
        QCOMPARE(ph::test::findItem(nudge, QStringLiteral("nudgeText"))->property("maximumLineCount").toInt(), 3);
        snapshot(*view, QStringLiteral("call-panel-nudge"));
    }

    // The newest insight reaches the call panel's insight slot as the
    // widget's insight card, and a newer one replaces it. Ending the call
    // empties the slot, and no list is asked for a row it no longer holds.
    void callPanelShowsTheNewestInsight()
    {
        Models m;
        m.live.setCallIds(QStringLiteral("7"), std::nullopt, std::nullopt);
        m.widget.startCall();
        m.widget.setPanelOpen(true);
        auto view = showWidget(m);
        QVERIFY(view);
        QTRY_VERIFY(shown(*view, QStringLiteral("callPanel")));
        QQuickItem *panel = item(*view, QStringLiteral("callPanel"));
        m.live.applyLiveCoachDone(QStringLiteral("Ask who signs off on the budget."), 1);
        // Before the first insight arrives the map has no text and gives an empty string, so the
        // retry simply continues until the sentence is there.
        QTRY_COMPARE(panel->property("latestInsight").toMap().value(QStringLiteral("text")).toString(),
                     QStringLiteral("Ask who signs off on the budget."));
        QTRY_VERIFY(shown(*view, QStringLiteral("insight")));
        QCOMPARE(item(*view, QStringLiteral("insight"))->property("respond").toString(),
                 QStringLiteral("Ask who signs off on the budget."));
        // The manual clock stands still otherwise, and both insights would fall at the same
        // instant.
        m.clock.advance(2s);
        // A partial text arrives first; what counts as the newest insight in the end must be the
        // finished sentence, not this beginning.
        m.live.applyLiveCoachDelta(QStringLiteral("Offer a pilot"));
        m.live.applyLiveCoachDone(QStringLiteral("Offer a pilot for the first team."), 2);
        QTRY_COMPARE(panel->property("latestInsight").toMap().value(QStringLiteral("text")).toString(),
                     QStringLiteral("Offer a pilot for the first team."));
        snapshot(*view, QStringLiteral("call-panel-insight"));

        m.live.clearCallData();
        // With the call's data cleared, the panel falls back to its waiting state. This is awaited
        // first, so that the slot is read after the bindings have caught up.
        QTRY_COMPARE(panel->property("primary").toString(), QStringLiteral("waiting"));
        // QML may hand over an empty value as undefined, which makes an invalid variant, or as
        // null; either one means that no insight is left.
        QVERIFY(!panel->property("latestInsight").isValid() || panel->property("latestInsight").isNull());
    }

private:
    // QML warnings and unknown symbols fail the case they happen in.
    std::optional<test::QmlWarnings> m_warnings;
};

// Needs a GUI application, unlike the model tests, because it opens windows, draws text and sends
// mouse events.
QTEST_MAIN(TestWidgetView)
#include "tst_widgetview.moc"
