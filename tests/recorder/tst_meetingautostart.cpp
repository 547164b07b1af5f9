// The auto-start controller on the manual clock, fed by the microphone-user
// monitor over the fake sound server (and once over the test services'
// PulseAudio with a renamed parecord): the holds before an edge counts, where
// a detected meeting goes (live coaching, a recording, the chip with its
// brief) and what the meeting's end stops.

#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "meetings/AudioAssertionMonitor.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "recorder/CallKindStore.h"
#include "recorder/OrvoAutoStartController.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "recorder/RecorderDoubles.h"

// The renamed parecord; its header builds on the browser-meeting source.
#include "meetings/BrowserMeetings.h"

#include "livecoachwindows/MeetingClients.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace ph::recorder;
using ph::meetings::AudioAssertionMonitor;
using ph::meetings::OrvoCalendarService;
using ph::platform::UserDefaults;
using ph::platform::audio::Client;
using ph::platform::audio::FakeAudioServer;
using ph::platform::calendar::CalendarStore;
using ph::platform::calendar::Event;
using ph::platform::calendar::Participant;
using ph::test::FakeGuidance;
using ph::test::FakeRecorderWidget;
using ph::test::FakeRecording;

namespace {

QDateTime utc(int day, int hour, int minute)
{
    return QDateTime(QDate(2025, 1, day), QTime(hour, minute), Qt::UTC);
}

class FixedCalendar final : public CalendarStore
{
public:
    QList<Event> list;
    bool hasAccess() const override { return true; }
    QList<Event> events(const QDateTime &from, const QDateTime &to) const override
    {
        QList<Event> overlapping;
        for (const Event &event : list) {
            if (event.end >= from && event.start <= to)
                overlapping.append(event);
        }
        return overlapping;
    }
};

QString diagnostics()
{
    ph::flushOrvoDiagnosticsLog();
    QFile file(ph::orvoDiagnosticsLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The controller with its services: the fake sound server's microphone
// users, settings in memory with the three switches on, a recording and a
// live-coach start that only count.
struct Rig
{
    ph::ManualClock clock {utc(6, 9, 0)};
    FakeAudioServer server;
    AudioAssertionMonitor monitor {server, &clock};
    UserDefaults defaults {UserDefaults::memoryStore()};
    FakeRecording recording;
    FakeRecorderWidget widget;
    CallKindStore callKind;
    QTemporaryDir dir;
    OrvoHistoryStore history {dir.filePath(QStringLiteral("Meetings"))};
    OrvoThreadStore threads {dir.filePath(QStringLiteral("Memory"))};
    std::shared_ptr<FixedCalendar> calendarStore = std::make_shared<FixedCalendar>();
    OrvoCalendarService calendar {calendarStore, &clock};
    FakeGuidance guidance;
    std::unique_ptr<OrvoAutoStartController> controller;

    explicit Rig(bool withCalendar = false)
    {
        server.setOwnPid(1);
        server.setState(FakeAudioServer::desktopState());
        monitor.setProcessLookup({[](qint64) { return QString(); },
                                  [](qint64) {
                                      return std::optional<qint64>();
                                  }});
        defaults.registerDefaults({{QString::fromLatin1(OrvoAutoStartController::kAutoStartKey), true},
                                   {QString::fromLatin1(OrvoAutoStartController::kAutoStopKey), true},
                                   {QString::fromLatin1(OrvoAutoStartController::kLiveCoachAutoStartKey), true}});
        OrvoAutoStartController::Services services;
        services.monitor = &monitor;
        services.calendar = withCalendar ? &calendar : nullptr;
        services.recording = &recording;
        services.widget = &widget;
        services.callKind = &callKind;
        services.history = &history;
        services.threads = &threads;
        services.defaults = &defaults;
        services.clock = &clock;
        controller = std::make_unique<OrvoAutoStartController>(services);
    }

    void installHooks()
    {
        controller->setStartGuidance(guidance.startHook());
        controller->setStopGuidance(guidance.stopHook());
    }

    // The applications recording from the microphone now.
    void micUsers(const QList<std::pair<qint64, QString>> &users)
    {
        auto state = FakeAudioServer::desktopState();
        for (const auto &[pid, name] : users) {
            Client client;
            client.index = quint32(pid);
            client.device = 1; // "mic"
            client.pid = pid;
            client.binary = name;
            client.appName = name;
            state.recordings.append(client);
        }
        server.setState(state);
    }

    void set(const char *key, bool on) { defaults.set(QString::fromLatin1(key), on); }
};

} // namespace

class TestMeetingAutoStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_STATE_HOME", m_dir.filePath(QStringLiteral("state")).toUtf8());
        qputenv("PH_ORVO_DIAGNOSTICS", "1");
    }
    void init()
    {
        ph::flushOrvoDiagnosticsLog();
        QFile::remove(ph::orvoDiagnosticsLogPath());
    }

