// The sign-in sheet in the real main window on the test services' X server,
// drawn by OpenGL (the page behind blurred), and built a second time with
// PH_SOFTWARE_SCENE by the software renderer the application uses on a
// display without direct rendering (a plain dim): over the signed-out page
// it dims the page, no cut word of it shows beside the sheet and none of its
// icons turns into a dark blot. The pictures are read back from the X server,
// as a user sees them, and saved to build/screenshots/app.

#include "dashboard/AppFixture.h"
#include "SignInSheetPictures.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "shell/AppEvents.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#ifdef PH_SOFTWARE_SCENE
// The software renderer, as on a display without direct rendering.
[[maybe_unused]] static const bool phSceneGraph = qputenv("QT_QUICK_BACKEND", "software");
static constexpr auto kSceneApi = QSGRendererInterface::Software;
static constexpr const char *kPicturePrefix = "x11-software-";
#else
// The GPU scene graph, whatever the suite's default.
[[maybe_unused]] static const bool phSceneGraph = qunsetenv("QT_QUICK_BACKEND");
static constexpr auto kSceneApi = QSGRendererInterface::OpenGL;
static constexpr const char *kPicturePrefix = "x11-";
#endif

using namespace ph;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

class TestSignInSheetWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

    static QImage onScreen(QQuickWindow *window, const QString &name)
    {
        return test::pictureOnScreen(window, QStringLiteral("app"), QLatin1String(kPicturePrefix) + name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
    }

    void theSheetDimsThePageBehindIt()
    {
        AppFixture fixture;
        std::unique_ptr<app::Application> app = test::launchMainWindow(fixture.auth, app::Route::SignedOut);
        QVERIFY(app);
        QQuickWindow *window = app->mainWindow();
        QCOMPARE(window->rendererInterface()->graphicsApi(), kSceneApi);

        const QImage page = onScreen(window, QStringLiteral("signed-out"));
        QVERIFY2(test::hasContent(page), "the signed-out page is blank");
        shell::AppEvents::instance().post(shell::AppEvents::openSignIn);
        QQuickItem *login = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (login = test::findVisibleItem(window->contentItem(), QStringLiteral("loginView"))); },
            10'000));
        const QImage sheet = onScreen(window, QStringLiteral("sign-in-sheet"));
        QVERIFY2(test::hasContent(sheet), "the sign-in sheet is blank");
        const QString fault = test::signInSheetFault(page, sheet, login->mapRectToScene(login->boundingRect()));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestSignInSheetWindow)
#include "tst_signinsheetwindow.moc"
