// The onboarding in the real main window on the test services' X server,
// against the development backend, clicked and typed through as a new seller
// does: the website, the permissions (both switches probe the test services'
// PulseAudio), the voice sample skipped, the analysis, the product buckets
// (two picked, one added), the company sizes, the calendar linked through the
// connector page (a URL handler stands in for the browser), the profile
// corrected, the proof, and "Take me in" on to the dashboard.
// Then the backend's harder cases (the permissions and voice steps passed
// through the state): an analysis that fails or never finishes, a site with
// no products found, and slow or failing updates.

#include "Browser.h"
#include "capture/PulseTestTools.h"
#include "dashboard/AppFixture.h"
#include "support/MainWindowLaunch.h"
#include "support/QuickItems.h"
#include "support/WindowDriver.h"
#include "support/WindowPictures.h"
#include "support/WindowTestMain.h"

#include "app/Application.h"
#include "app/RootRouter.h"
#include "capture/PermissionService.h"
#include "design/Theme.h"
#include "devserver/IntegrationRoutes.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/UserDefaults.h"

#include <QApplication>

#include <algorithm>
#include <QDesktopServices>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;
using namespace ph::app;
using ph::onboarding::OnboardingFlow;
using ph::onboarding::OnboardingState;
using ph::test::AppFixture;
using ph::test::QmlWarnings;
using Step = ph::onboarding::OnboardingStep;

Q_DECLARE_METATYPE(ph::onboarding::OnboardingStep)

namespace {

constexpr const char *kReportPath = "/api/onboarding/reports/";
const QString kEmail = QStringLiteral("fresh@parleyhound.dev");

} // namespace

