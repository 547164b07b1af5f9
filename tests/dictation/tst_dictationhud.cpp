// The heads-up display on the test services' X server: showing it leaves
// the active window alone, the pointer over the pill is over the window
// below (a click reaches it),
// it stays inside the screen in a corner, an error takes itself off after
// 3.5 s of the manual clock unless a later state replaced it, and the level
// only redraws while recording. Pictures of each state go to
// build/screenshots/dictation.

#include "core/Clock.h"
#include "dictation/PHDictationHUD.h"
#include "PasteFixture.h"
#include "platform/x11/ActiveWindow.h"
#include "platform/x11/WindowStates.h"
#include "support/WindowPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngineExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DictationPlugin)

using namespace ph::dictation;
using namespace std::chrono_literals;
using ph::test::QmlWarnings;

Q_DECLARE_METATYPE(DictationFeedbackState)

namespace {

QPoint fixtureCentre(quint32 window)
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
    return {values.value(QStringLiteral("X")) + values.value(QStringLiteral("WIDTH")) / 2,
            values.value(QStringLiteral("Y")) + values.value(QStringLiteral("HEIGHT")) / 2};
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

} // namespace

class TestDictationHUD : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void showingLeavesTheFocusAndClicksGoThrough()
    {
        PasteFixture field({});
        const quint32 window = field.window();
        auto windows = ph::platform::x11::ActiveWindow::create();
        QVERIFY(QTest::qWaitFor([&] { return windows->active() && windows->active()->id == window; }, 5000));
        QTest::qWait(200);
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
        QTest::qWait(300);
        QCOMPARE(windows->active()->id, window);
        QTRY_VERIFY(states->states(quint32(hud.window()->winId())).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        QVERIFY(hud.window()->geometry().contains(centre));

        // The window the server would hand a click at the pill's centre is
        // the field's own, as it was before the pill came.
        QCOMPARE(windowUnderPointer(centre), fieldUnderPointer);
        QCOMPARE(windows->active()->id, window);
    }

    void aCornerKeepsItInsideTheScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        for (const QPoint corner : {area.topLeft(), area.bottomRight()}) {
            PHDictationHUD::Dependencies deps;
            deps.pointer = [corner] {
                return QPointF(corner);
            };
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