    // A microphone held for 1.5 s is no meeting: the hold is cancelled and
    // nothing starts, however long one waits afterwards.
    void aBlipIsNoMeeting()
    {
        Rig rig;
        rig.controller->arm();
        rig.micUsers({{500, "zoom"}});
        QVERIFY(rig.controller->isEdgePending());
        rig.clock.advance(1500ms);
        rig.micUsers({});
        QVERIFY(!rig.controller->isEdgePending());
        rig.clock.advance(30s);

        QVERIFY(!rig.controller->deliveredDetected());
        QCOMPARE(rig.recording.starts, 0);
        QCOMPARE(rig.widget.mode(), OrvoWidgetMode::off());
        const QString log = diagnostics();
        QVERIFY2(log.contains(QStringLiteral("micUsers=[zoom(pid 500)] count=1 delivered=false")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("pending edge cancelled — state returned to false")), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("delivering")));
    }

    // The developer's drill: a detected edge after 3 s and its end 14 s
    // later, without holds and without anyone on the microphone.
    void edgeDrill()
    {
        Rig rig;
        rig.controller->arm();
        rig.controller->runEdgeDrill();
        rig.clock.advance(2999ms);
        QCOMPARE(rig.recording.starts, 0);
        rig.clock.advance(1ms);
        QCOMPARE(rig.recording.starts, 1);
        rig.clock.advance(13999ms);
        QCOMPARE(rig.recording.stops, 0);
        rig.clock.advance(1ms);
        QCOMPARE(rig.recording.stops, 1);
        rig.clock.advance(60s);
        QCOMPARE(rig.recording.starts, 1);
    }

    // 2.0 s from the first change to a detected edge, not restarted by a
    // second application; a gap under 6.0 s is no end; 6.0 s of silence is.
    void holdsBeforeEdges()
    {
        Rig rig;
        rig.controller->arm();
        rig.controller->arm(); // once only
        rig.micUsers({{500, "zoom"}});
        rig.clock.advance(1000ms);
        rig.micUsers({{500, "zoom"}, {501, "teams"}});
        rig.clock.advance(999ms);
        QCOMPARE(rig.recording.starts, 0);
        rig.clock.advance(1ms);
        QCOMPARE(rig.recording.starts, 1);
        QVERIFY(rig.recording.lastAwaitSpeech);
        QVERIFY(rig.controller->startedByAuto());
        QCOMPARE(rig.controller->sessionApp(), QStringLiteral("zoom"));
        QCOMPARE(rig.recording.sessionApp, QStringLiteral("zoom"));

        rig.micUsers({});
        rig.clock.advance(5900ms);
        rig.micUsers({{502, "teams"}});
        rig.clock.advance(30s);
        QCOMPARE(rig.recording.stops, 0);
        QVERIFY(rig.controller->deliveredDetected());

        rig.micUsers({});
        rig.clock.advance(5999ms);
        QCOMPARE(rig.recording.stops, 0);
        rig.clock.advance(1ms);
        QCOMPARE(rig.recording.stops, 1);
        QVERIFY(!rig.recording.running);
        QVERIFY(!rig.controller->startedByAuto());

        const QString log = diagnostics();
        QVERIFY2(log.contains(QStringLiteral("delivering detected=true after 2.0s hold — app=zoom sessionApp=zoom")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("pending edge cancelled — state returned to true")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("delivering detected=false after 6.0s hold — app= sessionApp=zoom")),
                 qPrintable(log));
    }

    void whereADetectedMeetingGoes_data()
    {
        QTest::addColumn<bool>("liveCoach"); // "liveCoachAutoStart"
        QTest::addColumn<int>("hook"); // -1: none installed, else what the live call's start answers
        QTest::addColumn<bool>("autoStart");
        QTest::addColumn<bool>("signedIn"); // the record gate
        QTest::addColumn<bool>("autoStop");
        QTest::addColumn<int>("liveCalls");
        QTest::addColumn<int>("recordings");
        QTest::addColumn<bool>("chip");
        QTest::addColumn<int>("liveCallsStopped");
        QTest::addColumn<int>("recordingsStopped");

        QTest::newRow("live coaching") << true << 1 << true << true << true << 1 << 0 << false << 1 << 0;
        QTest::newRow("live call fails: recording") << true << 0 << true << true << true << 1 << 1 << false << 0 << 1;
        QTest::newRow("no hook: recording") << true << -1 << true << true << true << 0 << 1 << false << 0 << 1;
        QTest::newRow("live coaching off") << false << 1 << true << true << true << 0 << 1 << false << 0 << 1;
        QTest::newRow("auto-start off: chip") << false << 1 << false << true << true << 0 << 0 << true << 0 << 0;
        QTest::newRow("live call fails, signed out: chip")
            << true << 0 << true << false << true << 1 << 0 << true << 0 << 0;
        QTest::newRow("auto-stop off: live call stays")
            << true << 1 << true << true << false << 1 << 0 << false << 0 << 0;
        QTest::newRow("auto-stop off: recording stays")
            << true << -1 << true << true << false << 0 << 1 << false << 0 << 0;
        QTest::newRow("auto-stop off: chip withdrawn")
            << true << -1 << false << true << false << 0 << 0 << true << 0 << 0;
    }
    void whereADetectedMeetingGoes()
    {
        QFETCH(bool, liveCoach);
        QFETCH(int, hook);
        QFETCH(bool, autoStart);
        QFETCH(bool, signedIn);
        QFETCH(bool, autoStop);
        QFETCH(int, liveCalls);
        QFETCH(int, recordings);
        QFETCH(bool, chip);
        QFETCH(int, liveCallsStopped);
        QFETCH(int, recordingsStopped);

        Rig rig;
        if (hook >= 0) {
            rig.guidance.answer = hook == 1;
            rig.installHooks();
        }
        rig.set(OrvoAutoStartController::kLiveCoachAutoStartKey, liveCoach);
        rig.set(OrvoAutoStartController::kAutoStartKey, autoStart);
        rig.set(OrvoAutoStartController::kAutoStopKey, autoStop);
        rig.recording.allowed = signedIn;
        rig.controller->arm();

        rig.micUsers({{500, "zoom"}});
        rig.clock.advance(2s);
        // A failed live call hands over at once, without a second hold.
        QCOMPARE(rig.guidance.starts, liveCalls);
        QCOMPARE(rig.recording.starts, recordings);
        QCOMPARE(rig.controller->startedListeningByAuto(), liveCalls == 1 && hook == 1);
        QCOMPARE(rig.widget.mode(), chip ? OrvoWidgetMode::armed("zoom", std::nullopt) : OrvoWidgetMode::off());
        QCOMPARE(rig.recording.prewarms, chip ? 1 : 0);

        rig.micUsers({});
        rig.clock.advance(6s);
        QCOMPARE(rig.guidance.stops, liveCallsStopped);
        QCOMPARE(rig.recording.stops, recordingsStopped);
        QCOMPARE(rig.recording.running, recordings - recordingsStopped == 1);
        // The chip never outlives its meeting.
        QCOMPARE(rig.widget.mode(), OrvoWidgetMode::off());
        if (chip)
            QVERIFY(rig.widget.lastChangeAnimated());
    }

    // The meeting ends while the live call is still starting: a call that
    // then starts is stopped at once, whatever "orvoAutoStop" says; one that
    // fails leaves nothing to record for.
    void meetingEndsWhileTheLiveCallStarts_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("call starts") << true;
        QTest::newRow("call fails") << false;
    }
    void meetingEndsWhileTheLiveCallStarts()
    {
        QFETCH(bool, started);
        Rig rig;
        rig.installHooks();
        rig.set(OrvoAutoStartController::kAutoStopKey, false);
        rig.controller->arm();
        rig.micUsers({{500, "zoom"}});
        rig.clock.advance(2s);
        QCOMPARE(rig.guidance.starts, 1);
        QVERIFY(rig.guidance.pending);

        rig.micUsers({});
        rig.clock.advance(6s);
        QVERIFY(!rig.controller->deliveredDetected());
        QCOMPARE(rig.guidance.stops, 0);

        rig.guidance.pending(started);
        QCOMPARE(rig.guidance.stops, started ? 1 : 0);
        QVERIFY(!rig.controller->startedListeningByAuto());
        QCOMPARE(rig.recording.starts, 0);
        QCOMPARE(rig.widget.mode(), OrvoWidgetMode::off());
    }

    // A meeting detected while a recording runs is that recording's: no
    // start, no chip, the call kind the user chose stays; its end stops
    // nothing the controller did not start.
    void aRunningRecordingKeepsTheMeeting()
    {
        Rig rig;
        rig.installHooks();
        rig.guidance.answer = true;
        rig.callKind.override(CallKind::InternalCall);
        rig.recording.userStarts();
        rig.controller->arm();
        rig.micUsers({{500, "zoom"}});
        rig.clock.advance(2s);
        QCOMPARE(rig.guidance.starts, 0);
        QCOMPARE(rig.recording.starts, 0);
        QCOMPARE(rig.recording.prewarms, 0);
        QCOMPARE(rig.widget.mode(), OrvoWidgetMode::off());
        QVERIFY(rig.callKind.isOverridden());
        QCOMPARE(rig.callKind.kind(), CallKind::InternalCall);

        rig.micUsers({});
        rig.clock.advance(6s);
        QCOMPARE(rig.recording.stops, 0);
        QVERIFY(rig.recording.running);
    }

    // Once the user stopped the recording the controller started, a
    // recording the user then starts is theirs: the meeting's end leaves it.
    void aRecordingTheUserStartedAfterStoppingTheAutoOneRuns()
    {
        Rig rig;
        rig.controller->arm();
        rig.micUsers({{500, "zoom"}});
        rig.clock.advance(2s);
        QCOMPARE(rig.recording.starts, 1);
        QVERIFY(rig.controller->startedByAuto());

        rig.recording.userStops();
        QVERIFY(!rig.controller->startedByAuto());
        rig.recording.userStarts();

        rig.micUsers({});
        rig.clock.advance(6s);
        QCOMPARE(rig.recording.stops, 0);
        QVERIFY(rig.recording.running);
    }

    // With auto-start off the chip offers to record: labelled with the
    // application, with a brief when the calendar's event names a company the
    // history knows; the call kind comes from the same event.
    void theChipCarriesABrief()
    {
        Rig rig(true);
        rig.set(OrvoAutoStartController::kAutoStartKey, false);
        const OrvoCompany acme {QStringLiteral("acme.example"), QStringLiteral("Acme")};
        const OrvoSummary summary {QStringLiteral("Kick-off"),
                                   {QStringLiteral("Budget approved")},
                                   {},
                                   {},
                                   QStringLiteral("on-device AI"),
                                   {},
                                   {},
                                   {}};
        QVERIFY(rig.history.save(OrvoMeeting::make(QUuid::createUuid(), utc(2, 9, 0), utc(2, 9, 30), 1800,
                                                   QStringLiteral("zoom"), {}, summary, {}, {}, acme)));
        rig.threads.merge({OrvoThread {"acme.example|you|send it.", acme.key, "Send it.", OrvoThread::Owner::You,
                                       QUuid(), OrvoThread::State::Open, utc(2, 9, 20)}});
        Event event;
        event.identifier = QStringLiteral("review");
        event.title = QStringLiteral("Pipeline review");
        event.start = utc(6, 8, 55);
        event.end = utc(6, 9, 30);
        Participant self;
        self.url = QStringLiteral("mailto:ana@seller.example");
        self.isCurrentUser = true;
        Participant buyer;
        buyer.url = QStringLiteral("mailto:bob@acme.example");
        buyer.name = QStringLiteral("Bob Stone");
        event.attendees = {self, buyer};
        rig.calendarStore->list = {event};

        QSignalSpy handled(rig.controller.get(), &OrvoAutoStartController::meetingHandled);
        rig.controller->arm();
        rig.micUsers({{500, "zoom"}});
        rig.clock.advance(2s);
        QTRY_COMPARE(handled.count(), 1);

        QCOMPARE(rig.recording.starts, 0);
        QCOMPARE(rig.recording.prewarms, 1);
        const OrvoWidgetMode mode = rig.widget.mode();
        QCOMPARE(mode.kind, OrvoWidgetMode::Kind::Armed);
        QCOMPARE(mode.label, QStringLiteral("zoom"));
        QVERIFY(mode.brief);
        QCOMPARE(mode.brief->company, acme);
        QCOMPARE(mode.brief->meetingOrdinal, 2);
        QCOMPARE(mode.brief->lastRecap, QStringList({"Budget approved"}));
        QCOMPARE(mode.brief->openThreads.size(), 1);
        QCOMPARE(mode.brief->agenda, std::optional<QString>("Pipeline review"));
        QCOMPARE(rig.callKind.signal(), CallKindSignal::External);

        // The meeting ends: the chip and any card go.
        rig.widget.setSummary(summary);
        rig.micUsers({});
        rig.clock.advance(6s);
        QCOMPARE(rig.widget.mode(), OrvoWidgetMode::off());
        QCOMPARE(rig.widget.summary(), std::nullopt);
        QCOMPARE(rig.widget.cardsCleared, 1);

        // No application known and no event near: "Meeting", without a brief.
        rig.calendarStore->list.clear();
        rig.controller->handleMeetingEdge(true);
        QTRY_COMPARE(handled.count(), 2);
        QCOMPARE(rig.widget.mode(), OrvoWidgetMode::armed("Meeting", std::nullopt));
        QCOMPARE(rig.callKind.signal(), CallKindSignal::Unknown);
        QCOMPARE(rig.callKind.kind(), CallKind::External);
    }

    // A renamed parecord on the test services' PulseAudio is a meeting that
    // starts a recording after the hold and stops it after the end's hold.
    void aMeetingClientOnPulseAudio()
    {
        ph::platform::audio::PulseAudioServer *pulse = ph::test::pulse();
        QVERIFY2(pulse, ph::test::kServicesHint);
        ph::ManualClock clock;
        AudioAssertionMonitor monitor(*pulse, &clock);
        UserDefaults defaults(UserDefaults::memoryStore());
        defaults.registerDefaults({{QString::fromLatin1(OrvoAutoStartController::kAutoStartKey), true},
                                   {QString::fromLatin1(OrvoAutoStartController::kAutoStopKey), true}});
        FakeRecording recording;
        CallKindStore callKind;
        QTemporaryDir dir;
        OrvoHistoryStore history(dir.filePath(QStringLiteral("Meetings")));
        OrvoThreadStore threads(dir.filePath(QStringLiteral("Memory")));
        OrvoAutoStartController::Services services;
        services.monitor = &monitor;
        services.recording = &recording;
        services.callKind = &callKind;
        services.history = &history;
        services.threads = &threads;
        services.defaults = &defaults;
        services.clock = &clock;
        OrvoAutoStartController controller(services);
        controller.arm();

        ph::test::ZoomClient zoom;
        QVERIFY(zoom.start());
        QTRY_VERIFY_WITH_TIMEOUT(controller.isEdgePending(), 15'000);
        clock.advance(2s);
        QCOMPARE(recording.starts, 1);
        QCOMPARE(controller.sessionApp(), QStringLiteral("zoom"));

        QVERIFY(zoom.stop());
        QTRY_VERIFY_WITH_TIMEOUT(controller.isEdgePending(), 15'000);
        clock.advance(6s);
        QCOMPARE(recording.stops, 1);
    }
};

QTEST_GUILESS_MAIN(TestMeetingAutoStart)
#include "tst_meetingautostart.moc"
