// The road of a detected meeting into the widget's meeting panel, against the
// test services' PulseAudio and the development backend: a copy of parecord
// named "zoom" records from the microphone, the window manager detects it and
// asks the backend which meeting it is (six attendees, matched to a calendar
// event), and the panel, wired to the window manager as the widget wires it,
// offers the action of the event's preparation state: "Prepare" shows the
// loader, "Reconnect" asks for the widget settings.

#include "capture/PermissionService.h"
#include "capture/PulseTestTools.h"
#include "design/Theme.h"
#include "design/WaitMotion.h"
#include "integrations/CalendarViewModel.h"
#include "listen/ListenFixture.h"
#include "livecoachwindows/WindowManager.h"
#include "MeetingClients.h"
#include "meetings/MeetingDetectorService.h"
#include "meetings/MeetingQueueManager.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/x11/WindowStates.h"
#include "records/CalendarEvent.h"
#include "shell/AppEvents.h"
#include "support/WindowPictures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Parleyhound_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_AddContextPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCallPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_LiveCoachWindowsPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_WidgetPlugin)

using namespace ph;
using namespace ph::livecoachwindows;

namespace {

const QString kPredictPath = QStringLiteral("/api/askai/current-meeting-predict/");
const QString kPreparePath = QStringLiteral("/api/calls/prepare-from-meeting/");
const QString kEventId = QStringLiteral("evt-road");

// Six attendees; the calendar knows the event.
const QByteArray kPrediction = R"({"predicted_meeting":{
    "event_id":"evt-road","title":"Acme renewal","attendee_count":6,
    "organizer":{"email":"kim@acme.com","name":"Kim Osei"},
    "attendees":[
        {"email":"dana@acme.com","name":"Dana Whitfield"},{"email":"kim@acme.com","name":"Kim Osei"},
        {"email":"raj@acme.com"},{"email":"lee@acme.com","name":""},
        {"email":"sam@parleyhound.test","name":"Sam Ortiz"},{"email":"ana@acme.com","name":"Ana Ruiz"}]}})";

// The calendar's event of the prediction with the call's status; no call
// for an empty status.
records::CalendarEvent calendarEvent(const QString &status)
{
    records::CalendarEvent event;
    event.event_id = kEventId;
    event.title = QStringLiteral("Acme renewal");
    // A meeting without a start cannot be prepared.
    event.start_time = QStringLiteral("2026-03-02T15:00:00Z");
    if (!status.isEmpty())
        event.parley_hound_call = records::ParleyhoundCallEnvelope {77, status, false};
    return event;
}

} // namespace

class TestMeetingRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(design::registerBundledFonts() > 0); }

    void detectedMeetingOffersTheActionOfItsPreparation()
    {
        platform::audio::PulseAudioServer *server = test::pulse();
        QVERIFY2(server, test::kServicesHint);
        test::ListenFixture listen(true, true, server);
        listen.signIn();
        listen.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        listen.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), true);
        platform::x11::MemoryWindowStates windowStates;
        WindowManager::Options options;
        options.auth = &listen.auth;
        options.clock = listen.clock;
        options.audioServer = server;
        options.defaults = &listen.defaults;
        options.windowStates = &windowStates;
        options.browsers = std::make_unique<test::NoBrowserMeetings>();
        options.openUrl = [](const QUrl &) {
        };
        WindowManager manager(std::move(options));
        listen.server.route("POST", kPredictPath, devserver::Reply::json(200, kPrediction));
        // The backend takes the preparation on.
        listen.server.route(
            "POST", kPreparePath,
            devserver::Reply::json(
                200, R"({"call_id":77,"call_preparation_status":"s1_preparing_context","calendar_provider":"google",
                        "calendar_event_id":"evt-road","please_wait_lock":false,"created":true,"prep_triggered":true})"));
        manager.startMonitoring(listen.client(), true);
        manager.updateWidgetReadiness(true, true);

        test::QmlWarnings warnings;
        // The widget's own window, once the detected meeting shows it.
        QQuickWindow *window = nullptr;
        // Items of the meeting panel, else of the whole widget.
        const auto item = [&](const QString &name) {
            QQuickItem *panel = window->findChild<QQuickItem *>(QStringLiteral("meetingPanel"));
            QQuickItem *found = panel ? panel->findChild<QQuickItem *>(name) : nullptr;
            return found ? found : window->findChild<QQuickItem *>(name);
        };
        const auto shows = [&](const QString &name) {
            return item(name) && item(name)->isVisible();
        };
        const auto action = [&] {
            QQuickItem *button = item(QStringLiteral("actionButton"));
            return button && button->isVisible() ? button->property("accessibleName").toString() : QString();
        };
        const auto click = [&](const QString &name) {
            QQuickItem *target = item(name);
            QTest::mouseClick(window, Qt::LeftButton, {},
                              target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        };

        test::ZoomClient zoom;
        QVERIFY(zoom.start());
        QTRY_VERIFY_WITH_TIMEOUT(manager.widgetViewModel().isMeetingPanelOpen(), 15'000);
        window = manager.widgetPanel();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(shows(QStringLiteral("meetingPanelFace")));
        QCOMPARE(item(QStringLiteral("meetingLogo"))->property("logo").toString().endsWith(u"zoom_icon.svg"), true);
        QCOMPARE(item(QStringLiteral("attendeeOverflow"))->property("text").toString(), QStringLiteral("+1"));
        // Before the calendar knows the event: a call without preparation.
        QCOMPARE(action(), QStringLiteral("Start Call"));

        // The action of each preparation state of the matched event.
        const QList<std::pair<QString, QString>> states {
            {QString(), QStringLiteral("Prepare")},
            {QStringLiteral("s1_preparing_context"), QString()},
            {QStringLiteral("s2_context_available"), QString()},
            {QStringLiteral("s3_preparation_complete"), QStringLiteral("Start Call")},
            {QStringLiteral("failed"), QStringLiteral("Retry")},
            {QStringLiteral("refresh_token_expired"), QStringLiteral("Reconnect")},
            {QStringLiteral("call_anyway"), QStringLiteral("Start Call")},
            {QStringLiteral("later_maybe"), QStringLiteral("Prepare")},
        };
        for (const auto &[status, expected] : states) {
            manager.calendarVM().setEvents({calendarEvent(status)});
            QCOMPARE(action(), expected);
            QCOMPARE(shows(QStringLiteral("preparingLoader")), expected.isEmpty());
            QCOMPARE(shows(QStringLiteral("actionNote")), status == u"failed");
        }

        // "Reconnect" asks the main window for the widget's settings.
        manager.calendarVM().setEvents({calendarEvent(QStringLiteral("refresh_token_expired"))});
        QSignalSpy posted(&shell::AppEvents::instance(), &shell::AppEvents::posted);
        click(QStringLiteral("actionButton"));
        QVERIFY(posted.contains({shell::AppEvents::openWidgetSettings}));
        QVERIFY(manager.widgetViewModel().isMeetingPanelOpen());

        // "Prepare" asks the backend and shows the loader at once.
        manager.calendarVM().setEvents({calendarEvent(QString())});
        QCOMPARE(action(), QStringLiteral("Prepare"));
        click(QStringLiteral("actionButton"));
        QVERIFY(shows(QStringLiteral("preparingLoader")));
        QVERIFY(!shows(QStringLiteral("closeButton")));
        QCOMPARE(item(QStringLiteral("loaderStep"))->property("text").toString(),
                 QStringLiteral("Started preparing..."));
        QTRY_COMPARE_WITH_TIMEOUT(listen.server.requestsTo(kPreparePath).size(), 1, 15'000);
        QVERIFY(listen.server.requestsTo(kPreparePath).first().body.contains(kEventId.toUtf8()));
        // The backend's answer keeps it preparing.
        QTRY_VERIFY_WITH_TIMEOUT(manager.calendarVM().preparingMeetingIds().isEmpty(), 15'000);
        QVERIFY(shows(QStringLiteral("preparingLoader")));
        QCOMPARE(item(QStringLiteral("preparingCaption"))->property("text").toString(),
                 QStringLiteral("Preparing context\u2026"));
        const QImage image = window->grabWindow();
        QVERIFY(test::hasContent(image));
        QVERIFY(image.save(test::screenshotDir() + QStringLiteral("/widget-meeting-road-preparing.png")));

        // A preparation the backend never moves on: the calendar lists it as
        // it was for ten minutes, and then the panel says so and offers its
        // retry in place of the loader, which stops moving.
        QQuickItem *loader = item(QStringLiteral("preparingLoader"));
        const auto sameListing = [&] {
            manager.calendarVM().setEvents(manager.calendarVM().events());
        };
        listen.manualClock->advance(integrations::CalendarViewModel::kPrepStall - std::chrono::seconds(1));
        sameListing();
        QVERIFY(shows(QStringLiteral("preparingLoader")));
        listen.manualClock->advance(std::chrono::seconds(1));
        sameListing();
        QCOMPARE(action(), QStringLiteral("Retry"));
        QCOMPARE(item(QStringLiteral("actionNote"))->property("text").toString(),
                 QStringLiteral("Prep is taking too long"));
        QVERIFY(shows(QStringLiteral("actionNote")));
        QVERIFY(!shows(QStringLiteral("preparingLoader")));
        QVERIFY(shows(QStringLiteral("closeButton")));
        QVERIFY(!loader->findChild<QObject *>(QStringLiteral("loaderClock"))->property("running").toBool());
        for (const auto *motion : loader->findChildren<design::WaitMotion *>())
            QVERIFY(!motion->isRunning());
        // Retry asks the backend again, forced, and waits with the loader.
        click(QStringLiteral("actionButton"));
        QVERIFY(shows(QStringLiteral("preparingLoader")));
        QTRY_COMPARE_WITH_TIMEOUT(listen.server.requestsTo(kPreparePath).size(), 2, 15'000);
        QVERIFY(listen.server.requestsTo(kPreparePath).last().body.contains("\"force_reprepare\":true"));
        QTRY_VERIFY_WITH_TIMEOUT(manager.calendarVM().preparingMeetingIds().isEmpty(), 15'000);
        QVERIFY(shows(QStringLiteral("preparingLoader")));
        QVERIFY(!manager.isPrepStalled());

        // The close button closes the panel once it is not preparing.
        manager.calendarVM().setEvents({calendarEvent(QStringLiteral("s3_preparation_complete"))});
        QCOMPARE(action(), QStringLiteral("Start Call"));
        click(QStringLiteral("closeButton"));
        QVERIFY(!manager.widgetViewModel().isMeetingPanelOpen());
        QVERIFY(!shows(QStringLiteral("meetingPanelFace")));
        QVERIFY2(test::QmlWarnings::seen().isEmpty(), qPrintable(test::QmlWarnings::seen().join(u'\n')));
    }
};

QTEST_MAIN(TestMeetingRoad)
#include "tst_meetingroad.moc"
