// The heads-up display on the test services' X server: showing it leaves
// the active window alone, the pointer over the pill is over the window
// below (a click reaches it) unless a take records with a mode wheel (the
// wheel and the middle button then step the modes, and the Left and Right keys
// while the pointer rests on it, every other key and every key elsewhere
// still reaching the focused application), it stands by the pointer, its
// centre 30 px above it, even over an application that reports its text
// caret, it stays inside the screen in a corner, an error takes
// itself off after 3.5 s of the manual clock unless a later state replaced
// it, the level only redraws while recording, and the transcription's ring
// turns only while it is seen. The missing microphone's alert opens the
// desktop's sound settings, or says there are none. Pictures of each state
// go to build/screenshots/dictation.

#include "core/Clock.h"
#include "dictation/DictationMode.h"
#include "dictation/NoMicrophoneAlert.h"
#include "dictation/PHDictationHUD.h"
#include "PasteFixture.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/WindowStates.h"
#include "shell/PanelPlacement.h"
#include "support/AccessibilityBus.h"
#include "support/AnimationDriverProbe.h"
#include "support/WindowPictures.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DictationPlugin)

using namespace ph::dictation;
using namespace std::chrono_literals;
using ph::test::QmlWarnings;

Q_DECLARE_METATYPE(DictationFeedbackState)

namespace {

QRect frameOf(quint32 window)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    process.waitForFinished(3000);
    QHash<QString, int> values;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split('=');
        if (parts.size() == 2)
            values.insert(QString::fromLatin1(parts[0]), parts[1].toInt());
    }
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
            values.value(QStringLiteral("HEIGHT"))};
}

QPoint fixtureCentre(quint32 window)
{
    return frameOf(window).center();
}

xcb_connection_t *qtConnection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// A round trip on the toolkit's own connection: once the server answers, it
// has carried out every request sent before (a window's new input shape).
void syncWithTheServer()
{
    xcb_connection_t *x = qtConnection();
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

// Where the X server has `window` now, on the screen.
QRect serverGeometry(const QWindow &window)
{
    xcb_connection_t *x = qtConnection();
    const auto id = xcb_window_t(window.winId());
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr), &std::free);
    if (!geometry)
        return {};
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, id, geometry->root, 0, 0), nullptr),
        &std::free);
    return origin ? QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height) : QRect();
}

// The X server has `window` where Qt put it, laid out and placed by the
// window manager: a click at one of its items' points reaches that item.
bool placed(QQuickWindow *window)
{
    return QQuickTest::qWaitForPolish(window, 10'000)
        && QTest::qWaitFor([&] { return serverGeometry(*window) == window->geometry(); }, 10'000);
}

// The top-level window that takes pointer input at `point`.
QString windowUnderPointer(QPoint point)
{
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    process.waitForFinished(3000);
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (line.startsWith("WINDOW="))
            return QString::fromLatin1(line.mid(7));
    return {};
}

// Moves the pointer to `point` and presses and releases `button` there
// (4 and 5 turn the wheel away and towards the user).
// xdotool's full path, found while the test's PATH is still the user's.
QString xdotool()
{
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return path;
}

void clickAt(QPoint point, int button)
{
    QCOMPARE(QProcess::execute(xdotool(),
                               {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                QStringLiteral("click"), QString::number(button)}),
             0);
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToGlobal(item->boundingRect().center()).toPoint();
}

void pressKey(const QString &key)
{
    QCOMPARE(QProcess::execute(xdotool(), {QStringLiteral("key"), key}), 0);
}

void movePointer(QPoint point)
{
    QCOMPARE(QProcess::execute(xdotool(),
                               {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())}),
             0);
}

// A display whose pointer stands still at `pointer`.
PHDictationHUD::Dependencies pointerAt(QPoint pointer)
{
    PHDictationHUD::Dependencies deps;
    deps.pointer = [pointer] {
        return QPointF(pointer);
    };
    return deps;
}

// Where the pill's window goes when it stands above `point`.
QPoint pillAbove(QPointF point)
{
    QScreen *screen = QGuiApplication::screenAt(point.toPoint());
    return ph::shell::placePanelNearCaret(point, QSizeF(PHDictationHUD::kWidth, PHDictationHUD::kHeight),
                                          QRectF(screen->availableGeometry()))
        .toPoint();
}

} // namespace

