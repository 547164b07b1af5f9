// The settings page in the real main window on the test services' X server
// (a window manager, no compositor), drawn by the software renderer the
// application uses on a display without direct rendering: scrolling the page
// with the wheel leaves nothing of it over the title bar. After each notch a
// window passes over the main window, so the X server shows all the renderer
// drew (a stray drawing outside what it updates shows only then), and the
// title bar's pixels, read back from the X server as a user sees them, must
// be as they were. The pictures go to build/screenshots/settings.

#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QWindow>

#include <algorithm>

// The software renderer, as on a display without direct rendering.
[[maybe_unused]] static const bool phSoftwareScene = qputenv("QT_QUICK_BACKEND", "software");

using namespace ph;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

namespace {

// The title bar's height, in the window's points.
constexpr int kTitleBar = 44;

// How many pixels of the strip `height` points high at the window's top
// differ between the two pictures by more than a shade.
int changedAtTop(const QImage &before, const QImage &after, int height)
{
    const int rows = std::min({before.height(), after.height(), int(height * after.devicePixelRatio())});
    const int columns = std::min(before.width(), after.width());
    int changed = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))})
                > 24)
                ++changed;
        }
    }
    return changed;
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

    // Turns the X server's wheel over an item, a notch at a time with a pause
    // between (each drawn before the next), as a user's hand does.
    static void wheelDown(QQuickWindow *window, QQuickItem *over, int notches)
    {
        const QPoint at = window->mapToGlobal(over->mapToScene(over->boundingRect().center()).toPoint());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}),
                 0);
        for (int notch = 0; notch < notches; ++notch) {
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("5")}), 0);
            QTest::qWait(60);
        }
    }

    // Another window passes over the whole main window and goes: without a
    // compositor the X server asks the window to show its content again.
    static void exposeAgain(QQuickWindow *window)
    {
        QWindow cover;
        cover.setFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        cover.setGeometry(window->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QTest::qWait(100);
        cover.hide();
        QTest::qWait(100);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
    }

    void scrollingLeavesTheTitleBarAsItWas()
    {
        AppFixture fixture;
        QVERIFY(fixture.signInCompleted());
        std::unique_ptr<app::Application> app = test::launchMainWindow(fixture.auth);
        QVERIFY(app);
        QQuickWindow *window = app->mainWindow();
        QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        QVERIFY(QTest::qWaitFor([&] { return app->router()->shell() != nullptr; }, 10'000));
        app->router()->shell()->select(dashboard::DashboardTab::Settings);

        // The page with its account row (the avatar) and the seller profile
        // below, long enough to scroll.
        QQuickItem *scroller = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                scroller = test::findVisibleItem(window->contentItem(), QStringLiteral("settingsScroller"));
                return scroller && test::findVisibleItem(window->contentItem(), QStringLiteral("identityRow"))
                    && scroller->property("contentHeight").toReal() > scroller->height() + 300;
            },
            10'000));
        const QImage top
            = test::pictureOnScreen(window, QStringLiteral("settings"), QStringLiteral("x11-software-settings-top"));
        QVERIFY2(test::hasContent(top), "the settings page is blank");

        // A notch at a time: after each, the title bar is as it was.
        for (int notch = 1; notch <= 8; ++notch) {
            wheelDown(window, scroller, 1);
            exposeAgain(window);
            const QImage scrolled = test::pictureOnScreen(window, QStringLiteral("settings"),
                                                          QStringLiteral("x11-software-settings-notch-%1").arg(notch));
            const int changed = changedAtTop(top, scrolled, kTitleBar);
            QVERIFY2(changed == 0,
                     qPrintable(QStringLiteral("after %1 notch(es) of the wheel, %2 pixels of the "
                                               "title bar changed")
                                    .arg(notch)
                                    .arg(changed)));
        }
        QVERIFY(scroller->property("contentY").toReal() > 200);
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
