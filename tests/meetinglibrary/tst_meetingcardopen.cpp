// The recorder widget's summary card after a recording on this computer, in
// the real application on the test services' X server: its Open shows the
// stored meeting in the main window, the window brought up and the Calls tab
// on that meeting's detail, whatever the window showed before (Ask, where a
// signed-in start lands, with the Calls tab never opened; minimised; closed).

#include "dashboard/AppFixture.h"
#include "Fixtures.h"
#include "RecorderCard.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "calls/CallsViewState.h"
#include "dashboard/AppShell.h"
#include "dashboard/DashboardState.h"
#include "intelligence/SummaryCardContent.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "meetinglibrary/OrvoMeetingDetail.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/StoreFiles.h"
#include "recorderui/OrvoWidgetController.h"
#include "recorderui/RecorderDesktop.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ph;
using ph::test::QmlWarnings;

class TestMeetingCardOpen : public QObject
{
    Q_OBJECT

    std::optional<QmlWarnings> m_warnings;
    std::unique_ptr<test::AppFixture> m_fixture;
    std::unique_ptr<app::Application> m_app;

    QQuickItem *item(const QString &name) const
    {
        return test::findVisibleItem(m_app->mainWindow()->contentItem(), name);
    }
    dashboard::DashboardState *dashboard() const { return m_app->router()->shell()->dashState(); }

    // The main window is up and shows the stored meeting's detail.
    void showsTheMeeting()
    {
        QQuickWindow *window = m_app->mainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->visibility() != QWindow::Minimized, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), 10'000);
        QTRY_COMPARE(dashboard()->tab(), dashboard::DashboardTab::Calls);
        QCOMPARE(dashboard()->selectedCallId(), std::nullopt);
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = item(QStringLiteral("callsView"))), 10'000);
        auto *calls = list->property("viewState").value<calls::CallsViewState *>();
        QVERIFY(calls);
        QTRY_COMPARE(calls->selectedRowId(),
                     QStringLiteral("local-") + test::kMeetingId.toString(QUuid::WithoutBraces).toUpper());
        QQuickItem *detailView = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((detailView = item(QStringLiteral("meetingDetail"))), 10'000);
        auto *detail = detailView->property("detail").value<meetinglibrary::OrvoMeetingDetail *>();
        QVERIFY(detail);
        QTRY_COMPARE(detail->meetingIdText(), test::kMeetingId.toString(QUuid::WithoutBraces));
    }

private slots:
    void initTestCase()
    {
        m_warnings.emplace();
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        recorder::OrvoHistoryStore store(recorder::storeDirectory(QStringLiteral("Meetings")));
        recorder::OrvoMeeting meeting = test::sampleMeeting();
        meeting.audioFileName.reset();
        QVERIFY(store.save(meeting.normalized()));
        m_fixture = std::make_unique<test::AppFixture>();
        QVERIFY(m_fixture->signInCompleted());
        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->router()->shell(), 10'000);
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_fixture.reset();
    }

    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    // From Ask, where the start lands, the Calls tab never opened yet.
    void fromAsk()
    {
        QTRY_COMPARE(dashboard()->tab(), dashboard::DashboardTab::Ask);
        QVERIFY(!item(QStringLiteral("callsView")));
        test::openFromTheRecorderCard(test::kMeetingId);
        showsTheMeeting();
    }

    // From Ask chosen in the sidebar, the window minimised meanwhile.
    void fromAMinimisedWindow()
    {
        m_app->router()->shell()->select(dashboard::DashboardTab::Ask);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("callsView")), 10'000);
        m_app->mainWindow()->showMinimized();
        QTRY_COMPARE(m_app->mainWindow()->visibility(), QWindow::Minimized);
        test::openFromTheRecorderCard(test::kMeetingId);
        showsTheMeeting();
    }

    // From Ask, the window closed to the tray meanwhile.
    void fromAClosedWindow()
    {
        m_app->mainWindow()->showNormal();
        m_app->router()->shell()->select(dashboard::DashboardTab::Ask);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("callsView")), 10'000);
        m_app->mainWindow()->hide();
        QTRY_VERIFY(!m_app->mainWindow()->isVisible());
        test::openFromTheRecorderCard(test::kMeetingId);
        showsTheMeeting();
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestMeetingCardOpen)
#include "tst_meetingcardopen.moc"