class TestDictationHUD : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!xdotool().isEmpty());
    }

    void showingLeavesTheFocusAndClicksGoThrough()
    {
        PasteFixture field({});
        const quint32 window = field.window();
        auto windows = ph::platform::x11::ActiveWindow::create();
        QVERIFY(QTest::qWaitFor([&] { return windows->active() && windows->active()->id == window; }, 5000));
        QVERIFY(field.waitUntilFocused());
        const QPoint centre = fixtureCentre(window);
        const QString fieldUnderPointer = windowUnderPointer(centre);
        QVERIFY(!fieldUnderPointer.isEmpty());

        auto states = ph::platform::x11::WindowStates::create();
        PHDictationHUD::Dependencies deps;
        deps.windowStates = states.get();
        // The pill's centre 30 above the pointer: put it on the field's centre.
        deps.pointer = [centre] {
            return QPointF(centre.x(), centre.y() + 30);
        };
        PHDictationHUD hud(deps);
        hud.setMode(QStringLiteral("Email"));
        hud.show(DictationFeedbackState::recording());
        QVERIFY(QTest::qWaitForWindowExposed(hud.window()));
        QVERIFY(placed(hud.window())); // the window manager has had its say on the focus
        QCOMPARE(windows->active()->id, window);
        QTRY_VERIFY(states->states(quint32(hud.window()->winId())).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        QVERIFY(hud.window()->geometry().contains(centre));

        // The window the server would hand a click at the pill's centre is
        // the field's own, as it was before the pill came.
        QCOMPARE(windowUnderPointer(centre), fieldUnderPointer);
        QCOMPARE(windows->active()->id, window);
    }

    // With a mode wheel the recording pill takes the wheel and the middle
    // button; once the take is being transcribed it lets them through again.
    void theWheelOverThePillStepsTheModes()
    {
        ModeScroller scroller;
        scroller.setActive(true);
        QSignalSpy cycles(&scroller, &ModeScroller::cycle);
        QSignalSpy resets(&scroller, &ModeScroller::resetDefaultRequested);
        PHDictationHUD::Dependencies deps;
        const QPoint pointer = QGuiApplication::primaryScreen()->availableGeometry().center();
        deps.pointer = [pointer] {
            return QPointF(pointer);
        };
        deps.scroller = &scroller;
        PHDictationHUD hud(deps);
        hud.setMode(QStringLiteral("Clean"));
        hud.show(DictationFeedbackState::recording());
        QVERIFY(QTest::qWaitForWindowExposed(hud.window()));
        QVERIFY(placed(hud.window()));
        const QPoint pill = hud.window()->geometry().center();

        clickAt(pill, 5); // towards the user: the next mode
        QTRY_COMPARE(cycles.size(), 1);
        QCOMPARE(cycles.at(0).at(0).toInt(), 1);
        clickAt(pill, 4);
        QTRY_COMPARE(cycles.size(), 2);
        QCOMPARE(cycles.at(1).at(0).toInt(), -1);
        clickAt(pill, 2);
        QTRY_COMPARE(resets.size(), 1);

        hud.update(DictationFeedbackState::transcribing());
        QVERIFY(hud.window()->flags().testFlag(Qt::WindowTransparentForInput));
        syncWithTheServer();
        clickAt(pill, 5);
        QTest::qWait(200);
        QCOMPARE(cycles.size(), 2);
    }

    // While a take records and the pointer rests on the pill, Right and Left
    // step the modes and never reach the focused field; any other key does.
    // Off the pill, or once the take is being transcribed, the arrows are
    // the field's again.
    void theArrowKeysOverThePillStepTheModes()
    {
        PasteFixture field({});
        const quint32 window = field.window();
        auto windows = ph::platform::x11::ActiveWindow::create();
        QVERIFY(QTest::qWaitFor([&] { return windows->active() && windows->active()->id == window; }, 5000));
        const QPoint fieldCentre = fixtureCentre(window);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The pill well away from the field.
        const QPoint pointer(area.center().x(), fieldCentre.y() < area.center().y() ? area.bottom() - 100 : 100);

        ModeScroller scroller;
        scroller.setActive(true);
        QSignalSpy cycles(&scroller, &ModeScroller::cycle);
        PHDictationHUD::Dependencies deps = pointerAt(pointer);
        deps.scroller = &scroller;
        PHDictationHUD hud(deps);
        hud.show(DictationFeedbackState::recording());
        QVERIFY(QTest::qWaitForWindowExposed(hud.window()));
        const QPoint pill = hud.window()->geometry().center();
        const auto keysOf = [&field](const QString &name) {
            return field.lines().count(QStringLiteral("KEY ") + name);
        };

        movePointer(fieldCentre);
        pressKey(QStringLiteral("Right"));
        QTRY_COMPARE(keysOf(QStringLiteral("Right")), 1);
        QVERIFY(!hud.holdsArrowKeys());

        movePointer(pill);
        QTRY_VERIFY(hud.holdsArrowKeys());
        pressKey(QStringLiteral("Right"));
        QTRY_COMPARE(cycles.size(), 1);
        QCOMPARE(cycles.at(0).at(0).toInt(), 1);
        pressKey(QStringLiteral("Left"));
        QTRY_COMPARE(cycles.size(), 2);
        QCOMPARE(cycles.at(1).at(0).toInt(), -1);
        pressKey(QStringLiteral("a"));
        QTRY_COMPARE(field.text(), QStringLiteral("a"));
        QCOMPARE(keysOf(QStringLiteral("Right")), 1);
        QCOMPARE(keysOf(QStringLiteral("Left")), 0);

        movePointer(fieldCentre);
        QTRY_VERIFY(!hud.holdsArrowKeys());
        pressKey(QStringLiteral("Left"));
        QTRY_COMPARE(keysOf(QStringLiteral("Left")), 1);

        movePointer(pill);
        QTRY_VERIFY(hud.holdsArrowKeys());
        hud.update(DictationFeedbackState::transcribing());
        QVERIFY(!hud.holdsArrowKeys());
        pressKey(QStringLiteral("Right"));
        QTRY_COMPARE(keysOf(QStringLiteral("Right")), 2);
        QCOMPARE(cycles.size(), 2);
    }

    // The pill stands by the real pointer, its centre 30 px above it, and
    // stays there while a focused field that tells the accessibility bus
    // where its caret is waits elsewhere on the screen.
    void thePillStandsByThePointer()
    {
        QString error;
        QVERIFY2(ph::test::setAccessibilityEnabled(true, &error), qPrintable(error));
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        const auto restore = qScopeGuard([] {
            qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
            ph::test::setAccessibilityEnabled(false);
        });
        PasteFixture field({});
        const quint32 window = field.window();
        auto windows = ph::platform::x11::ActiveWindow::create();
        QVERIFY(QTest::qWaitFor([&] { return windows->active() && windows->active()->id == window; }, 5000));
        QCOMPARE(QProcess::execute(xdotool(), {QStringLiteral("type"), QStringLiteral("hello there")}), 0);
        QTRY_COMPARE(field.text(), QStringLiteral("hello there"));

        // Across the screen from the field.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint fieldCentre = fixtureCentre(window);
        const QPoint pointer(fieldCentre.x() < area.center().x() ? area.right() - 300 : area.left() + 300,
                             fieldCentre.y() < area.center().y() ? area.bottom() - 200 : area.top() + 200);
        movePointer(pointer);
        QTRY_COMPARE(QCursor::pos(), pointer);
        PHDictationHUD hud;
        hud.show(DictationFeedbackState::recording());
        QVERIFY(QTest::qWaitForWindowExposed(hud.window()));
        QCOMPARE(hud.window()->position(), pillAbove(pointer));
        const QRect frame = hud.window()->geometry();
        QCOMPARE(frame.x() + frame.width() / 2, pointer.x());
        QCOMPARE(frame.y() + frame.height() / 2, pointer.y() - 30);
        QTest::qWait(1000);
        QCOMPARE(hud.window()->position(), pillAbove(pointer));
        QCOMPARE(windows->active()->id, window);

        // Shown again after the pointer moved, it comes by the pointer again.
        hud.hide();
        const QPoint moved = pointer + QPoint(fieldCentre.x() < area.center().x() ? -100 : 100, 0);
        movePointer(moved);
        QTRY_COMPARE(QCursor::pos(), moved);
        hud.show(DictationFeedbackState::transcribing());
        QCOMPARE(hud.window()->position(), pillAbove(moved));
    }

    // "Open Sound Settings" starts the desktop's sound settings (a stand-in
    // program on the path) and closes the alert; with none installed the
    // alert says so and stays until "OK".
    void theMicrophoneAlertOpensTheSoundSettings_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("mixer installed") << true;
        QTest::newRow("none installed") << false;
    }
    void theMicrophoneAlertOpensTheSoundSettings()
    {
        QFETCH(bool, installed);
        QTemporaryDir bin;
        const QString started = bin.filePath(QStringLiteral("started"));
        if (installed) {
            QFile program(bin.filePath(QStringLiteral("pavucontrol")));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\necho started > '" + started.toUtf8() + "'\n");
            program.close();
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });

        NoMicrophoneAlert::Dependencies deps;
        deps.desktop = QStringLiteral("XFCE");
        NoMicrophoneAlert alert(deps);
        alert.show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.window()));
        QVERIFY(placed(alert.window()));
        QQuickItem *root = alert.window()->rootObject();
        QVERIFY(root);
        auto *title = root->findChild<QQuickItem *>(QStringLiteral("alertTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("No microphone found"));
        auto *text = root->findChild<QQuickItem *>(QStringLiteral("alertText"));
        QVERIFY(text->property("text").toString().startsWith(
            QStringLiteral("Parleyhound needs a microphone to dictate, but none is connected.")));

        clickAt(centreOf(root->findChild<QQuickItem *>(QStringLiteral("openSoundSettings"))), 1);
        if (installed) {
            QTRY_VERIFY(!alert.isShown());
            QTRY_VERIFY(QFile::exists(started));
            return;
        }
        QTRY_COMPARE(root->property("status").toString(),
                     QStringLiteral("No sound settings were found on this desktop."));
        QVERIFY(alert.isShown());
        QVERIFY(placed(alert.window())); // grown for the sentence
        clickAt(centreOf(root->findChild<QQuickItem *>(QStringLiteral("alertOk"))), 1);
        QTRY_VERIFY(!alert.isShown());
    }

    void aCornerKeepsItInsideTheScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        for (const QPoint corner : {area.topLeft(), area.bottomRight()}) {
            PHDictationHUD::Dependencies deps = pointerAt(corner);
            PHDictationHUD hud(deps);
            hud.show(DictationFeedbackState::transcribing());
            const QRect frame = hud.window()->geometry();
            QCOMPARE(frame.size(), QSize(260, 52));
            QVERIFY2(area.adjusted(4, 4, -4, -4).contains(frame),
                     qPrintable(QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y())));
        }
    }

    void anErrorHidesAfterItsTime()
    {
        ph::ManualClock clock;
        PHDictationHUD::Dependencies deps;
        deps.clock = &clock;
        PHDictationHUD hud(deps);
        hud.showError(QStringLiteral("No microphone found"));
        QVERIFY(hud.isShown());
        clock.advance(3499ms);
        QVERIFY(hud.isShown());
        clock.advance(1ms);
        QVERIFY(!hud.isShown());

        // A later state keeps the pill on screen.
        hud.showError(QStringLiteral("Couldn't start mic"));
        clock.advance(1000ms);
        hud.show(DictationFeedbackState::recording());
        clock.advance(3000ms);
        QVERIFY(hud.isShown());

        // A second error goes with the first one's time.
        hud.showError(QStringLiteral("one"));
        clock.advance(2000ms);
        hud.showError(QStringLiteral("two"));
        clock.advance(1500ms);
        QVERIFY(!hud.isShown());
    }

    void theLevelRedrawsOnlyWhileRecording()
    {
        PHDictationHUD hud;
        hud.update(DictationFeedbackState::transcribing());
        QVERIFY(hud.window());
        QVERIFY(!hud.isShown()); // update never brings it on screen
        QQuickItem *pill = hud.window()->rootObject();
        hud.setLevel(0.8f);
        QCOMPARE(pill->property("peak").toDouble(), 0.0);
        hud.show(DictationFeedbackState::recording());
        QCOMPARE(pill->property("peak").toDouble(), double(0.8f));
        auto *meter = pill->findChild<QQuickItem *>(QStringLiteral("levelMeter"));
        QVERIFY(meter);
        hud.setLevel(3.0f);
        QCOMPARE(meter->property("level").toDouble(), 1.0);
        hud.setLevel(-1.0f);
        QCOMPARE(meter->property("level").toDouble(), 0.0);
    }

    // The transcription's ring turns as the design system's waits do: while
    // the pill is seen and transcribing, for the first seconds only. Once
    // hidden nothing of it ticks on: no animation is left running.
    void theRingTurnsOnlyWhileItIsSeen()
    {
        ph::ManualClock clock;
        ph::Clock::setShared(&clock);
        const auto restore = qScopeGuard([] { ph::Clock::setShared(nullptr); });
        ph::test::AnimationDriverProbe animations;
        PHDictationHUD hud;
        hud.show(DictationFeedbackState::recording());
        QVERIFY(QTest::qWaitForWindowExposed(hud.window()));
        QObject *motion = hud.window()->rootObject()->findChild<QObject *>(QStringLiteral("ringMotion"));
        QVERIFY(motion);
        QVERIFY(!motion->property("running").toBool());
        QSignalSpy frames(hud.window(), &QQuickWindow::frameSwapped);
        hud.update(DictationFeedbackState::transcribing());
        QTRY_VERIFY(motion->property("running").toBool());
        // Seen turning for a few frames, then hidden.
        frames.clear();
        QTRY_VERIFY(frames.size() >= 3);
        hud.hide();
        QTRY_VERIFY(!motion->property("running").toBool());
        QTRY_VERIFY(!animations.isRunning());
        hud.show(DictationFeedbackState::transcribing());
        QTRY_VERIFY(motion->property("running").toBool());
        clock.advance(std::chrono::milliseconds(motion->property("limit").toInt()));
        QVERIFY(!motion->property("running").toBool());
        QVERIFY(motion->property("expired").toBool());
        // The next take's wait turns again.
        hud.show(DictationFeedbackState::recording());
        hud.update(DictationFeedbackState::transcribing());
        QVERIFY(motion->property("running").toBool());
    }

    void picturesOfEveryState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DictationFeedbackState>("state");
        QTest::newRow("recording") << QStringLiteral("recording") << DictationFeedbackState::recording();
        QTest::newRow("transcribing") << QStringLiteral("transcribing") << DictationFeedbackState::transcribing();
        QTest::newRow("error") << QStringLiteral(
            "error") << DictationFeedbackState::error(QStringLiteral("Choose a transcription option in Settings"));
    }
    void picturesOfEveryState()
    {
        QFETCH(QString, name);
        QFETCH(DictationFeedbackState, state);
        QmlWarnings::seen().clear();
        PHDictationHUD hud;
        hud.setMode(QStringLiteral("Default"));
        hud.setLevel(0.6f);
        hud.show(state);
        QVERIFY(QTest::qWaitForWindowExposed(hud.window()));
        QTest::qWait(400);
        const QImage picture = hud.window()->grabWindow();
        QVERIFY(!picture.isNull());
        // Not blank: the pill's outline and its text differ from its fill.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                colours.insert(picture.pixel(x, y));
        QVERIFY(colours.size() > 4);
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join('\n')));
        const QString folder = QStringLiteral(PH_SCREENSHOT_DIR "/dictation");
        QDir().mkpath(folder);
        QVERIFY(picture.save(folder + QStringLiteral("/hud-") + name + QStringLiteral(".png")));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestDictationHUD test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dictationhud.moc"
