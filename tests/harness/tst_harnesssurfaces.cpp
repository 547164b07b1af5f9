// The signed-out fixture routes' windows in-process, offscreen: the
// onboarding step preview (its ending on the manual clock, the step's own
// texts) and the unreachable-surfaces board, whose controls start no call,
// send nothing and open no page.

#include "app/Features.h"
#include "brief/BriefServices.h"
#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "harness/preview/FixtureRouteHost.h"
#include "harness/preview/FixtureRoutes.h"
#include "harness/preview/OnboardingStepPreview.h"
#include "harness/preview/UnreachableSurfacesBoard.h"
#include "HarnessRequests.h"
#include "onboarding/OnboardingState.h"
#include "platform/audio/AudioServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace ph;
using namespace std::chrono_literals;

// Every feature's QML module, as the application has them.
[[maybe_unused]] static const auto kFeatures = &app::registerFeatures;

namespace {

// Stands in for the desktop's browser.
class Opener : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they were asked for; the board test expects this list to stay empty.
    QList<QUrl> opened;
public slots:
    // Has to be a slot or otherwise invokable, since QDesktopServices finds its handler method by
    // name through the meta-object.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// One devserver, session and permission service are built once and shared by the tests, while init
// and cleanup bracket each test and each data row. A QML warning or a request to the devserver
// therefore fails the very row that caused it, even when the row's own checks pass.
class HarnessSurfacesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::Keychain> m_keychain = std::make_unique<platform::MemoryKeychain>();
    // Declared, like the keychain, ahead of the session and permission service built with it:
    // members are destroyed in reverse order, so it outlives both.
    platform::UserDefaults m_settings {platform::UserDefaults::memoryStore()};
    std::unique_ptr<AuthManager> m_session;
    std::unique_ptr<capture::PermissionService> m_permissions;
    devserver::DevServer m_server;

