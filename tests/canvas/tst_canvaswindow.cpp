// The canvas and the call panel in real windows on the test services' X
// server, during a live-coached call that the development backend's live-coach
// service plays: tiles expand and pin under the mouse, the zoom bar, Ctrl+wheel
// and a double click change the magnification; the pill's thumbs report one
// rating to the service; a question typed in the Q&A tab reaches the backend
// trimmed and its answer shows. The window manager's canvas panel holds the
// board and hides on Escape.

#include "listen/ListenFixture.h"
#include "livecall/CanvasStore.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/x11/WindowStates.h"
#include "ViewHost.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>
#include <QWheelEvent>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)

using namespace std::chrono_literals;
using ph::test::centreOf;
using ph::test::find;
using ph::test::ListenFixture;
using ph::test::shown;
using ph::test::showQml;

namespace {

const QByteArray kBoard = R"(
import QtQuick
import Parleyhound.Canvas
CanvasView { objectName: "board"; contentWidth: 1120 }
)";

const QByteArray kPanel = R"(
import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas
Rectangle {
    id: host
    required property var liveCall
    color: Theme.phShellCard
    CallPanelTabView { objectName: "panel"; width: parent.width; liveCallState: host.liveCall }
}
)";

void ctrlWheel(QQuickView &view, QPoint at, int delta)
{
    QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

// Types `text` key by key.
void type(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

QString percent(QQuickView &view)
{
    return find(view, "zoomPercentText")->property("text").toString();
}

} // namespace

class TestCanvasWindow : public QObject
{
    Q_OBJECT

private slots:
    // A list model asked for a row it does not hold fails the case.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex\\("))); }

    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(ph::design::registerBundledFonts() > 0);
    }

    void boardDuringACanvasHeavyCall()
    {
        ListenFixture f(true, false);
        f.signIn();
        f.coach.scenario().script = QStringLiteral("canvas-heavy");
        f.coach.scenario().scriptUntil.clear();
        QVERIFY(!f.start());
        auto view = showQml(kBoard, {{"canvas", QVariant::fromValue(f.liveCall.canvas())}}, {1180, 860});
        QVERIFY(view);
        // The call's frames arrive: the business case turns ready at the end.
        QVERIFY(f.runUntil([&] {
            return f.liveCall.canvas()->businessCase() && f.liveCall.canvas()->businessCase()->status == "ready";
        }));
        QQuickItem *tile = find(*view, "tile-business_case");
        QTRY_VERIFY(shown(tile));

        // A click expands; the pin raises the tile in its column, still expanded.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(tile));
        QTRY_VERIFY(tile->property("expanded").toBool());
        QTRY_VERIFY(shown(find(*view, "sayCallout")));
        QTest::mouseMove(view.get(), centreOf(tile));
        QQuickItem *badge = ph::test::findItem(tile, QStringLiteral("pinBadge"));
        QTRY_VERIFY(shown(badge));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(badge));
        QTRY_VERIFY(tile->property("isPinned").toBool());
        QTRY_COMPARE(tile->y(), 0.0);
        QVERIFY(tile->property("expanded").toBool());

        // The zoom bar: down to 40 % and no further, back to 100 % from the label.
        for (const char *expected : {"80%", "60%", "40%", "40%"}) {
            QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "zoomOut")));
            QTRY_COMPARE(percent(*view), QString::fromLatin1(expected));
        }
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "zoomPercent")));
        QTRY_COMPARE(percent(*view), QStringLiteral("100%"));

        // Ctrl+wheel zooms live; a double click returns to 100 %.
        const QPoint empty(view->width() / 2, view->height() - 60);
        ctrlWheel(*view, empty, 120);
        QTRY_COMPARE(percent(*view), QStringLiteral("110%"));
        for (int i = 0; i < 10; ++i)
            ctrlWheel(*view, empty, 120);
        QTRY_COMPARE(percent(*view), QStringLiteral("160%"));
        QTest::mouseDClick(view.get(), Qt::LeftButton, {}, empty);
        QTRY_COMPARE(percent(*view), QStringLiteral("100%"));
        QVERIFY(f.stop());
    }

    void callPanelRatesOnceAndAsks()
    {
        ListenFixture f(true, false);
        f.signIn();
        f.coach.scenario().script = QStringLiteral("cue-storm");
        f.coach.scenario().scriptUntil = QStringLiteral("urgent");
        f.server.route("POST", QStringLiteral("/api/askai/quick/"),
                       ph::devserver::Reply::json(200, R"({"response":"They decide in March."})"));
        QVERIFY(!f.start());
        auto view = showQml(kPanel, {{"liveCall", QVariant::fromValue(&f.liveCall)}}, {460, 620});
        QVERIFY(view);
        QVERIFY(f.runUntil([&] { return f.liveCall.activeCuePill() && f.liveCall.activeCuePill()->frame.id == "u"; }));
        QTRY_VERIFY(shown(find(*view, "cuePill")));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "cuePill")));
        QTRY_VERIFY(shown(find(*view, "thumbsUp")));
        // Clicked once the card has slid into place.
        QTRY_COMPARE(find(*view, "detailArea")->property("moving").toInt(), 0);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsUp")));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "thumbsUp")));
        QVERIFY(f.runUntil([&] { return f.coach.cueFeedback().size() == 1; }));
        QTest::qWait(500);
        QCOMPARE(f.coach.cueFeedback().size(), 1);

        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(find(*view, "tab-Q&A")));
        QTRY_VERIFY(shown(find(*view, "qaEditor")));
        QQuickItem *editor = find(*view, "qaEditor");
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(editor));
        QTRY_VERIFY(editor->hasActiveFocus());
        type(view.get(), QStringLiteral("  When do they decide?  "));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(f.runUntil([&] { return f.server.requestsTo(QStringLiteral("/api/askai/quick/")).size() == 1; }));
        const auto body = ph::json::parse(f.server.requestsTo(QStringLiteral("/api/askai/quick/")).first().body);
        QVERIFY(body);
        QCOMPARE(body->at("message").get<std::string>(), "When do they decide?");
        QTRY_COMPARE(editor->property("text").toString(), QString());
        QTRY_VERIFY(find(*view, "botMessage"));
        QVERIFY(f.stop());

        // Before a call has its number the question stays in the field.
        ph::livecall::LiveCallState idle;
        auto before = showQml(kPanel, {{"liveCall", QVariant::fromValue(&idle)}}, {460, 620});
        QVERIFY(before);
        QTest::mouseClick(before.get(), Qt::LeftButton, {}, centreOf(find(*before, "tab-Q&A")));
        QTRY_VERIFY(shown(find(*before, "qaEditor")));
        QQuickItem *field = find(*before, "qaEditor");
        QTest::mouseClick(before.get(), Qt::LeftButton, {}, centreOf(field));
        QTRY_VERIFY(field->hasActiveFocus());
        type(before.get(), QStringLiteral("Who signs?"));
        QTest::keyClick(before.get(), Qt::Key_Return);
        QTest::qWait(300);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Who signs?"));
        QVERIFY(shown(find(*before, "qaUnavailable")));
        QVERIFY(idle.chatMessages().isEmpty());
    }

    void windowManagersCanvasPanelHidesOnEscape()
    {
        ph::platform::audio::FakeAudioServer audio;
        audio.setState(ph::platform::audio::FakeAudioServer::desktopState());
        ph::platform::UserDefaults defaults(ph::platform::UserDefaults::memoryStore());
        auto states = ph::platform::x11::WindowStates::create();
        ph::livecoachwindows::WindowManager::Options options;
        options.audioServer = &audio;
        options.defaults = &defaults;
        options.windowStates = states.get();
        ph::livecoachwindows::WindowManager manager(std::move(options));
        manager.showLiveCanvas();
        QQuickWindow *panel = manager.canvasPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, 10'000));
        auto *board = ph::test::findItem(panel->contentItem(), QStringLiteral("zoomBar"));
        QVERIFY(board);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isActive(), 10'000);
        QTest::keyClick(panel, Qt::Key_Escape);
        QTRY_VERIFY(!panel->isVisible());
    }
};

int main(int argc, char **argv)
{
    // These tests need the X server, not the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestCanvasWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canvaswindow.moc"
