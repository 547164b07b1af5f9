// The brief feature in the real main window on the test services' X server,
// signed in to the development backend with a linked calendar: the Ask tab
// shows the backend's meetings beside it, a prepared meeting's "View Prep"
// opens its brief, whose "Join Live Coach" the live coach refuses without the
// microphone, and Escape closes it; and the Calls tab's "New call" opens
// the dialog, which Escape closes; beside the generated calls `make run`
// serves, the brief still loads. Pictures go to build/screenshots/brief; a
// blank picture or a QML warning fails.

#include "accounts/Fixtures.h"
#include "brief/BriefFixture.h"
#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/WindowDriver.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "dashboard/DashboardTab.h"
#include "design/Theme.h"
#include "devserver/CallsRoutes.h"
#include "devserver/IntegrationRoutes.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/StoreFiles.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace ph;
using namespace ph::app;
using devserver::Reply;
using ph::test::AppFixture;
using ph::test::QmlWarnings;

namespace {

constexpr int kWaitMs = 15'000;

} // namespace

class TestBriefMainWindow
    : public QObject
    , test::WindowDriver
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<devserver::CallsRoutes> m_calls;

    void clickTab(dashboard::DashboardTab tab) { click(waitFor(QStringLiteral("tab:%1").arg(int(tab)))); }

    void snapshot(const QString &name) { savePicture(QStringLiteral("brief/main-window-") + name, 200); }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QVERIFY(design::registerBundledFonts() > 0);

        // A call recorded on this computer, so the Calls tab lists calls
        // (its empty state has no "New call").
        {
            recorder::OrvoHistoryStore history(recorder::storeDirectory(QStringLiteral("Meetings")));
            QVERIFY(history.save(test::accounts::meeting(QStringLiteral("acme.com"), QStringLiteral("Acme"),
                                                         QDateTime::currentDateTimeUtc().addDays(-1),
                                                         QStringLiteral("Pricing"))));
        }
        m_fixture = std::make_unique<AppFixture>();
        // A linked calendar with two meetings later today: one prepared.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto at = [&](int minutes) {
            return now.addSecs(minutes * 60).toString(Qt::ISODate).toStdString();
        };
        devserver::IntegrationRoutes &routes = m_fixture->backend.integrations();
        routes.setConnected(QStringLiteral("google_calendar"), true);
        routes.setEvents(nlohmann::json::array({{{"event_id", "e1"},
                                                 {"title", "Northwind discovery"},
                                                 {"start_time", at(60)},
                                                 {"end_time", at(90)},
                                                 {"source", "google"},
                                                 {"meeting_link", "https://meet.google.com/abc-defg-hij"},
                                                 {"parley_hound_call",
                                                  {{"call_id", 101},
                                                   {"call_preparation_status", "s3_preparation_complete"},
                                                   {"please_wait_lock", false}}}},
                                                {{"event_id", "e2"},
                                                 {"title", "Acme pricing"},
                                                 {"start_time", at(120)},
                                                 {"end_time", at(150)},
                                                 {"source", "google"}}}));
        QVERIFY(m_fixture->signInCompleted());

        m_app = test::launchMainWindow(m_fixture->auth);
        QVERIFY(m_app);
        m_window = m_app->mainWindow();
        m_waitMs = kWaitMs;
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_fixture.reset();
    }

    void init() { QmlWarnings::seen().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    void askShowsTheMeetingsAndOpensABrief()
    {
        clickTab(dashboard::DashboardTab::Ask);
        QVERIFY(waitFor(QStringLiteral("card:e1")));
        QVERIFY(item(QStringLiteral("card:e2")));
        QVERIFY(!item(QStringLiteral("placeholder:UpcomingActivitiesPanel")));
        snapshot(QStringLiteral("ask"));

        m_fixture->server.enqueue("GET", QStringLiteral("/api/calls/101/brief/"), Reply::json(200, test::fullBrief()));
        click(waitFor(QStringLiteral("viewPrep")));
        QVERIFY(waitFor(QStringLiteral("sourcesSection")));
        QVERIFY(item(QStringLiteral("joinLiveCoach"))->property("enabled").toBool());
        snapshot(QStringLiteral("brief"));

        // The microphone is not allowed here: the live coach refuses the
        // start, the brief stays and says why.
        click(item(QStringLiteral("joinLiveCoach")));
        QVERIFY(waitFor(QStringLiteral("joinError")));
        QCOMPARE(item(QStringLiteral("joinError"))->property("text").toString(),
                 QStringLiteral("Allow the microphone to start a call."));
        QVERIFY(item(QStringLiteral("callBriefView")));
        snapshot(QStringLiteral("brief-refused"));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(waitGone(QStringLiteral("callBriefView")));
        QVERIFY(waitFor(QStringLiteral("card:e1")));
    }

    void callsOpensTheNewCallDialog()
    {
        clickTab(dashboard::DashboardTab::Calls);
        click(waitFor(QStringLiteral("callsNewCall")));
        QVERIFY(waitFor(QStringLiteral("newCallModal")));
        QVERIFY(!item(QStringLiteral("placeholder:NewCallModal")));
        snapshot(QStringLiteral("new-call"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(waitGone(QStringLiteral("newCallModal")));
    }

    // With the team's generated calls `make run` serves in front of the
    // backend's routes, a prepared meeting's brief still loads: "View Prep"
    // shows the brief, not "Couldn't load brief".
    void theBriefLoadsBesideTheGeneratedCalls()
    {
        // Its routes stay on the server for as long as the application runs.
        m_calls = std::make_unique<devserver::CallsRoutes>(m_fixture->server, 240);
        clickTab(dashboard::DashboardTab::Ask);
        click(waitFor(QStringLiteral("viewPrep")));
        QVERIFY(waitFor(QStringLiteral("sourcesSection")));
        QVERIFY(!item(QStringLiteral("briefError")));
        QVERIFY(!m_fixture->server.requestsTo(QStringLiteral("/api/calls/101/brief/")).isEmpty());
        snapshot(QStringLiteral("brief-generated-calls"));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(waitGone(QStringLiteral("callBriefView")));
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestBriefMainWindow)
#include "tst_briefmainwindow.moc"