class TestOnboardingWindow
    : public QObject
    , ph::test::WindowDriver
{
    Q_OBJECT

    QmlWarnings m_warnings;
    test::Browser m_browser;
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<Application> m_app;

    // A button by the name it gives assistive technology.
    QQuickItem *button(const QString &name, int timeout = 15000) const
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = itemWith(name, "accessibleName")) != nullptr; }, timeout);
        return found;
    }
    QString stepTitle() const
    {
        QQuickItem *heading = item(QStringLiteral("stepTitle"));
        return heading ? heading->property("text").toString() : QString();
    }
    OnboardingFlow *flow() const
    {
        QQuickItem *view = item(QStringLiteral("onboardingView"));
        return view ? view->property("flow").value<OnboardingFlow *>() : nullptr;
    }
    OnboardingState &state() const { return *flow()->state(); }
    devserver::OnboardingRoutes &backend() const { return m_fixture->backend.onboarding(); }

    void typeInto(const QString &field, const QString &text)
    {
        QQuickItem *entry = waitFor(field);
        click(entry);
        QTRY_VERIFY(entry->hasActiveFocus());
        keys(text);
    }

    // Scrolls the confirmation's cards until `target` shows.
    QQuickItem *reveal(QQuickItem *target)
    {
        QQuickItem *cards = item(QStringLiteral("confirmCards"));
        if (!cards || !target)
            return target;
        ph::test::scrollIntoView(cards, target);
        return target;
    }

    QStringList serverCompetitors() const
    {
        QStringList names;
        for (const Json &name : backend().report(kEmail).value("main_competitors", Json::array()))
            names.append(QString::fromStdString(name.get<std::string>()));
        return names;
    }

    void snapshot(const QString &name) { savePicture(QStringLiteral("onboarding/window-") + name, 500); }

    QList<Json> updates() const
    {
        QList<Json> bodies;
        for (const auto &request : m_fixture->server.requestsTo(QString::fromLatin1(kReportPath))) {
            if (request.method == "PATCH")
                bodies.append(Json::parse(request.body.toStdString(), nullptr, false));
        }
        return bodies;
    }

    // A new seller's account signed in, the window on the website step.
    void openOnWebsite()
    {
        m_fixture = std::make_unique<AppFixture>();
        m_fixture->backend.addAccount(kEmail, QStringLiteral("pw"), QStringLiteral("Fran"), true);
        QVERIFY(m_fixture->signIn(kEmail));
        m_app = test::launchMainWindow(m_fixture->auth, Route::Onboarding);
        QVERIFY(m_app);
        m_window = m_app->mainWindow();
        m_waitMs = 15000;
        QVERIFY(waitFor(QStringLiteral("onboardingURLView")));
        QTRY_VERIFY_WITH_TIMEOUT(!flow()->isResuming(), 10000);
    }

    // Types the website and starts the analysis; the permissions and voice
    // steps are passed through the state.
    // `beforeAnalysis` runs as the voice step is left.
    void startAnalysis(const QString &website, const std::function<void()> &beforeAnalysis = {})
    {
        typeInto(QStringLiteral("websiteField"), website);
        click(item(QStringLiteral("analyzeButton")));
        QVERIFY(waitFor(QStringLiteral("onboardingPermissionsView")));
        flow()->continueFromPermissions();
        QVERIFY(waitFor(QStringLiteral("onboardingEnrollmentView")));
        if (beforeAnalysis)
            beforeAnalysis();
        flow()->skipEnrollment();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(design::registerBundledFonts() > 0);
        QVERIFY2(test::pulseAvailable(), test::kServicesHint);
        QVERIFY(test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(
            test::runTool(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("ph_mic")}));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    void init()
    {
        QmlWarnings::seen().clear();
        // Each run starts as a first run: neither the microphone nor the
        // computer's sound allowed yet, and no voice sample read or skipped.
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        for (const char *key :
             {capture::PermissionService::kMicGrantedKey, capture::PermissionService::kAudioTapGrantedKey,
              OnboardingState::kEnrollmentDoneKey, OnboardingState::kEnrollmentAskedKey})
            defaults.remove(QString::fromLatin1(key));
    }

    void cleanup()
    {
        m_app.reset();
        m_fixture.reset();
        m_window = nullptr;
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    void firstRun()
    {
        openOnWebsite();
        snapshot(QStringLiteral("website"));
        // A refused address says why under the field and sends nothing.
        typeInto(QStringLiteral("websiteField"), QStringLiteral("localhost:8080"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitFor(QStringLiteral("urlError")));
        snapshot(QStringLiteral("website-refused"));
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const auto &request : m_fixture->server.requestsTo(QString::fromLatin1(kReportPath)))
            QCOMPARE(request.method, QByteArray("GET"));

        // The permissions: both switches probe the sound server, then Continue.
        typeInto(QStringLiteral("websiteField"), QStringLiteral("acme-analytics.example"));
        click(item(QStringLiteral("analyzeButton")));
        QVERIFY(waitFor(QStringLiteral("onboardingPermissionsView")));
        QVERIFY(waitFor(QStringLiteral("permissionsMain")));
        click(ph::test::findItem(waitFor(QStringLiteral("youRow")), QStringLiteral("switch")));
        click(ph::test::findItem(waitFor(QStringLiteral("themRow")), QStringLiteral("switch")));
        QQuickItem *continueButton = waitFor(QStringLiteral("permissionsContinueButton"));
        QVERIFY(continueButton);
        QTRY_VERIFY_WITH_TIMEOUT(continueButton->isEnabled(), 15000);
        snapshot(QStringLiteral("permissions"));
        click(continueButton);

        // The voice sample, skipped.
        QVERIFY(waitFor(QStringLiteral("onboardingEnrollmentView")));
        snapshot(QStringLiteral("enrollment"));
        click(button(QStringLiteral("Skip for now")));
        QVERIFY(waitFor(QStringLiteral("onboardingAnalyzingView")));
        snapshot(QStringLiteral("analysis"));
        QCOMPARE(QString::fromStdString(backend().report(kEmail).value("product_or_service_url", "")),
                 QStringLiteral("https://acme-analytics.example"));

        // The buckets: two picked, one added.
        QVERIFY(waitFor(QStringLiteral("onboardingProductBucketsView"), 30000));
        click(waitFor(QStringLiteral("bucket:Forecasting")));
        click(waitFor(QStringLiteral("bucket:Coaching")));
        click(item(QStringLiteral("bucketFormToggle")));
        typeInto(QStringLiteral("bucketNameField"), QStringLiteral(" Dashboards "));
        // Tab moves on to the description.
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_VERIFY(item(QStringLiteral("bucketDescriptionField"))->hasActiveFocus());
        keys(QStringLiteral("Boards"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(waitFor(QStringLiteral("bucket:Dashboards")));
        QTRY_VERIFY(!item(QStringLiteral("bucketForm")));
        QCOMPARE(updates().size(), 1);
        QVERIFY(updates().first().at("new_product_bucket").at(0).at("bucket_name") == "Dashboards");
        QVERIFY(updates().first().at("new_product_bucket").at(0).value("description", "") == "Boards");
        snapshot(QStringLiteral("buckets"));
        click(item(QStringLiteral("bucketsContinueButton")));

        // The sizes, then on to the calendar.
        QVERIFY(waitFor(QStringLiteral("onboardingWhoYouSellToView")));
        QCOMPARE(updates().size(), 2);
        const Json chosen = updates().at(1).at("selected_product_buckets");
        QCOMPARE(chosen.size(), size_t(2));
        QVERIFY(chosen.at(0).at("bucket_name") == "Forecasting");
        QVERIFY(chosen.at(1).at("bucket_name") == "Coaching");
        click(waitFor(QStringLiteral("size:Medium")));
        click(waitFor(QStringLiteral("size:Small")));
        snapshot(QStringLiteral("sizes"));
        click(item(QStringLiteral("sizesContinueButton")));
        QVERIFY(waitFor(QStringLiteral("onboardingConnectView")));
        QCOMPARE(updates().size(), 3);
        QVERIFY(updates().at(2).at("sell_to_company") == Json::array({"medium", "small"}));
        QCOMPARE(backend().status(kEmail), QStringLiteral("step_four"));
        snapshot(QStringLiteral("connect"));

        // The calendar, linked in the browser: the connector sheet waits,
        // closes itself once the backend has the link, and the step says so.
        click(button(QStringLiteral("Connect Google Calendar")));
        QTRY_COMPARE_WITH_TIMEOUT(m_browser.visited.size(), 1, 10000);
        QCOMPARE(m_browser.visited.first().path(), QStringLiteral("/connect/google_calendar"));
        QVERIFY(waitFor(QStringLiteral("connectorSheet")));
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture->backend.integrations().isConnected(QStringLiteral("google_calendar")),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(stepTitle(), QStringLiteral("You are connected"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("connectorSheet")), 10000);
        QVERIFY(item(QStringLiteral("connectedCard")));
        snapshot(QStringLiteral("connected"));
        click(button(QStringLiteral("Continue")));

        // The profile: the overview corrected, a rival added and one removed.
        QVERIFY(waitFor(QStringLiteral("onboardingConfirmView")));
        QTRY_COMPARE_WITH_TIMEOUT(stepTitle(), QStringLiteral("Does this sound like you?"), 10000);
        snapshot(QStringLiteral("confirm"));
        click(button(QStringLiteral("Edit")));
        QQuickItem *overview = waitFor(QStringLiteral("overviewField"));
        click(overview);
        QTRY_VERIFY(overview->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_End, Qt::ControlModifier);
        keys(QStringLiteral(" For revenue teams."));
        click(button(QStringLiteral("Save")));
        QTRY_VERIFY_WITH_TIMEOUT(
            QString::fromStdString(backend().report(kEmail).value("company_overview", std::string()))
                .endsWith(QStringLiteral("For revenue teams.")),
            10000);
        QQuickItem *rivalField = reveal(waitFor(QStringLiteral("competitorField")));
        click(rivalField);
        QTRY_VERIFY(rivalField->hasActiveFocus());
        keys(QStringLiteral("Clari"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCompetitors(),
            (QStringList {QStringLiteral("Gongly"), QStringLiteral("Chorusline"), QStringLiteral("Clari")}), 10000);
        click(reveal(button(QStringLiteral("Remove Gongly"))));
        QTRY_COMPARE_WITH_TIMEOUT(serverCompetitors(),
                                  (QStringList {QStringLiteral("Chorusline"), QStringLiteral("Clari")}), 10000);
        QTRY_VERIFY(!item(QStringLiteral("competitor:Gongly")));
        click(button(QStringLiteral("Looks right, finish setup")));

        // The proof, then in to the dashboard.
        QVERIFY(waitFor(QStringLiteral("onboardingProveView"), 20000));
        QTRY_COMPARE_WITH_TIMEOUT(stepTitle(), QStringLiteral("This is what you would have seen"), 10000);
        QCOMPARE(backend().status(kEmail), QStringLiteral("completed"));
        snapshot(QStringLiteral("prove"));
        // "Take me in" lies inside the window, clear of its bottom edge (the
        // button's own 8 and the column's 28 below it).
        QQuickItem *takeMeIn = waitFor(QStringLiteral("takeMeInButton"));
        const QRectF inWindow = takeMeIn->mapRectToScene(takeMeIn->boundingRect());
        QVERIFY2(inWindow.bottom() <= m_window->height() - 36,
                 qPrintable(QStringLiteral("bottom %1 of %2").arg(inWindow.bottom()).arg(m_window->height())));
        click(button(QStringLiteral("Take me in")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->route(), Route::Main, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->router()->shell() != nullptr, 15000);
        QVERIFY(waitFor(QStringLiteral("chatView")));
        QVERIFY(m_fixture->auth.isOnboardingComplete());
        snapshot(QStringLiteral("dashboard"));
    }

    // A seller who allowed the microphone and the computer's sound before
    // goes from the website straight on to the voice sample.
    void allowedBeforeGoesOnToTheVoiceSample()
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        openOnWebsite();
        typeInto(QStringLiteral("websiteField"), QStringLiteral("acme-analytics.example"));
        click(item(QStringLiteral("analyzeButton")));
        QVERIFY(waitFor(QStringLiteral("onboardingEnrollmentView")));
        QCOMPARE(state().step(), Step::Enrollment);
        QTRY_VERIFY(!item(QStringLiteral("onboardingPermissionsView")));
        click(button(QStringLiteral("Skip for now")));
        QVERIFY(waitFor(QStringLiteral("onboardingAnalyzingView")));
    }

    // The backend's analysis fails: back on the website step with the reason
    // and no way back to the log-in. One that never finishes keeps the
    // analysis screen on its first open line.
    void analysisEnds_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("failed") << true;
        QTest::newRow("never done") << false;
    }

    void analysisEnds()
    {
        QFETCH(bool, fails);
        openOnWebsite();
        backend().setReadsUntilComplete(4);
        startAnalysis(QStringLiteral("acme-analytics.example"), [&] {
            if (fails)
                backend().failAnalysis();
            else
                backend().stallAnalysis(true);
        });
        if (fails) {
            QTRY_COMPARE_WITH_TIMEOUT(state().errorText(), QStringLiteral("Analysis failed. Please try again."), 30000);
            QTRY_COMPARE(state().step(), Step::UrlEntry);
            QQuickItem *error = waitFor(QStringLiteral("urlStateError"));
            QVERIFY(error);
            QCOMPARE(error->property("text").toString(), QStringLiteral("Analysis failed. Please try again."));
            QVERIFY(!item(QStringLiteral("backToLoginButton")));
            snapshot(QStringLiteral("analysis-failed"));
            return;
        }
        QVERIFY(waitFor(QStringLiteral("onboardingAnalyzingView")));
        const qsizetype reads = m_fixture->server.requestsTo(QString::fromLatin1(kReportPath)).size();
        QTRY_VERIFY_WITH_TIMEOUT(m_fixture->server.requestsTo(QString::fromLatin1(kReportPath)).size() > reads, 15000);
        QCOMPARE(state().step(), Step::Analysis);
        QVERIFY(item(QStringLiteral("discovery:0")));
        snapshot(QStringLiteral("analysis-waiting"));
    }

    // No products found: the notice and the skip, which goes on to the sizes;
    // a slow save shows "Saving…" and takes one click only; a failed one says
    // why and keeps the step until it goes through.
    void noBucketsAndSlowOrFailingUpdates()
    {
        openOnWebsite();
        backend().setReadsUntilComplete(1);
        backend().setOffersBuckets(false);
        startAnalysis(QStringLiteral("acme-analytics.example"));
        QVERIFY(waitFor(QStringLiteral("onboardingProductBucketsView"), 30000));
        QVERIFY(waitFor(QStringLiteral("bucketsEmptyNotice")));
        snapshot(QStringLiteral("buckets-none"));
        click(item(QStringLiteral("bucketsSkipButton")));
        QVERIFY(waitFor(QStringLiteral("onboardingWhoYouSellToView")));
        QCOMPARE(backend().status(kEmail), QStringLiteral("step_three"));

        click(waitFor(QStringLiteral("size:Enterprise")));
        backend().failUpdates(1, 503);
        click(item(QStringLiteral("sizesContinueButton")));
        QVERIFY(waitFor(QStringLiteral("sizesError")));
        QCOMPARE(state().step(), Step::WhoYouSellTo);
        snapshot(QStringLiteral("sizes-failed"));

        const auto saved = backend().holdUpdates();
        QQuickItem *button = item(QStringLiteral("sizesContinueButton"));
        click(button);
        QTRY_VERIFY(state().isLoading());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
        saved->open();
        QVERIFY(waitFor(QStringLiteral("onboardingConnectView")));
        QCOMPARE(updates().size(), 2);
    }
};

PH_REAL_WINDOW_TEST_MAIN(TestOnboardingWindow)
#include "tst_onboardingwindow.moc"
