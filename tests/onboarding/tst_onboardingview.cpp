// The onboarding route's screen offscreen, 1200 and 880 wide, against the
// development backend: pictures of the container (waiting, each step's frame,
// the narrow layout with the dock's strip, the ending) and of every state of
// the company profile's first steps into build/screenshots/onboarding, each
// failing on a blank picture or any QML warning; and the frame's geometry.

#include "../dashboard/AppFixture.h"
#include "support/QuickItems.h"
#include "support/WindowPictures.h"

#include "capture/PermissionService.h"
#include "design/Theme.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingProductBucketsModel.h"
#include "onboarding/OnboardingURLModel.h"
#include "onboarding/OnboardingWhoYouSellToModel.h"
#include "platform/audio/FakeAudioServer.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using ph::test::AppFixture;
using ph::test::QmlWarnings;
using Step = OnboardingStep;

namespace {

// The same path serves reads and starts, so replies are scripted by method: GET answers with the
// report, POST answers the start of an analysis.
constexpr const char *kReportPath = "/api/onboarding/reports/";
const QString kEmail = QStringLiteral("fresh@parleyhound.dev");

// Takes the report by value, so the caller's copy keeps its own status. Overwriting the status
// lets a full report be shown without the flow treating the analysis as finished.
Json inProgress(Json report)
{
    report["status"] = "in_progress";
    return report;
}

} // namespace

class TestOnboardingView : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // Declared in order of dependence: the permission service is built on the audio server and the
    // fixture's defaults, and the view's flow uses the service. Implicit destruction runs in
    // reverse, the same order cleanup() follows.
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<platform::audio::FakeAudioServer> m_audio;
    std::unique_ptr<capture::PermissionService> m_permissions;
    std::unique_ptr<QQuickView> m_view;
    // Set by open() and put into the picture's file name, so the 1200 and 880 rows don't overwrite
    // each other's pictures.
    int m_width = 1200;

    QQuickItem *item(const QString &name) const { return ph::test::findItem(m_view->rootObject(), name); }
    OnboardingFlow *flow() const { return m_view->rootObject()->property("flow").value<OnboardingFlow *>(); }
    OnboardingState &state() const { return *flow()->state(); }

    // Null when the screen isn't loaded or its model is of another type, so callers check the
    // result before using it.
    template<typename Model> Model *screenModel(const char *screen) const
    {
        QQuickItem *view = item(QString::fromLatin1(screen));
        return view ? qobject_cast<Model *>(view->property("model").value<QObject *>()) : nullptr;
    }

    // Changes what the server answers, then has the state read it and waits for the callback. The
    // standing route is replaced rather than one reply queued, so later polls get the same report
    // as this read.
    void useReport(const Json &report)
    {
        m_fixture->server.route("GET", QString::fromLatin1(kReportPath),
                                devserver::Reply::json(200, QByteArray::fromStdString(report.dump())));
        bool done = false;
        state().refreshReport([&] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
    }

    // Sets the step on the state directly, past the models and their saves, then waits until the
    // screen can be found, because it may load after the step changes.
    void goTo(Step step, const char *screen)
    {
        state().setStep(step);
        QTRY_VERIFY_WITH_TIMEOUT(item(QString::fromLatin1(screen)), 5000);
    }

    void snapshot(const QString &name)
    {
        QTest::qWait(600); // the step's slide and the bars' animations
        const QImage image = m_view->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(ph::test::hasContent(image), qPrintable(name + QStringLiteral(" is blank")));
        const QString dir = ph::test::screenshotDir() + QStringLiteral("/onboarding");
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + u'-' + QString::number(m_width) + QStringLiteral(".png")));
        // Warnings gather from init() on, so the first picture taken after a warning fails and its
        // name narrows down the state that raised it.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Returns a bool instead of verifying inside, so that the caller's QVERIFY ends the test when
    // the sign-in, the QML load or the window fails.
    bool open(int width)
    {
        m_width = width;
        m_fixture = std::make_unique<AppFixture>();
        m_fixture->backend.addAccount(kEmail, QStringLiteral("pw"), QStringLiteral("Fran"), true);
        if (!m_fixture->signIn(kEmail))
            return false;
        m_audio = std::make_unique<platform::audio::FakeAudioServer>();
        m_permissions = std::make_unique<capture::PermissionService>(*m_audio, m_fixture->defaults);
        // The flow comes from the loaded view and isn't built here, so its services are set on the
        // class before setSource(). They are passed as plain pointers; the members keep ownership
        // and have to outlive the view.
        OnboardingFlow::setEnvironment(&m_fixture->auth, m_permissions.get(), &m_fixture->defaults);
        // The resume waits a moment, so the waiting screen can be seen.
        devserver::Reply slow = devserver::Reply::json(200, R"({"status":"not_started"})");
        // Longer than the 600 ms snapshot() waits before it grabs, so the waiting picture is taken
        // while the resume is still open.
        slow.delay = std::chrono::milliseconds(1500);
        m_fixture->server.enqueue("GET", QStringLiteral("/api/onboarding/status/"), slow);
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root item takes the window's size, so the width passed in decides between the wide
        // and the narrow layout.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(width, 800);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/OnboardingView.qml")));
        if (!m_view->rootObject())
            return false;
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get());
    }

