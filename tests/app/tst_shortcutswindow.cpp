// The keys the tray menu shows, pressed in the application's real windows on
// the test services' X server: the main window, the live coach's widget and
// the live canvas each take Ctrl+Q and the window toggles, and Ctrl+Q quits.

#include "dashboard/AppFixture.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "app/TrayIcon.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"

#include <QAction>
#include <QMenu>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ph;
using namespace ph::app;
using ph::test::AppFixture;

class TestShortcutsWindow : public QObject
{
    Q_OBJECT

    static QKeySequence menuShortcut(Application &app, const char *action)
    {
        auto *found = app.trayIcon()->menu()->findChild<QAction *>(QString::fromLatin1(action));
        return found ? found->shortcut() : QKeySequence();
    }

    static void press(QWindow *window, const QKeySequence &sequence)
    {
        const QKeyCombination key = sequence[0];
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void menuKeysWorkInEveryWindow()
    {
        AppFixture fixture;
        QVERIFY(fixture.signIn());
        Application::Options options;
        options.systemTray = true;
        Application app(options, &fixture.auth);
        QVERIFY(app.launch() && app.start());
        const QKeySequence quitKey = menuShortcut(app, "quitAction");
        const QKeySequence widgetKey = menuShortcut(app, "toggleWidgetAction");
        QCOMPARE(quitKey, QKeySequence(QStringLiteral("Ctrl+Q")));
        // Counted here, not carried out: the windows stay for the next key.
        QSignalSpy quit(app.router(), &RootRouter::quitRequested);
        QVERIFY(QObject::disconnect(app.router(), &RootRouter::quitRequested, &app, nullptr));

        QQuickWindow *main = app.mainWindow();
        main->show();
        main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(main, 10000));
        press(main, quitKey);
        QCOMPARE(quit.size(), 1);

        press(main, widgetKey);
        livecoachwindows::WindowManager *manager = livecoachwindows::sharedWindowManager();
        QVERIFY(manager);
        QTRY_VERIFY(manager->isWidgetVisible());
        QQuickWindow *widget = manager->widgetPanel();
        QVERIFY(QTest::qWaitForWindowExposed(widget, 10000));
        press(widget, quitKey);
        QCOMPARE(quit.size(), 2);

        manager->showLiveCanvas();
        QQuickWindow *canvas = manager->canvasPanel();
        QVERIFY(QTest::qWaitForWindowExposed(canvas, 10000));
        press(canvas, quitKey);
        QCOMPARE(quit.size(), 3);
        // The widget's toggle from the canvas.
        press(canvas, widgetKey);
        QTRY_VERIFY(!manager->isWidgetVisible());
    }

    // The key ends the application as the menu's item does.
    void quitKeyEndsTheLoop()
    {
        AppFixture fixture;
        Application::Options options;
        options.systemTray = true;
        Application app(options, &fixture.auth);
        QVERIFY(app.start());
        QQuickWindow *main = app.mainWindow();
        main->show();
        main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(main, 10000));
        QTimer::singleShot(0, main, [main] { QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier); });
        QCOMPARE(qApp->exec(), 0);
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestShortcutsWindow)
#include "tst_shortcutswindow.moc"
