// A live call in the real application on the test services' X server and
// PulseAudio, against the development backend with its live-coach service,
// every address taken from the configuration as `make run` sets it: the
// widget's Listen starts the call, and its close button (shown while the
// pointer is over the widget) ends it like a finished call: the widget goes,
// then comes back with the call's summary card rather than everything
// vanishing, and the card's Open shows that call in the main window's calls
// list. Its picture goes to build/screenshots/app; a blank picture or a QML
// warning fails.

#include "listen/ListenFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "capture/PermissionService.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "listen/ListenOrchestrator.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/UserDefaults.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderDesktop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace ph;
using ph::test::QmlWarnings;

namespace {

constexpr int kWaitMs = 30'000;

} // namespace

class TestCallCloseWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

    static QQuickItem *shown(QQuickWindow *window, const QString &name)
    {
        return window && window->isVisible() ? test::findVisibleItem(window->contentItem(), name) : nullptr;
    }

    static QPoint centreOf(QQuickItem *item) { return item->mapToScene(item->boundingRect().center()).toPoint(); }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        // Both sides allowed, as the onboarding's permissions step leaves them.
        platform::UserDefaults &standard = platform::UserDefaults::standard();
        standard.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        standard.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
    }

    void closingACallShowsItsSummary()
    {
        // The development backend as `make run` starts it, the demo account
        // onboarded here and there.
        test::ListenFixture backend(false, false, nullptr, true);
        backend.backend.onboarding().setStatus(QString::fromLatin1(devserver::Backend::kDemoEmail),
                                               QStringLiteral("completed"));
        backend.defaults.set(QStringLiteral("ph_onboarding_complete"), true);
        backend.signIn();
        QVERIFY(backend.auth.isAuthenticated());
        std::unique_ptr<app::Application> app = test::launchMainWindow(backend.auth);
        QVERIFY(app);
        // The window manager comes once monitoring starts.
        livecoachwindows::WindowManager *manager = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((manager = livecoachwindows::sharedWindowManager()), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(manager->isWidgetVisible(), kWaitMs);
        QQuickWindow *widget = manager->widgetPanel();
        QVERIFY(QTest::qWaitForWindowExposed(widget, kWaitMs));

        // Listen starts the call.
        QQuickItem *listen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((listen = shown(widget, QStringLiteral("listenButton"))), kWaitMs);
        QVERIFY(QQuickTest::qWaitForPolish(widget, kWaitMs));
        QTest::mouseClick(widget, Qt::LeftButton, {}, centreOf(listen));
        QTRY_VERIFY_WITH_TIMEOUT(manager->listenOrchestrator() && manager->listenOrchestrator()->isListening(),
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(manager->listenOrchestrator()->callSession(), kWaitMs);
        bool numeric = false;
        const qint64 callId = manager->listenOrchestrator()->callSession()->callId.toLongLong(&numeric);
        QVERIFY(numeric);

        // The close button that hovering shows ends it and hides the widget.
        QQuickItem *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bar = shown(widget, QStringLiteral("barCard"))), kWaitMs);
        QTest::mouseMove(widget, centreOf(bar));
        QQuickItem *close = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((close = shown(widget, QStringLiteral("widgetCloseButton"))), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(close->opacity(), 1.0, kWaitMs); // hovering faded it in
        QTest::mouseClick(widget, Qt::LeftButton, {}, centreOf(close));
        QTRY_VERIFY_WITH_TIMEOUT(!manager->listenOrchestrator() || !manager->listenOrchestrator()->isListening(),
                                 kWaitMs);

        // The widget comes back with the call's summary card.
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = shown(manager->widgetPanel(), QStringLiteral("summaryCard"))), kWaitMs);
        QCOMPARE(recorderui::RecorderDesktop::shared()->widget()->modeKind(),
                 recorderui::OrvoWidgetController::SummaryReady);
        QVERIFY(!recorderui::RecorderDesktop::shared()->widget()->cardHeadline().isEmpty());
        QTest::qWait(400);
        const QImage picture = manager->widgetPanel()->grabWindow();
        QVERIFY2(test::hasContent(picture), "the summary card is blank");
        QDir().mkpath(test::screenshotDir() + QStringLiteral("/app"));
        QVERIFY(picture.save(test::screenshotDir() + QStringLiteral("/app/call-closed-summary.png")));

        // Its Open shows the call that ended, not whichever call the list
        // holds first.
        QQuickItem *open = shown(manager->widgetPanel(), QStringLiteral("openButton"));
        QVERIFY(open);
        QTest::mouseClick(manager->widgetPanel(), Qt::LeftButton, {}, centreOf(open));
        dashboard::DashboardState *dash = app->router()->shell()->dashState();
        QTRY_VERIFY_WITH_TIMEOUT(dash->tab() == dashboard::DashboardTab::Calls, kWaitMs);
        QCOMPARE(dash->selectedCallId(), std::optional(callId));
        QQuickItem *calls = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (calls = test::findVisibleItem(app->mainWindow()->contentItem(), QStringLiteral("callsView"))), kWaitMs);
        QObject *state = calls->property("viewState").value<QObject *>();
        QVERIFY(state);
        QCOMPARE(state->property("selectedRowId").toString(), QStringLiteral("backend-") + QString::number(callId));
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestCallCloseWindow)
#include "tst_callclosewindow.moc"
