// The calendar, confirmation and proof steps in a real window on the test
// services' X server against the development backend, clicked and typed as a
// user would: a calendar linked through the connector page (a URL handler
// stands in for the browser and follows the link), the overview corrected,
// rivals added and removed, setup finished, and "Take me in" completing the
// onboarding.

#include "Browser.h"
#include "ProfileReports.h"
#include "StepHost.h"

#include "../dashboard/AppFixture.h"
#include "support/QuickItems.h"
#include "support/WaitUntilStill.h"
#include "support/WindowPictures.h"

#include "capture/PermissionService.h"
#include "devserver/IntegrationRoutes.h"
#include "integrations/CalendarViewModel.h"
#include "onboarding/ConnectViewModel.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/audio/FakeAudioServer.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <algorithm>

#include <QtQml/qqmlextensionplugin.h>

// Walks one window through three test slots that build on each other: Qt Test runs them in the
// order written, and each leaves the flow on the step the next one starts from, Connect, then
// Confirm, then Prove. The set-up signs in, seeds the backend's report and status, and hands the
// flow to the QML root. Input goes in as mouse and key events at items looked up afresh in the
// window, and results are read on both sides, from the window or flow and from the backend or
// stored defaults.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_CanvasPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_OnboardingPlugin)

using namespace ph;
using ph::test::QmlWarnings;

class TestProfileStepsWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;
    // Each object is built from ones declared above it, so destruction in reverse order takes the
    // dependants down before the fixture and the audio server they were given.
    std::unique_ptr<test::AppFixture> m_app;
    std::unique_ptr<platform::audio::FakeAudioServer> m_audio;
    std::unique_ptr<capture::PermissionService> m_permissions;
    std::unique_ptr<onboarding::OnboardingFlow> m_flow;
    std::unique_ptr<integrations::CalendarViewModel> m_calendar;
    std::unique_ptr<QQuickView> m_view;
    test::Browser m_browser;
    // Read by the second calendar callback and set by the third. Nothing sets it back, so it stays
    // true for the rest of the run.
    bool m_configured = false;
    const QString m_email = QString::fromLatin1(devserver::Backend::kDemoEmail);

    // Finds by accessible name, so changing a button's accessible text in the QML breaks these
    // lookups.
    QQuickItem *button(const QString &name)
    {
        return test::findVisibleItem(m_view->contentItem(), name, "accessibleName");
    }
    // Null when nothing visible matches, which the tests also use to check that a sheet or a rival
    // has gone.
    QQuickItem *item(const QString &name) { return test::findVisibleItem(m_view->contentItem(), name, nullptr); }

    // Clicks the middle of `target` once it stands still.
    bool click(QQuickItem *target)
    {
        // A missing or still moving item gives false instead of a stray click, so callers wrap the
        // call in QVERIFY.
        if (!target || !test::waitUntilStill(target))
            return false;
        // The mouse event wants window coordinates, and the scene's are the same in this view: an
        // item of 100 by 40 at (50, 200) is clicked at (100, 220).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    // Scrolls the confirmation's cards until `target` shows.
    QQuickItem *reveal(QQuickItem *target)
    {
        QQuickItem *cards = item(QStringLiteral("confirmCards"));
        // A null target is passed on, so click() around this call reports the failure.
        if (!cards || !target)
            return target;
        ph::test::scrollIntoView(cards, target);
        return target;
    }

    // Keys go to whatever holds the focus, so the field must be focused first. Characters outside
    // Latin-1 turn into a null character, so keep the texts within it.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_view.get(), c.toLatin1());
    }

    // Empty while no heading shows, so a QTRY comparison can poll through a change of step.
    QString title()
    {
        QQuickItem *heading = item(QStringLiteral("stepTitle"));
        return heading ? heading->property("text").toString() : QString();
    }

    // Asks the backend anew on each call, so it can be polled. A report without the key gives an
    // empty list.
    QStringList serverCompetitors() const
    {
        QStringList names;
        for (const Json &name : m_app->backend.onboarding().report(m_email).value("main_competitors", Json::array()))
            names.append(QString::fromStdString(name.get<std::string>()));
        return names;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
        m_app = std::make_unique<test::AppFixture>();
        QVERIFY(m_app->signIn());
        m_app->backend.onboarding().setReport(m_email, test::fullReport());
        m_app->backend.onboarding().setStatus(m_email, QStringLiteral("step_four"));
        m_app->backend.onboarding().setReport(m_email, test::fullReport());
        m_audio = std::make_unique<platform::audio::FakeAudioServer>();
        m_permissions = std::make_unique<capture::PermissionService>(*m_audio, m_app->defaults);
        m_flow = std::make_unique<onboarding::OnboardingFlow>(m_app->auth, *m_permissions, m_app->defaults);
        m_calendar = std::make_unique<integrations::CalendarViewModel>();
        // The callbacks are kept for the class, not for one view model, and they capture this test
        // object, so cleanupTestCase() has to clear them.
        onboarding::ConnectViewModel::setCalendarAccess({[this] { return m_calendar.get(); },
                                                         [this] { return m_configured; },
                                                         [this] {
                                                             m_configured = true;
                                                         }});
        bool done = false;
        // The fetch answers later through the callback. QTRY_VERIFY runs the event loop until
        // then, so the step is set and the window built only after it has finished.
        m_flow->state()->refreshReport([&] { done = true; });
        QTRY_VERIFY(done);
        m_flow->state()->setStep(onboarding::OnboardingStep::Connect);

        m_view = std::make_unique<QQuickView>();
        // The modules are linked in statically and their files are in the resource system, where
        // the engine must look for imports.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        auto *component = new QQmlComponent(m_view->engine(), m_view.get());
        component->setData(test::kStepHost.toUtf8(), QUrl(QStringLiteral("file:stephost.qml")));
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        // Passing the flow as an initial property sets it before the root completes, so bindings
        // find it on their first evaluation.
        QObject *root = component->createWithInitialProperties(
            {{QStringLiteral("flow"), QVariant::fromValue(m_flow.get())}}, m_view->rootContext());
        QVERIFY(root);
        m_view->setContent(QUrl(QStringLiteral("file:stephost.qml")), component, root);
        m_view->resize(1200, 820);
        m_view->show();
        m_view->requestActivate();
        // Later tests type and check the active focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    void cleanupTestCase()
    {
        // The view goes first, while the flow and the calendar model its QML uses are still alive.
        m_view.reset();
        onboarding::ConnectViewModel::setCalendarAccess({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    // Runs after each test function, so a QML warning fails a test whose own checks all passed.
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    void calendarIsLinkedInTheBrowser()
    {
        QTRY_COMPARE(title(), QStringLiteral("Never join a call cold"));
        QVERIFY(button(QStringLiteral("Skip for now")));
        QVERIFY(click(button(QStringLiteral("Connect Google Calendar"))));
        QTRY_COMPARE(m_browser.visited.size(), 1);
        QCOMPARE(m_browser.visited.first().path(), QStringLiteral("/connect/google_calendar"));
        QTRY_VERIFY(item(QStringLiteral("connectorSheet")));
        // The backend's side comes first, then the window's. One 3 s poll followed by one 2 s
        // watch would use up the macros' default of five seconds, hence the longer limits.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->backend.integrations().isConnected(QStringLiteral("google_calendar")), 10000);
        // The 3 s poll sees the link; the sheet closes itself; the 2 s watch
        // swaps the choices for the next call.
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("You are connected"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("connectorSheet")), 10000);
        QVERIFY(item(QStringLiteral("connectedCard")));
        QVERIFY(click(button(QStringLiteral("Continue"))));
        QTRY_COMPARE(m_flow->state()->step(), onboarding::OnboardingStep::Confirm);
    }

    void profileIsCorrected()
    {
        QTRY_COMPARE(title(), QStringLiteral("Does this sound like you?"));
        // The overview.
        QVERIFY(click(button(QStringLiteral("Edit"))));
        QTRY_VERIFY(item(QStringLiteral("overviewField")));
        QQuickItem *field = item(QStringLiteral("overviewField"));
        QVERIFY(click(field));
        QTRY_VERIFY(field->hasActiveFocus());
        // The click left the cursor somewhere inside the text. Ctrl+End moves it to the end,
        // without which the endsWith check below would fail.
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier);
        type(QStringLiteral(" For revenue teams."));
        QVERIFY(click(button(QStringLiteral("Save"))));
        QTRY_VERIFY_WITH_TIMEOUT(
            QString::fromStdString(m_app->backend.onboarding().report(m_email).value("company_overview", std::string()))
                .endsWith(QStringLiteral("For revenue teams.")),
            10000);

        // Rivals: one added with Return, one removed.
        QQuickItem *rivalField = reveal(item(QStringLiteral("competitorField")));
        QVERIFY(rivalField);
        rivalField->forceActiveFocus();
        type(QStringLiteral("Clari"));
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            serverCompetitors(),
            (QStringList {QStringLiteral("Gongly"), QStringLiteral("Chorusline"), QStringLiteral("Clari")}), 10000);
        // The click goes to a position, so a button scrolled out of the cards' visible part has to
        // be brought in first.
        QVERIFY(click(reveal(button(QStringLiteral("Remove Gongly")))));
        QTRY_COMPARE_WITH_TIMEOUT(serverCompetitors(),
                                  (QStringList {QStringLiteral("Chorusline"), QStringLiteral("Clari")}), 10000);
        QTRY_VERIFY(!item(QStringLiteral("competitor:Gongly")));

        QVERIFY(click(button(QStringLiteral("Looks right, finish setup"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_flow->state()->step(), onboarding::OnboardingStep::Prove, 10000);
        // Compared without waiting: the backend must already hold the new status when the flow
        // reaches Prove.
        QCOMPARE(m_app->backend.onboarding().status(m_email), QStringLiteral("completed"));
    }

    void takeMeIn()
    {
        QTRY_COMPARE(title(), QStringLiteral("This is what you would have seen"));
        // The backend already says completed, but the app's own flag must stay false until the
        // button is pressed.
        QVERIFY(!m_app->auth.isOnboardingComplete());
        QVERIFY(click(button(QStringLiteral("Take me in"))));
        QTRY_VERIFY(m_app->auth.isOnboardingComplete());
        QCOMPARE(m_app->defaults.boolValue(QStringLiteral("ph_onboarding_ever_completed")), true);
        QCOMPARE(m_app->defaults.boolValue(QStringLiteral("ph_onboarding_complete")), true);
    }
};

int main(int argc, char **argv)
{
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestProfileStepsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profilestepswindow.moc"