private slots:
    void initTestCase() { QVERIFY(design::registerBundledFonts() > 0); }

    void init() { QmlWarnings::seen().clear(); }

    void cleanup()
    {
        // The view goes first because its flow was given pointers to the objects below it. The
        // warnings are checked last, so those raised while the view is torn down count too.
        m_view.reset();
        m_permissions.reset();
        m_audio.reset();
        m_fixture.reset();
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    void everyState_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1200") << 1200;
        QTest::newRow("880") << 880;
    }

    void everyState()
    {
        QFETCH(int, width);
        QVERIFY(open(width));
        // The two rows lie on either side of this width: 1200 gives the split layout, 880 the
        // single column with the dock's strip.
        const bool wide = width >= 900;
        QVERIFY(flow()->isResuming());
        QVERIFY(item(QStringLiteral("onboardingWaiting"))->isVisible());
        snapshot(QStringLiteral("waiting"));
        QTRY_VERIFY_WITH_TIMEOUT(!flow()->isResuming(), 10000);

        // The website step and its frame.
        QVERIFY(item(QStringLiteral("onboardingURLView")));
        QCOMPARE(item(QStringLiteral("onboardingDockStrip"))->isVisible(), !wide);
        QQuickItem *column = item(QStringLiteral("onboardingSplitColumn"));
        // At 1200 the column is 624 wide and the pane checked next is 576, which together fill the
        // window. At 880 the column takes the full 880, while the pane still measures 48 percent,
        // 422.4.
        QVERIFY(qAbs(column->width() - (wide ? width * 0.52 : double(width))) < 0.01);
        QQuickItem *pane = item(QStringLiteral("onboardingGroundPane"));
        QVERIFY(qAbs(pane->width() - width * 0.48) < 0.01);
        QQuickItem *fill = item(QStringLiteral("onboardingProgressFill"));
        QVERIFY(qAbs(fill->width() - fill->parentItem()->width() * 0.08) < 0.01);
        snapshot(QStringLiteral("website"));

        auto *url = screenModel<OnboardingURLModel>("onboardingURLView");
        QVERIFY(url);
        url->setUrl(QStringLiteral("10.0.0.1"));
        url->submit();
        // Checked without waiting, so the refusal has to be shown within submit() itself and can't
        // depend on a reply.
        QVERIFY(item(QStringLiteral("urlError"))->isVisible());
        snapshot(QStringLiteral("website-refused"));

        // Both replies have to be used up by the one submit below. A 401 left in the queue would
        // be answered to the later start, ahead of the slow reply queued for it.
        for (int i = 0; i < 2; ++i)
            m_fixture->server.enqueue("POST", QString::fromLatin1(kReportPath),
                                      devserver::Reply::json(401, R"({"detail":"Unauthorized"})"));
        url->setUrl(QStringLiteral("acme-analytics.example"));
        url->submit();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("backToLoginButton"))->isVisible(), 10000);
        snapshot(QStringLiteral("website-back-to-login"));

        // Starting: the report stays in progress from here on, so the poll
        // the start begins never moves the step.
        m_fixture->server.route("GET", QString::fromLatin1(kReportPath),
                                devserver::Reply::json(200, R"({"status":"in_progress"})"));
        devserver::Reply slowStart = devserver::Reply::json(201, R"({"status":"queued"})");
        // Leaves room for the 600 ms settling time, so the picture shows the start still under
        // way. The flow moves to the permissions once the reply arrives.
        slowStart.delay = std::chrono::milliseconds(2000);
        m_fixture->server.enqueue("POST", QString::fromLatin1(kReportPath), slowStart);
        url->submit();
        QVERIFY(url->isStarting());
        snapshot(QStringLiteral("website-starting"));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("onboardingPermissionsView")), 10000);
        snapshot(QStringLiteral("frame-permissions"));
        goTo(Step::Enrollment, "onboardingEnrollmentView");
        snapshot(QStringLiteral("frame-enrollment"));

        // The analysis as the report fills in.
        goTo(Step::Analysis, "onboardingAnalyzingView");
        snapshot(QStringLiteral("analysis-empty"));
        Json partial {{"status", "in_progress"}, {"company_overview", "Acme Analytics turns calls into forecasts."}};
        useReport(partial);
        snapshot(QStringLiteral("analysis-reading"));
        // The full sample with its status forced back to in progress: the lines fill in while the
        // step stays on the analysis.
        useReport(inProgress(devserver::OnboardingRoutes::sampleReport()));
        snapshot(QStringLiteral("analysis-trusted-part"));

        // The product buckets (the backend's own report takes the updates;
        // the start above was answered by a scripted reply).
        m_fixture->backend.onboarding().setStatus(kEmail, QStringLiteral("step_two"));
        useReport(devserver::OnboardingRoutes::sampleReport());
        goTo(Step::ProductBuckets, "onboardingProductBucketsView");
        auto *buckets = screenModel<OnboardingProductBucketsModel>("onboardingProductBucketsView");
        QVERIFY(buckets);
        QTRY_COMPARE(buckets->buckets()->rowCount(), 2);
        snapshot(QStringLiteral("buckets-offered"));
        buckets->toggle(0);
        buckets->toggle(1);
        snapshot(QStringLiteral("buckets-chosen"));
        buckets->toggleForm();
        buckets->setCustomName(QStringLiteral("Dashboards"));
        buckets->setCustomDesc(QStringLiteral("Live views of the pipeline"));
        snapshot(QStringLiteral("buckets-form"));
        // Fails a single update, so the save further down can go through. The form has to stay
        // open after the failure.
        m_fixture->backend.onboarding().failUpdates(1, 503);
        buckets->add();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("bucketsError"))->isVisible(), 10000);
        QVERIFY(buckets->showCustomField());
        snapshot(QStringLiteral("buckets-add-failed"));
        // Holds updates until open() is called, so the saving state lasts as long as the picture
        // needs instead of depending on a fixed delay.
        const auto bucketsSaved = m_fixture->backend.onboarding().holdUpdates();
        buckets->continueOn();
        QVERIFY(buckets->isSaving());
        snapshot(QStringLiteral("buckets-saving"));
        bucketsSaved->open();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("onboardingWhoYouSellToView")), 10000);

        // Nothing found on the site.
        Json none = devserver::OnboardingRoutes::sampleReport();
        // Removes the key altogether instead of leaving an empty list, then goes back to a step
        // already passed.
        none.erase("product_buckets");
        useReport(none);
        goTo(Step::ProductBuckets, "onboardingProductBucketsView");
        QTRY_VERIFY(item(QStringLiteral("bucketsEmptyNotice"))->isVisible());
        QVERIFY(item(QStringLiteral("bucketsSkip"))->isVisible());
        snapshot(QStringLiteral("buckets-none-found"));
        // Looked up again because the step was left and entered anew; the earlier pointer came
        // from the screen shown before.
        screenModel<OnboardingProductBucketsModel>("onboardingProductBucketsView")->toggleForm();
        snapshot(QStringLiteral("buckets-none-found-form"));

        // The company sizes.
        goTo(Step::WhoYouSellTo, "onboardingWhoYouSellToView");
        auto *sizes = screenModel<OnboardingWhoYouSellToModel>("onboardingWhoYouSellToView");
        QVERIFY(sizes);
        snapshot(QStringLiteral("sizes-none"));
        sizes->toggle(QStringLiteral("Medium"));
        sizes->toggle(QStringLiteral("Small"));
        snapshot(QStringLiteral("sizes-chosen"));
        // Same order as for the buckets: one failed save that shows the error, then a held save
        // that is released and moves on to the calendar step.
        m_fixture->backend.onboarding().failUpdates(1, 503);
        sizes->continueOn();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("sizesError"))->isVisible(), 10000);
        snapshot(QStringLiteral("sizes-failed"));
        const auto sizesSaved = m_fixture->backend.onboarding().holdUpdates();
        sizes->continueOn();
        QVERIFY(sizes->isSaving());
        snapshot(QStringLiteral("sizes-saving"));
        sizesSaved->open();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("onboardingConnectView")), 10000);

        // The later steps' frames, and the ending of the proof step.
        snapshot(QStringLiteral("frame-connect"));
        goTo(Step::Confirm, "onboardingConfirmView");
        // The pane belongs to the frame, so the pointer taken on the website step is still used
        // here. Its width is animated, hence the retry and the wider tolerance: 504 at 1200, 369.6
        // at 880.
        QTRY_VERIFY(qAbs(pane->width() - width * 0.42) < 0.5);
        snapshot(QStringLiteral("frame-confirm"));
        goTo(Step::Prove, "onboardingProveView");
        QTRY_VERIFY_WITH_TIMEOUT(flow()->endingPlayed(), 5000);
        QTRY_COMPARE(item(QStringLiteral("onboardingStepHeader"))->opacity(), 0.0);
        // The ending widens the pane to 960 at 1200 and 704 at 880. It is waited for separately,
        // since endingPlayed() may be true before the animations settle.
        QTRY_VERIFY(qAbs(pane->width() - width * 0.8) < 0.5);
        snapshot(QStringLiteral("frame-prove-ending"));
    }
};

// The moc include after this is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(TestOnboardingView)
#include "tst_onboardingview.moc"
