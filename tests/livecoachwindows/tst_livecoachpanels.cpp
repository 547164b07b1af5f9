// The widget and live-canvas panels on the test services' X server (Xvfb
// with openbox): the window manager's state flags, the focus left where it
// was, the remembered widget origin and the canvas toggle.

#include "livecoachwindows/WindowManager.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "platform/x11/WindowStates.h"
#include "support/QuickItems.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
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

// Where a window's frame lies, and in which area (for a failure's message).
QString frameIn(const QWindow &window, const QRect &area)
{
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("frame %1 in %2").arg(text(window.frameGeometry()), text(area));
}

} // namespace

class TestLiveCoachPanels : public QObject
{
    Q_OBJECT

private slots:
    // A list model asked for a row it does not hold fails the case.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QModelIndex\\("))); }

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

    // Openbox composites nothing: the widget's shape is its drawn surfaces,
    // rounded corners cut, so no clear part of the window shows black.
    void withoutACompositorTheShapeFollowsTheDrawnSurfaces()
    {
        QVERIFY(!m_states->isCompositing());
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        Panels panels(defaults, *m_states);
        panels.manager->showWidget();
        QQuickWindow *widget = panels.manager->widgetPanel();
        QVERIFY(QTest::qWaitForWindowExposed(widget, 10'000));
        QQuickItem *bar = test::findItem(widget->contentItem(), QStringLiteral("barCard"));
        QVERIFY(bar);
        const QRect card = bar->mapRectToScene(bar->boundingRect()).toAlignedRect();
        QTRY_VERIFY_WITH_TIMEOUT(widget->mask().contains(card.center()), 10'000);
        // The bar is a capsule: its corners are outside.
        QVERIFY(!widget->mask().contains(card.topLeft() + QPoint(2, 2)));
        QVERIFY(!widget->mask().contains(card.bottomRight() - QPoint(2, 2)));
        QVERIFY(widget->mask().contains(QPoint(card.center().x(), card.top() + 1)));
        // The hidden close button and the space beside the bar draw nothing.
        QQuickItem *close = test::findItem(widget->contentItem(), QStringLiteral("widgetCloseButton"));
        QVERIFY(close);
        QVERIFY(!widget->mask().contains(close->mapToScene(close->boundingRect().center()).toPoint()));
        QVERIFY(!widget->mask().contains(QPoint(card.right() + 3, card.center().y())));
    }

    // A saved origin on a screen keeps the whole widget on it; the canvas
    // opens beside the widget, also when its remembered frame lies on it.
    void widgetStaysOnScreenAndTheCanvasBesideIt()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = WindowManager::kWidgetSize;
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        const struct
        {
            QPoint saved;
            QPoint expected;
        } cases[] = {
            {area.bottomRight() - QPoint(10, 10),
             area.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height())},
            {area.topLeft() - QPoint(30, 30), area.topLeft()},
        };
        for (const auto &c : cases) {
            defaults.set(QString::fromLatin1(WindowManager::kWidgetOriginKey),
                         WindowManager::formatOrigin(QPointF(c.saved)));
            Panels panels(defaults, *m_states);
            panels.manager->showWidget();
            QQuickWindow *widget = panels.manager->widgetPanel();
            QVERIFY(QTest::qWaitForWindowExposed(widget, 10'000));
            QTRY_COMPARE_WITH_TIMEOUT(widget->position(), c.expected, 10'000);
        }

        // The canvas's remembered frame covers the widget at the top centre.
        defaults.set(QString::fromLatin1(WindowManager::kWidgetOriginKey), WindowManager::formatOrigin(topCentre()));
        const QRect onTheWidget(QRect(topCentre(), size).center() - QPoint(300, 200), QSize(600, 500));
        defaults.set(QString::fromLatin1(WindowManager::kCanvasGeometryKey),
                     QStringLiteral("%1 %2 %3 %4")
                         .arg(onTheWidget.x())
                         .arg(onTheWidget.y())
                         .arg(onTheWidget.width())
                         .arg(onTheWidget.height()));
        Panels panels(defaults, *m_states);
        panels.manager->showWidget();
        QQuickWindow *widget = panels.manager->widgetPanel();
        QVERIFY(QTest::qWaitForWindowExposed(widget, 10'000));
        QTRY_COMPARE_WITH_TIMEOUT(widget->position(), topCentre(), 10'000);
        panels.manager->showLiveCanvas();
        QQuickWindow *canvas = panels.manager->canvasPanel();
        QVERIFY(QTest::qWaitForWindowExposed(canvas, 10'000));
        QTRY_VERIFY_WITH_TIMEOUT(canvas->frameMargins().top() > 0, 10'000); // framed by openbox
        QTRY_VERIFY2_WITH_TIMEOUT(!canvas->frameGeometry().intersects(widget->geometry()),
                                  qPrintable(frameIn(*canvas, widget->geometry())), 10'000);
        QVERIFY(area.contains(canvas->geometry()));
        QCOMPARE(canvas->size(), QSize(600, 500));
    }

    // A canvas remembered against the bottom of the screen: once the window
    // manager has framed it, its title bar does not push it past the edge.
    void canvasFrameStaysInsideTheArea()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        const QRect low(area.left() + 40, area.bottom() + 1 - 500, 600, 500);
        defaults.set(QString::fromLatin1(WindowManager::kCanvasGeometryKey),
                     QStringLiteral("%1 %2 %3 %4").arg(low.x()).arg(low.y()).arg(low.width()).arg(low.height()));
        Panels panels(defaults, *m_states);
        panels.manager->showLiveCanvas();
        QQuickWindow *canvas = panels.manager->canvasPanel();
        QVERIFY(QTest::qWaitForWindowExposed(canvas, 10'000));
        QTRY_VERIFY_WITH_TIMEOUT(canvas->frameMargins().top() > 0, 10'000); // framed by openbox
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(canvas->frameGeometry()), qPrintable(frameIn(*canvas, area)), 10'000);
        QCOMPARE(canvas->size(), low.size());
    }

    // Toggled with no remembered frame, beside the widget at the top centre
    // and again after a hide: every time, once the window manager has
    // framed it, the whole frame lies within the screen's available area.
    void canvasBesideTheWidgetLiesWithinTheArea()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        platform::UserDefaults defaults(platform::UserDefaults::memoryStore());
        defaults.set(QString::fromLatin1(WindowManager::kWidgetOriginKey), WindowManager::formatOrigin(topCentre()));
        Panels panels(defaults, *m_states);
        panels.manager->showWidget();
        QVERIFY(QTest::qWaitForWindowExposed(panels.manager->widgetPanel(), 10'000));
        for (int shown = 0; shown < 2; ++shown) {
            panels.manager->showLiveCanvas();
            QQuickWindow *canvas = panels.manager->canvasPanel();
            QVERIFY(QTest::qWaitForWindowExposed(canvas, 10'000));
            QTRY_VERIFY_WITH_TIMEOUT(canvas->frameMargins().top() > 0, 10'000);
            QTRY_VERIFY2_WITH_TIMEOUT(area.contains(canvas->frameGeometry()), qPrintable(frameIn(*canvas, area)),
                                      10'000);
            panels.manager->showLiveCanvas(); // hidden
            QTRY_VERIFY(!canvas->isVisible());
        }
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
            // Resized once the window manager has taken it back and given it
            // the focus, as a user's drag of its edge would be. What is
            // remembered is what the X server made of it; on a busy machine
            // the window manager now and then settles the window at its old
            // size after the request, and it is asked again, as a user would
            // drag again.
            QTRY_VERIFY_WITH_TIMEOUT(m_states->activeWindow() == quint32(canvas->winId()), 10'000);
            const QString key = QString::fromLatin1(WindowManager::kCanvasGeometryKey);
            const auto resized = [&] {
                if (canvas->size() != QSize(700, 500))
                    canvas->resize(700, 500);
                return defaults.string(key).endsWith(QStringLiteral(" 700 500"));
            };
            QTRY_VERIFY2_WITH_TIMEOUT(resized(), qPrintable(defaults.string(key)), 10'000);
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
