// Pictures of every state of the confirmation, calendar and proof steps and
// of the dock (beside the step at 1200 wide, the strip at 880), drawn
// offscreen over the development backend into build/screenshots/onboarding.
// A blank picture or any QML warning fails the test.

#include "ProfileReports.h"
#include "StepHost.h"

#include "../dashboard/AppFixture.h"
#include "support/WindowPictures.h"

#include "capture/PermissionService.h"
#include "design/Theme.h"
#include "devserver/IntegrationRoutes.h"
#include "integrations/CalendarViewModel.h"
#include "onboarding/ConfirmViewModel.h"
#include "onboarding/ConnectViewModel.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/audio/FakeAudioServer.h"

#include <QDesktopServices>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <QtQml/qqmlextensionplugin.h>

// Q_IMPORT_QML_PLUGIN refers to a statically linked QML plugin from the executable. Without that
// reference the linker may drop the plugin, and the import of its module fails when the step host
// is compiled.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_CanvasPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_OnboardingPlugin)

using namespace ph;
using namespace std::chrono_literals;
using ph::test::hasContent;
using ph::test::QmlWarnings;

// Takes the connector links instead of a browser.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    // Grows by one for each link opened and outlives the single test, since the object belongs to
    // the test class. A test that counts links has to clear it first.
    QList<QUrl> links;
public slots:
    void open(const QUrl &url) { links.append(url); }
};