    // Grabs the window, checks it and saves it in the screenshot folder. A failed check returns
    // from this helper only: the test is marked failed, but its caller carries on with the next
    // line.
    static void keepPicture(QQuickView &view, const QString &name)
    {
        const QImage picture = view.grabWindow();
        // An exact pixel size, so a window made with other dimensions, or grabbed at a device
        // pixel ratio other than 1, fails here.
        QCOMPARE(picture.size(), QSize(1200, 760));
        QVERIFY(test::hasContent(picture));
        QVERIFY(picture.save(QDir(test::screenshotDir()).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        // Checked first because a failure in initTestCase keeps the tests from running at all, and
        // the configuration below takes its address from this server.
        QVERIFY(m_server.listen());
        new devserver::Backend(m_server, this);
        // Anything sent would reach the devserver.
        AppConfig::setInfoDictionary({{"DEVELOPMENT_BACKEND_URL", m_server.baseUrl().toString().toStdString()}});
        // Built after the configuration is set, so a backend address read from here on is already
        // the local one.
        m_session = std::make_unique<AuthManager>(QStringLiteral("com.parleyhound.harness"), *m_keychain, m_settings);
        m_permissions
            = std::make_unique<capture::PermissionService>(platform::audio::AudioServer::shared(), m_settings);
    }

    void init()
    {
        // Clears what initTestCase or an earlier row left behind, so cleanup judges the current
        // row alone.
        test::QmlWarnings::seen().clear();
        m_server.clearRequests();
    }

    void cleanup()
    {
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the difference.
        QCOMPARE(test::QmlWarnings::seen(), QStringList());
        QCOMPARE(test::requestsSent(m_server), QStringList());
    }

    // The ground's share and the step's opacity as the route asks, and half
    // a second later: only the proof step plays its ending; "-ended" shows it
    // from the start on any step, and only the proof step's split moves.
    void stepPreviewEnding_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<double>("splitBefore");
        QTest::addColumn<double>("opacityBefore");
        QTest::addColumn<double>("splitAfter");
        QTest::addColumn<double>("opacityAfter");
        // The one row whose values change: the split goes from 0.56 to 0.2 and the opacity from 1
        // to 0 once 500 ms have passed.
        QTest::newRow("prove") << QStringLiteral("onboarding-prove-filled") << 0.56 << 1.0 << 0.2 << 0.0;
        // The same step asked for by number and already ended, so it starts at the 0.2 and 0 that
        // the row above finishes with.
        QTest::newRow("prove ended") << QStringLiteral("onboarding-7-ended") << 0.2 << 0.0 << 0.2 << 0.0;
        // The zeros only fill the columns: the test returns for this route before it fetches them.
        QTest::newRow("misspelt step") << QStringLiteral("onboarding-prov-ended") << 0.0 << 0.0 << 0.0 << 0.0;
        // Ended from the start, so the content is hidden, yet the split stays at this step's 0.58.
        QTest::newRow("confirm ended, filled")
            << QStringLiteral("onboarding-confirm-ended-filled") << 0.58 << 0.0 << 0.58 << 0.0;
        QTest::newRow("analysis") << QStringLiteral("onboarding-analysis") << 0.52 << 1.0 << 0.52 << 1.0;
    }

    void stepPreviewEnding()
    {
        QFETCH(QString, route);
        const std::optional<harness::OnboardingRoute> parsed = harness::FixtureRoutes::onboardingRoute(route);
        QVERIFY(parsed);
        // Two levels of optional: the route was recognised as an onboarding route, but its step
        // part matched no step.
        if (!parsed->step) {
            // A misspelt step names no step: not this window's route.
            QVERIFY(!harness::OnboardingStepPreview::show(route));
            return;
        }
        // Time moves only through advance, so however long the window takes to appear, none of it
        // counts towards the ending. Declared before the preview, which is given its address, and
        // so destroyed after it.
        ManualClock clock;
        harness::OnboardingStepPreview preview(*parsed, *m_session, *m_permissions, &clock);
        // Declared after the preview so that it is destroyed first; the QML scene holds a pointer
        // to the preview and must not outlive it.
        std::unique_ptr<QQuickView> view = harness::FixtureRouteHost::makeWindow(route);
        // Must come before setSource, which creates the root object: initial properties set later
        // would not reach it.
        view->setInitialProperties({{QStringLiteral("preview"), QVariant::fromValue(&preview)}});
        view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Harness/OnboardingStepPreviewView.qml")));
        QCOMPARE(view->status(), QQuickView::Ready);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *ground = test::findItem(view->rootObject(), QStringLiteral("onboardingGroundLayer"));
        QQuickItem *content = test::findItem(view->rootObject(), QStringLiteral("onboardingStepContent"));
        QVERIFY(ground && content);
        QFETCH(double, splitBefore);
        QFETCH(double, opacityBefore);
        QCOMPARE(ground->property("askWeight").toDouble(), splitBefore);
        QCOMPARE(content->opacity(), opacityBefore);
        // One millisecond short of the half second, where the values must still be the starting
        // ones; the next advance makes exactly 500 ms. For the proof step the split is 0.56 here
        // and 0.2 after that last millisecond.
        clock.advance(499ms);
        QCOMPARE(ground->property("askWeight").toDouble(), splitBefore);
        clock.advance(1ms);
        QFETCH(double, splitAfter);
        QFETCH(double, opacityAfter);
        // Read straight after the advance with no wait in between, so the end values have to be in
        // place at once rather than reached through an animation in real time.
        QCOMPARE(ground->property("askWeight").toDouble(), splitAfter);
        QCOMPARE(content->opacity(), opacityAfter);
        // Spaces in the row's tag become hyphens, so "prove ended" is saved as
        // route-preview-prove-ended.png and each row keeps its own picture.
        keepPicture(*view,
                    QStringLiteral("route-preview-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                        + QStringLiteral(".png"));
    }

    // The analysis step's headline and detail are the onboarding's own.
    void analysisTextsAreTheOnboardings()
    {
        const std::optional<harness::OnboardingRoute> parsed
            = harness::FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-2"));
        // An empty step compares unequal to any value, so this also fails if the number 2 stops
        // naming a step.
        QVERIFY(parsed && parsed->step == onboarding::OnboardingStep::Analysis);
        // No clock is passed, as nothing timed is checked here; the window is not shown either,
        // since the texts can be read once the scene has loaded.
        harness::OnboardingStepPreview preview(*parsed, *m_session, *m_permissions);
        std::unique_ptr<QQuickView> view = harness::FixtureRouteHost::makeWindow(QStringLiteral("onboarding-2"));
        view->setInitialProperties({{QStringLiteral("preview"), QVariant::fromValue(&preview)}});
        view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Harness/OnboardingStepPreviewView.qml")));
        QCOMPARE(view->status(), QQuickView::Ready);
        QQuickItem *screen = test::findItem(view->rootObject(), QStringLiteral("onboardingAnalyzingView"));
        QVERIFY(screen);
        QCOMPARE(screen->property("message").toString(), QStringLiteral("Analyzing your company\u2026"));
        QCOMPARE(screen->property("detail").toString(),
                 QStringLiteral("Researching your products, customers, and market position"));
    }

    // A filled route's state holds the fixture report; a fired one the cue.
    void filledAndFired()
    {
        const std::optional<harness::OnboardingRoute> parsed
            = harness::FixtureRoutes::onboardingRoute(QStringLiteral("onboarding-3-fired-filled"));
        QVERIFY(parsed && parsed->step == onboarding::OnboardingStep::ProductBuckets);
        harness::OnboardingStepPreview preview(*parsed, *m_session, *m_permissions);
        const onboarding::OnboardingState &state = *preview.state();
        QVERIFY(state.report());
        QCOMPARE(state.report()->status, QStringLiteral("completed"));
        // A report without buckets counts as an empty list, so it fails as 0 against 3 instead of
        // reading an empty optional.
        QCOMPARE(state.report()->productBuckets.value_or(QList<records::ProductBucket>()).size(), 3);
        QVERIFY(state.cueRevealed());
        // Neither suffix moves the route off the step its number names.
        QCOMPARE(state.step(), onboarding::OnboardingStep::ProductBuckets);
    }

    // The board's submit starts no call and its OAuth sheet, waiting for
    // Google Calendar, opens no page, whatever is pressed.
    void unreachableBoardActsOnNothing()
    {
        // A copy of the current services in which just two callbacks are replaced; the rest stay
        // as they were.
        brief::BriefServices services = brief::BriefServices::current();
        int callsStarted = 0;
        QList<QUrl> briefPages;
        services.startNewCall = [&callsStarted](const QString &, const QString &, const QString &, bool) {
            ++callsStarted;
        };
        services.openUrl = [&briefPages](const QUrl &url) {
            briefPages << url;
        };
        // Taken before the set below, because the copy above has already been altered and could
        // not restore the original callbacks.
        const brief::BriefServices before = brief::BriefServices::current();
        brief::BriefServices::set(services);
        Opener opener;
        // Catches pages opened through QDesktopServices directly, a path the services' openUrl
        // callback would not see.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &opener, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &opener, "open");

        // Declared before the view that is made from it, so the view is destroyed first.
        harness::UnreachableSurfacesBoard board;
        std::unique_ptr<QQuickView> view
            = harness::UnreachableSurfacesBoard::makeView(QStringLiteral("surfaces"), board);
        QCOMPARE(view->status(), QQuickView::Ready);
        QCOMPARE(view->title(), QStringLiteral("Signed-out surfaces"));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem *root = view->rootObject();

        QQuickItem *sheet = test::findVisibleItem(root, QStringLiteral("boardOAuth"));
        QVERIFY(sheet);
        // Kept for the whole test: the same object is told to try again below and must then still
        // be at its starting stage.
        QObject *flow = sheet->property("flow").value<QObject *>();
        QVERIFY(flow);
        QCOMPARE(flow->property("providerName").toString(), QStringLiteral("Google Calendar"));
        QCOMPARE(flow->property("stage").toString(), QStringLiteral("browser"));
        QVERIFY(flow->property("loading").toBool());
        QCOMPARE(flow->property("errorMessage").toString(), QString());
        QQuickItem *correction = test::findVisibleItem(root, QStringLiteral("boardCorrection"));
        QVERIFY(correction);
        QCOMPARE(correction->property("lineText").toString().size(), 114);
        keepPicture(*view, QStringLiteral("route-surfaces.png"));

        // The new call, typed and submitted.
        QQuickItem *modal = test::findVisibleItem(root, QStringLiteral("boardNewCall"));
        QVERIFY(modal);
        QObject *name = modal->property("nameField").value<QObject *>();
        QVERIFY(name);
        name->setProperty("text", QStringLiteral("Dana Whitfield"));
        QQuickItem *submit = test::findItem(modal, QStringLiteral("newCallSubmit"));
        // The submit is invoked directly below, which would work even with a disabled button, so
        // this check is what shows that a user could press it.
        QVERIFY(submit && submit->isEnabled());
        // What the dialog's primary button does.
        QVERIFY(QMetaObject::invokeMethod(modal, "submit"));
        // The sheet's way back to the browser, and its try again.
        QVERIFY(QMetaObject::invokeMethod(flow, "tryAgain"));
        // Runs the event loop for a moment so that work queued by the submit or the retry can
        // happen before the counts are read; without it a late call or page would go unnoticed.
        QTest::qWait(50);

        QCOMPARE(callsStarted, 0);
        QCOMPARE(briefPages, QList<QUrl>());
        QCOMPARE(opener.opened, QList<QUrl>());
        QCOMPARE(flow->property("stage").toString(), QStringLiteral("browser"));
        QVERIFY(sheet->isVisible());

        // The handler is a local object, so both schemes are released before it goes out of scope.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        // The replaced callbacks hold references to this function's locals and must not stay
        // installed after it returns.
        brief::BriefServices::set(before);
    }
};

// The classes with Q_OBJECT are declared in this source file rather than a header, so their moc
// output has to be included at its end.
PH_OWN_FOLDERS_TEST_MAIN(HarnessSurfacesTest)
#include "tst_harnesssurfaces.moc"
