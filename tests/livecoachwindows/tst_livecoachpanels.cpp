// The widget and live-canvas panels on the test services' X server (Xvfb
// with openbox): the window manager's state flags, the focus left where it
// was, the remembered widget origin and the canvas toggle.

#include "livecoachwindows/WindowManager.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "platform/x11/WindowStates.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCoachWindowsPlugin)

using namespace ph;
using namespace ph::livecoachwindows;

namespace {

struct Panels
{
    platform::audio::FakeAudioServer audio;
    std::unique_ptr<WindowManager> manager;

    Panels(platform::UserDefaults &defaults, platform::x11::WindowStates &states)
    {
        audio.setState(platform::audio::FakeAudioServer::desktopState());
        WindowManager::Options options;
        options.audioServer = &audio;
        options.defaults = &defaults;
        options.windowStates = &states;
        manager = std::make_unique<WindowManager>(std::move(options));
    }
};

QPoint topCentre()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return WindowManager::defaultWidgetOrigin(QRectF(area), QSizeF(WindowManager::kWidgetSize)).toPoint();
}

} // namespace

class TestLiveCoachPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_states = platform::x11::WindowStates::create();
    }

    void widgetStaysAboveOnEveryDesktopWithoutTakingFocus()
    {
        // The user's own window has the focus.
        QQuickWindow own;
        own.resize(300, 200);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 10'000));
        // The window manager may take a moment to give the focus to a new window.
        QTRY_VERIFY_WITH_TIMEOUT((own.requestActivate(), m_states->activeWindow() == quint32(own.winId())), 10'000);

        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        Panels panels(defaults, *m_states);
        panels.manager->showWidget();
        QQuickWindow *widget = panels.manager->widgetPanel();
        QVERIFY(widget);
        QVERIFY(QTest::qWaitForWindowExposed(widget, 10'000));
        const auto flags = widget->flags();
        QVERIFY(flags.testFlag(Qt::Tool) && flags.testFlag(Qt::FramelessWindowHint)
                && flags.testFlag(Qt::WindowStaysOnTopHint));
        const quint32 id = quint32(widget->winId());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_states->states(id).contains(QString::fromLatin1(platform::x11::WindowStates::kAbove)), 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(m_states->isOnAllDesktops(id), 10'000);
        QTest::qWait(300);
        QCOMPARE(m_states->activeWindow(), quint32(own.winId()));
    }

    void widgetOriginIsRemembered()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        {
            Panels first(defaults, *m_states);
            first.manager->showWidget();
            QQuickWindow *widget = first.manager->widgetPanel();
            QVERIFY(QTest::qWaitForWindowExposed(widget, 10'000));
            QTRY_COMPARE_WITH_TIMEOUT(widget->position(), topCentre(), 10'000);
            widget->setPosition(200, 300);
            QTRY_COMPARE_WITH_TIMEOUT(defaults.string(QString::fromLatin1(WindowManager::kWidgetOriginKey)),
                                      QStringLiteral("{200, 300}"), 10'000);
        }
        {
            Panels again(defaults, *m_states);
            again.manager->showWidget();
            QVERIFY(QTest::qWaitForWindowExposed(again.manager->widgetPanel(), 10'000));
            QTRY_COMPARE_WITH_TIMEOUT(again.manager->widgetPanel()->position(), QPoint(200, 300), 10'000);
        }
        // A display that is gone: the top centre again.
        defaults.set(QString::fromLatin1(WindowManager::kWidgetOriginKey), QStringLiteral("{5000, -4000}"));
        Panels offScreen(defaults, *m_states);
        offScreen.manager->showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(offScreen.manager->widgetPanel(), 10'000));
        QTRY_COMPARE_WITH_TIMEOUT(offScreen.manager->widgetPanel()->position(), topCentre(), 10'000);
    }

    void canvasTogglesHidesOnEscapeAndKeepsItsGeometry()
    {
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        QSize size;
        {
            Panels panels(defaults, *m_states);
            panels.manager->showLiveCanvas();
            QQuickWindow *canvas = panels.manager->canvasPanel();
            QVERIFY(QTest::qWaitForWindowExposed(canvas, 10'000));
            QCOMPARE(canvas->title(), QStringLiteral("Live Canvas"));
            QCOMPARE(canvas->minimumSize(), QSize(420, 360));
            QTRY_VERIFY_WITH_TIMEOUT(canvas->isActive(), 10'000);
            QTest::keyClick(canvas, Qt::Key_Escape);
            QTRY_VERIFY(!canvas->isVisible());
            panels.manager->showLiveCanvas(); // shown again, not rebuilt
            QCOMPARE(panels.manager->canvasPanel(), canvas);
            QTRY_VERIFY(canvas->isVisible());
            canvas->resize(700, 500);
            QTRY_COMPARE_WITH_TIMEOUT(canvas->size(), QSize(700, 500), 10'000);
            size = canvas->size();
            panels.manager->showLiveCanvas(); // the toggle hides at once
            QVERIFY(!canvas->isVisible());
            // The end of a call fades a shown canvas out and leaves it opaque.
            panels.manager->showLiveCanvas();
            QTRY_VERIFY(canvas->isVisible());
            panels.manager->hideCanvasPanelAnimated();
            QTRY_VERIFY_WITH_TIMEOUT(!canvas->isVisible(), 10'000);
            QCOMPARE(canvas->opacity(), 1.0);
        }
        Panels later(defaults, *m_states);
        later.manager->showLiveCanvas();
        QVERIFY(QTest::qWaitForWindowExposed(later.manager->canvasPanel(), 10'000));
        QTRY_COMPARE_WITH_TIMEOUT(later.manager->canvasPanel()->size(), size, 10'000);
    }

private:
    std::unique_ptr<platform::x11::WindowStates> m_states;
};

int main(int argc, char **argv)
{
    // These tests need the X server, not the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestLiveCoachPanels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_livecoachpanels.moc"