// Draws the onboarding steps from a real flow and backend. QtTest runs init() and cleanup() around
// every data row, so each width starts with a new account state, flow and calendar. Only the link
// catcher and the global registrations made in initTestCase() last for the whole run.
class TestOnboardingPictures : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    std::unique_ptr<test::AppFixture> m_app;
    std::unique_ptr<platform::audio::FakeAudioServer> m_audio;
    std::unique_ptr<capture::PermissionService> m_permissions;
    std::unique_ptr<onboarding::OnboardingFlow> m_flow;
    std::unique_ptr<integrations::CalendarViewModel> m_calendar;
    // The second calendar callback reports this flag and the third sets it. init() puts it back to
    // false, so a row that configured the calendar leaves nothing behind for the next one.
    bool m_calendarConfigured = false;
    LinkCatcher m_links;
    const QString m_email = QString::fromLatin1(devserver::Backend::kDemoEmail);

    onboarding::OnboardingState &state() { return *m_flow->state(); }

    // Replaces the report the backend holds for the demo account, then has the state read it
    // again, so the scene changes the way it would after a real fetch. Returns false if the read
    // has not called back within ten seconds.
    bool withReport(const Json &report)
    {
        m_app->backend.onboarding().setReport(m_email, report);
        bool done = false;
        state().refreshReport([&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // Builds the step host for the current flow in a window of the given width and returns null if
    // it cannot be compiled, created or exposed; callers check for that before drawing. The view
    // has to go before m_flow does. It does, because tests hold it in a local variable and
    // cleanup() runs after they return.
    std::unique_ptr<QQuickView> show(int width)
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        auto *component = new QQmlComponent(view->engine(), view.get());
        // No file of this name is read. setData() compiles the text in kStepHost, and the URL
        // serves as the base for relative paths and as the name in error messages.
        component->setData(test::kStepHost.toUtf8(), QUrl(QStringLiteral("file:stephost.qml")));
        if (!component->isReady()) {
            qWarning("%s", qPrintable(component->errorString()));
            return nullptr;
        }
        // The flow is passed as an initial property, so it is already set when the bindings are
        // first evaluated. Assigned afterwards, the host would start with a null flow, and the
        // resulting QML warnings would fail the test.
        QObject *root = component->createWithInitialProperties(
            {{QStringLiteral("flow"), QVariant::fromValue(m_flow.get())}}, view->rootContext());
        if (!root)
            return nullptr;
        view->setContent(QUrl(QStringLiteral("file:stephost.qml")), component, root);
        view->resize(width, 800);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    // Drawn once the progress bar's fill has grown to the step's share.
    void picture(QQuickView &view, const QString &name)
    {
        // Runs the event loop first, so that a state change made just before the call reaches the
        // scene before anything is measured.
        QTest::qWait(150);
        if (auto *bar = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("onboardingProgressBar"));
            bar && bar->isVisible()) {
            auto *fill = bar->findChild<QQuickItem *>(QStringLiteral("onboardingProgressFill"));
            QVERIFY(fill && fill->parentItem());
            // The fill is compared with its track rather than with a fixed width, so one check
            // serves both window sizes. A fraction of 0.25 on a track 400 pixels wide waits for a
            // fill of 100, within half a pixel.
            const qreal share = bar->property("fraction").toReal();
            QTRY_VERIFY2(qAbs(fill->width() - fill->parentItem()->width() * share) < 0.5, qPrintable(name));
        }
        const QImage image = view.grabWindow();
        QVERIFY2(hasContent(image), qPrintable(name));
        const QString dir = test::screenshotDir() + QStringLiteral("/onboarding");
        QDir().mkpath(dir);
        // The width is part of the file name, so the rows of one test do not overwrite each other:
        // "prove-preview" gives prove-preview-1200.png and prove-preview-880.png.
        QVERIFY(image.save(QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(view.width())));
        // Checked after saving, so the picture is there to look at when a warning fails the test.
        // The list is cleared only in init(), which means a warning from one picture also fails
        // the later ones of the same row.
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
    }

    // Finds a step's view model by its C++ type, as the first match below the root object. It is
    // null when the current step has none, and the pointer is good only as long as the view.
    template<typename T> T *find(QQuickView &view) { return view.rootObject()->findChild<T *>(); }

private slots:
    void initTestCase()
    {
        // The design fonts, as the application loads them at start.
        QVERIFY(design::registerBundledFonts() > 0);
        // Links with the http scheme now go to the catcher's slot, which Qt looks up by the name
        // "open". Renaming the slot would break this without a compile error.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_links, "open");
    }

    // The desktop service keeps a pointer to m_links, so the handler has to be removed before the
    // test object is destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    // The order follows the constructors: the permission service needs the audio server and the
    // defaults, and the flow needs the permissions and the signed-in account's auth.
    void init()
    {
        QmlWarnings::seen().clear();
        m_app = std::make_unique<test::AppFixture>();
        QVERIFY(m_app->signIn());
        m_audio = std::make_unique<platform::audio::FakeAudioServer>();
        m_permissions = std::make_unique<capture::PermissionService>(*m_audio, m_app->defaults);
        m_flow = std::make_unique<onboarding::OnboardingFlow>(m_app->auth, *m_permissions, m_app->defaults);
        m_calendar = std::make_unique<integrations::CalendarViewModel>();
        m_calendarConfigured = false;
        // The callbacks are set on the class, not on an instance, because the view model is
        // created inside the QML scene, out of the test's reach. They look up m_calendar when
        // called.
        onboarding::ConnectViewModel::setCalendarAccess({[this] { return m_calendar.get(); },
                                                         [this] { return m_calendarConfigured; },
                                                         [this] {
                                                             m_calendarConfigured = true;
                                                         }});
    }

    void cleanup()
    {
        // The callbacks capture this test and its calendar, so they are taken back before the
        // objects they reach are destroyed. The rest goes in reverse order of need, with the flow
        // before the permissions, audio and app it was built on.
        onboarding::ConnectViewModel::setCalendarAccess({});
        m_flow.reset();
        m_calendar.reset();
        m_permissions.reset();
        m_audio.reset();
        m_app.reset();
    }

    void confirmStep_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("narrow") << 880;
    }

    void confirmStep()
    {
        QFETCH(int, width);
        QVERIFY(withReport(test::fullReport()));
        state().setStep(onboarding::OnboardingStep::Confirm);
        auto view = show(width);
        QVERIFY(view);
        picture(*view, QStringLiteral("confirm-profile"));
        auto *vm = find<onboarding::ConfirmViewModel>(*view);
        QVERIFY(vm);
        vm->toggleProduct(QStringLiteral("Forecasting"));
        vm->setNewCompetitor(QStringLiteral("Clari"));
        picture(*view, QStringLiteral("confirm-expanded"));
        vm->editOverview();
        picture(*view, QStringLiteral("confirm-editor"));
        // Closes the editor again, since the same view is used for the pictures that follow.
        vm->cancelOverview();

        // Nothing found.
        QVERIFY(withReport(Json {{"status", "completed"}}));
        picture(*view, QStringLiteral("confirm-empty"));

        // A failing edit says so under the cards.
        QVERIFY(withReport(test::fullReport()));
        // Set after the full report was read. The edit is sent asynchronously, so the error is
        // waited for below. The backend is rebuilt for the next row, so the status needs no reset.
        m_app->backend.onboarding().setUpdateErrorStatus(500);
        vm->setNewCompetitor(QStringLiteral("Clari"));
        vm->addCompetitor();
        QTRY_VERIFY(!vm->error().isEmpty());
        picture(*view, QStringLiteral("confirm-error"));
    }

    void proveStep_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Json>("report");
        QTest::addColumn<QString>("name");
        // The three reports select three screens: one with content gives the preview, one still in
        // progress gives the building state, and a completed one without content gives the set-up
        // state.
        QTest::newRow("preview wide") << 1200 << test::fullReport() << "prove-preview";
        QTest::newRow("preview narrow") << 880 << test::fullReport() << "prove-preview";
        QTest::newRow("building wide") << 1200 << Json {{"status", "in_progress"}} << "prove-building";
        QTest::newRow("building narrow") << 880 << Json {{"status", "in_progress"}} << "prove-building";
        QTest::newRow("set up wide") << 1200 << Json {{"status", "completed"}} << "prove-setup";
        QTest::newRow("set up narrow") << 880 << Json {{"status", "completed"}} << "prove-setup";
    }

    void proveStep()
    {
        QFETCH(int, width);
        QFETCH(Json, report);
        QFETCH(QString, name);
        QVERIFY(withReport(report));
        state().setStep(onboarding::OnboardingStep::Prove);
        auto view = show(width);
        QVERIFY(view);
        QTest::qWait(1000); // the cue's reveal
        picture(*view, name);
    }

    void connectStep_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("narrow") << 880;
    }

    void connectStep()
    {
        QFETCH(int, width);
        QVERIFY(withReport(test::fullReport()));
        state().setStep(onboarding::OnboardingStep::Connect);
        auto view = show(width);
        QVERIFY(view);
        auto *vm = find<onboarding::ConnectViewModel>(*view);
        QVERIFY(vm);
        picture(*view, QStringLiteral("connect-choices"));

        // Set directly on the calendar that the step reaches through the callbacks from init(), so
        // no failing request is needed. It is cleared after the picture to keep it out of the next
        // ones.
        m_calendar->setErrorMessage(QStringLiteral("Couldn't refresh meetings. Check your connection."));
        picture(*view, QStringLiteral("connect-error"));
        m_calendar->setErrorMessage(std::nullopt);

        // The catcher still holds the link from the previous row. Without this, the narrow row
        // would count two links where one is expected.
        m_links.links.clear();
        vm->connectProvider(QStringLiteral("google"));
        QTRY_COMPARE(vm->sheetState(), QStringLiteral("connecting"));
        QCOMPARE(m_links.links.size(), 1);
        picture(*view, QStringLiteral("connect-sheet"));
        vm->closeSheet();

        // Linked, with a call tomorrow, then with none.
        const QDateTime tomorrow = QDateTime(QDate::currentDate().addDays(1), QTime(10, 30));
        // The events are in place before the account is marked as connected, so the first load
        // after the link already finds the call. Tomorrow keeps it in the future at whatever hour
        // the test runs. The local 10:30 is sent as UTC, so at UTC+2 it goes out as 08:30.
        m_app->backend.integrations().setEvents(
            Json::array({{{"event_id", "e1"},
                          {"title", "Discovery call with Northwind"},
                          {"start_time", tomorrow.toUTC().toString(Qt::ISODate).toStdString()}}}));
        m_app->backend.integrations().setConnected(QStringLiteral("google_calendar"), true);
        vm->integrations()->fetchStatuses();
        QTRY_VERIFY_WITH_TIMEOUT(vm->connected() && vm->hasNextEvent(), 15000);
        picture(*view, QStringLiteral("connect-connected"));
        // The account stays connected and only the list of events becomes empty, which separates
        // this picture from the one of the choices.
        m_app->backend.integrations().setEvents(Json::array());
        bool loaded = false;
        m_calendar->loadEvents([&] { loaded = true; });
        QTRY_VERIFY(loaded);
        picture(*view, QStringLiteral("connect-quiet"));
    }

    // The dock's card at every step, and the strip.
    void dock_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("strip") << 880;
    }

    void dock()
    {
        QFETCH(int, width);
        // Nothing has read a report for this new flow yet, which is the state the first picture
        // needs. The report comes only after it.
        state().setStep(onboarding::OnboardingStep::Prove);
        auto view = show(width);
        QVERIFY(view);
        picture(*view, QStringLiteral("dock-no-report"));
        QVERIFY(withReport(test::fullReport()));
        state().completeEnrollment(false); // reveals the cue
        const QList<std::pair<onboarding::OnboardingStep, QString>> steps {
            {onboarding::OnboardingStep::Confirm, QStringLiteral("dock-confirm")},
            {onboarding::OnboardingStep::Connect, QStringLiteral("dock-connect")},
            {onboarding::OnboardingStep::Prove, QStringLiteral("dock-prove")},
        };
        for (const auto &[step, name] : steps) {
            state().setStep(step);
            QTest::qWait(600);
            picture(*view, name);
        }
        auto *layer = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("dockLayer"));
        QVERIFY(layer);
        // Only the layer's own property is changed in this loop. The flow stays at the proof step,
        // where the loop above ended.
        for (const auto step : {onboarding::OnboardingStep::UrlEntry, onboarding::OnboardingStep::Analysis,
                                onboarding::OnboardingStep::ProductBuckets, onboarding::OnboardingStep::WhoYouSellTo,
                                onboarding::OnboardingStep::Permissions, onboarding::OnboardingStep::Enrollment}) {
            // These steps' screens are others'; the dock alone is drawn.
            layer->setProperty("step", int(step));
            QTest::qWait(400);
            picture(*view, QStringLiteral("dock-") + onboarding::stepName(step));
        }
    }
};

QTEST_MAIN(TestOnboardingPictures)
#include "tst_onboardingpictures.moc"
