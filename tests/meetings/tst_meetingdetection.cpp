// Meeting detection: the meeting model's tables and JSON, which recordings
// count as microphone users, how a pass merges audio applications and browser
// meetings, and end to end with the test services' PulseAudio: a copy of
// parecord named "zoom" recording from the fake microphone is a Zoom meeting
// until it stops.

#include "capture/PulseTestTools.h"
#include "meetings/AudioAssertionMonitor.h"
#include "meetings/BrowserMeetings.h"
#include "meetings/MeetingDetectorService.h"
#include "meetings/MeetingQueueManager.h"
#include "meetings/MicMonitorService.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/x11/WindowList.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace ph::meetings;
using ph::platform::audio::Client;
using ph::platform::audio::Device;
using ph::platform::audio::FakeAudioServer;
using ph::platform::audio::ServerState;
using ph::platform::x11::WindowInfo;

Q_DECLARE_METATYPE(MeetingType)

namespace {

// The index is what a recording's device field refers to, so the two have to agree within one
// ServerState. A monitor source carries the sound being played back instead of a microphone's
// input.
Device source(quint32 index, const QString &name, bool monitor = false)
{
    Device device;
    device.index = index;
    device.name = name;
    device.description = name;
    device.isMonitor = monitor;
    device.channels = 2;
    return device;
}

// By default the stream records from device 1 and is not paused. A pid of 0 stands for a stream
// that belongs to no process, as in the "server module" row.
Client recording(qint64 pid, const QString &binary, quint32 device = 1, bool corked = false)
{
    Client client;
    // Taking the index from the pid keeps clients with different pids apart: recording(500,
    // "zoom") becomes client 500.
    client.index = quint32(pid);
    client.device = device;
    client.pid = pid;
    client.binary = binary;
    client.appName = binary;
    client.corked = corked;
    return client;
}

// Stands in for the desktop's window list and returns exactly what is in list. Left empty, it
// keeps real browser windows on the machine from adding meetings to a test.
class FixedWindows final : public ph::platform::x11::WindowList
{
public:
    QList<WindowInfo> list;
    QList<WindowInfo> windows() override { return list; }
};

} // namespace

// The class has no fields: each test builds its own services, so none depends on another having
// run. Only the last test needs a running sound server; the others work on values made here.
class TestMeetingDetection : public QObject
{
    Q_OBJECT

private slots:
    void meetingStateJson()
    {
        // A state without a meeting type writes three keys and leaves meetingType out, which is
        // why the size is checked as well as the names.
        const MicMeetingState empty;
        const nlohmann::json json = empty.toJson();
        QCOMPARE(json.size(), size_t(3));
        QVERIFY(json.contains("micActive") && json.contains("appDetected") && json.contains("allCurrAppsUsingMic"));

        const auto decoded = MicMeetingState::fromJson(nlohmann::json::parse(
            R"({"micActive":true,"appDetected":"x","allCurrAppsUsingMic":["x"],"meetingType":"google_meet"})"));
        QCOMPARE(decoded.meetingType, std::optional(MeetingType::GoogleMeet));
        QCOMPARE(MicMeetingState::fromJson(decoded.toJson()), decoded);
        // All three required keys are present here, so the type string alone causes the exception.
        // It differs from the accepted "google_meet" only in its capital G, so types are matched
        // by exact case.
        QVERIFY_THROWS_EXCEPTION(
            nlohmann::json::exception,
            MicMeetingState::fromJson(nlohmann::json::parse(
                R"({"micActive":true,"appDetected":"","allCurrAppsUsingMic":[],"meetingType":"Google_meet"})")));
        // A missing required key throws too, instead of being filled with a default.
        QVERIFY_THROWS_EXCEPTION(nlohmann::json::exception,
                                 MicMeetingState::fromJson(nlohmann::json::parse(R"({"micActive":true})")));
    }

    void callDaemonsAndLinuxIdentities()
    {
        // The directory and the upper case must not prevent a match.
        QVERIFY(isCallDaemon(QStringLiteral("/usr/libexec/AVCONFERENCED")));
        QVERIFY(!isCallDaemon(QString()));
        QCOMPARE(callDaemonDisplayName(QStringLiteral("callservicesd")), std::optional<QString>("Phone"));
        // A process name or a desktop entry's id is enough alone to identify an application, so
        // each call leaves the other argument empty.
        QCOMPARE(knownMeetingAppForProcess(QStringLiteral("zoom"), {})->type, MeetingType::Zoom);
        QCOMPARE(knownMeetingAppForProcess({}, QStringLiteral("com.slack.Slack.desktop"))->appName,
                 QStringLiteral("Slack"));
        QCOMPARE(knownMeetingAppForProcess(QStringLiteral("teams-for-linux"), {})->type, MeetingType::Teams);
        QVERIFY(!knownMeetingAppForProcess(QStringLiteral("gedit"), {}));
    }

    void browserWindowTitles_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("type"); // -1: no meeting
        QTest::newRow("meet") << "Google-chrome"
                              << "Meet - abc-defg-hij - Google Chrome"
                              << "Google Chrome" << int(MeetingType::GoogleMeet);
        // Same window class and browser suffix as the row above, but the title has no meeting
        // code, so an open Meet page is not yet a call.
        QTest::newRow("meet landing page") << "Google-chrome"
                                           << "Google Meet - Google Chrome"
                                           << "" << -1;
        // Firefox puts an em dash before its name where the other browsers use a hyphen, and its
        // class here is all lower case.
        QTest::newRow("zoom web client") << "firefox"
                                         << "Zoom Meeting — Mozilla Firefox"
                                         << "Firefox" << int(MeetingType::Zoom);
        QTest::newRow("teams") << "Chromium"
                               << "Meeting with Ana | Microsoft Teams - Chromium"
                               << "Chromium" << int(MeetingType::Teams);
        QTest::newRow("webex") << "Microsoft-edge"
                               << "Cisco Webex Meetings - Microsoft Edge"
                               << "Microsoft Edge" << int(MeetingType::Webex);
        // The title alone would pass for a Meet call; the window class must rule it out.
        QTest::newRow("not a browser") << "Gedit"
                                       << "Meet - abc-defg-hij"
                                       << "" << -1;
    }

    void browserWindowTitles()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, title);
        QFETCH(QString, browser);
        QFETCH(int, type);
        // The lower-cased class serves as the instance name, the pairing that Chrome's
        // "google-chrome" and "Google-chrome" show.
        const QList<DetectedMeetingApp> found
            = WindowTitleMeetingSource::meetingsIn({WindowInfo {1, title, windowClass.toLower(), windowClass, 0}});
        // Rows without a meeting must return before the comparison below, since -1 is no
        // MeetingType to convert to.
        if (type < 0) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found, QList<DetectedMeetingApp>({{browser, browser, MeetingType(type)}}));
    }

    // Audio applications come first, each once by name; a browser's first
    // meeting follows; every audio application is in the state's list.
    void aPassMergesAudioAppsAndBrowserMeetings()
    {
        // No browser source is given, because this test hands the browser meetings to apply
        // directly.
        FakeAudioServer server;
        MicMonitorService monitor(server);
        MeetingDetectorService detector(monitor, server, nullptr);
        // Teams is listed twice to show that a repeated name is reported once. Music is no meeting
        // application, so it must be missing from the detected list.
        const QList<MeetingDetectorService::AudioApp> apps = {
            {"Microsoft Teams (work or school)", "", ""},
            {"Music", "rhythmbox", ""},
            {"Microsoft Teams (work or school)", "", ""},
            {"ZOOM VoiceEngine", "zoom", ""},
        };
        // Both entries share the name Firefox, so only the first is kept: the result has its
        // Google Meet and not its Zoom meeting.
        const QList<DetectedMeetingApp> browsers = {
            {"Firefox", "Firefox", MeetingType::GoogleMeet},
            {"Firefox", "Firefox", MeetingType::Zoom},
        };
        // The log says what this system looked at.
        QTest::ignoreMessage(
            QtInfoMsg,
            QRegularExpression(QStringLiteral("^\\[MeetingDetector\\] Sound-server clients using the microphone: "
                                              "Microsoft Teams \\(work or school\\), Music, ")));
        // The expected message has to be registered before this call, and the test fails if apply
        // does not log it.
        detector.apply(apps, browsers);
        QCOMPARE(detector.detectedApps(),
                 QList<DetectedMeetingApp>({{"Microsoft Teams (work or school)", "Microsoft Teams", MeetingType::Teams},
                                            {"ZOOM VoiceEngine", "Zoom", MeetingType::Zoom},
                                            {"Firefox", "Firefox", MeetingType::GoogleMeet}}));
        const MicMeetingState state = detector.meetingState();
        QVERIFY(state.micActive);
        // The first detected application supplies both the name and the type. The name is the one
        // the sound server reported, not the shorter "Microsoft Teams".
        QCOMPARE(state.appDetected, QStringLiteral("Microsoft Teams (work or school)"));
        QCOMPARE(state.meetingType, std::optional(MeetingType::Teams));
        // Four is the number of entries in apps, with the repeated Teams entry counted; only the
        // size is checked.
        QCOMPARE(state.allCurrAppsUsingMic.size(), 4);
    }

    void whoCountsAsAMicrophoneUser_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<QString>("expectedName"); // empty: not reported
        QTest::newRow("meeting client") << recording(500, "zoom") << "zoom";
        QTest::newRow("our own process") << recording(1, "parleyhound") << "";
        QTest::newRow("recording a monitor") << recording(501, "obs", 2) << "";
        QTest::newRow("paused stream") << recording(502, "zoom", 1, true) << "";
        QTest::newRow("volume control") << recording(503, "pavucontrol") << "";
        QTest::newRow("server module") << recording(0, "") << "";
        // A helper whose parent is a known application takes its name.
        QTest::newRow("browser helper") << recording(600, "chrome-audio-helper") << "chrome";
    }

    void whoCountsAsAMicrophoneUser()
    {
        QFETCH(Client, client);
        QFETCH(QString, expectedName);
        FakeAudioServer server;
        // Matches the pid in the "our own process" row, so the result does not depend on the
        // test's real pid.
        server.setOwnPid(1);
        ServerState state;
        // Index 1 is the default device of recording(), and index 2 is the monitor that the "obs"
        // row records from.
        state.sources = {source(1, "ph_mic"), source(2, "ph_speaker.monitor", true)};
        state.recordings = {client};
        AudioAssertionMonitor monitor(server);
        // The first function names a process, the second gives its parent. For pid 600 there is no
        // name, its parent is 42, and 42 is "chrome". Real processes that happen to have these
        // pids are never consulted.
        monitor.setProcessLookup({[](qint64 pid) { return pid == 42 ? QStringLiteral("chrome") : QString(); },
                                  [](qint64 pid) {
                                      return pid == 600 ? std::optional<qint64>(42) : std::nullopt;
                                  }});
        const QList<AudioAssertionMonitor::MicUser> users = monitor.parseAssertions(state);
        if (expectedName.isEmpty()) {
            QVERIFY(users.isEmpty());
            return;
        }
        // The helper's row takes its name from the parent but keeps its own pid: 600, "chrome",
        // "ph_mic".
        QCOMPARE(users, QList<AudioAssertionMonitor::MicUser>({{client.pid, expectedName, "ph_mic"}}));
    }

    void aZoomClientOnTheMicrophoneIsAMeetingUntilItStops()
    {
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        // The cast is unchecked and relies on the shared server being the PulseAudio one; sync()
        // is called through that type.
        auto &server = static_cast<ph::platform::audio::PulseAudioServer &>(ph::platform::audio::AudioServer::shared());
        QVERIFY2(server.sync(), ph::test::kServicesHint);

        AudioAssertionMonitor users(server);
        users.start(std::chrono::seconds(1));
        MicMonitorService monitor(server);
        // The window list is empty, so whatever is detected below comes from the sound server.
        MeetingDetectorService detector(monitor, server,
                                        std::make_unique<WindowTitleMeetingSource>(std::make_unique<FixedWindows>()));
        MeetingQueueManager queue;
        // The queue observes the detector before it starts, so the first detection cannot pass
        // unnoticed.
        queue.observe(detector);
        detector.start();
        // The test never starts this monitor itself, yet it must be running once the detector is.
        QVERIFY(monitor.isMonitoring());

        // Declared before the process, so it is destroyed after it: if a check fails and returns
        // early, the client is killed before its directory is removed.
        QTemporaryDir dir;
        const QString zoom = dir.filePath(QStringLiteral("zoom"));
        // The copy keeps the executable permission. If parecord is not installed, the path is
        // empty, the copy fails and the test ends here.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("parecord")), zoom));
        QProcess client;
        client.start(zoom,
                     {QStringLiteral("-r"), QStringLiteral("-d"), QStringLiteral("ph_mic"),
                      QStringLiteral("--file-format=wav"), dir.filePath(QStringLiteral("out.wav"))});
        QVERIFY(client.waitForStarted());

        // Built only after waitForStarted, because the process has no id before that.
        const AudioAssertionMonitor::MicUser zoomUser {client.processId(), "zoom", "ph_mic"};
        // Looks for this one user instead of comparing the whole list, as other programs may be
        // recording on the same server.
        QTRY_VERIFY_WITH_TIMEOUT(users.micUsers().contains(zoomUser), 10'000);
        QCOMPARE(ph::capture::micUserDeviceUID(), std::optional<QString>("ph_mic"));
        QTRY_VERIFY(monitor.isMicActive());
        QCOMPARE(monitor.activeDevices().first().id, QStringLiteral("ph_mic"));
        const DetectedMeetingApp expected {"zoom", "Zoom", MeetingType::Zoom};
        QTRY_COMPARE_WITH_TIMEOUT(detector.detectedApps(), QList<DetectedMeetingApp>({expected}), 10'000);
        QCOMPARE(detector.meetingState().meetingType, std::optional(MeetingType::Zoom));
        QTRY_COMPARE(queue.currentApp(), std::optional(expected));

        // Ending the process closes its recording stream, and the checks below follow that through
        // the monitor, the detector and the queue.
        client.terminate();
        QVERIFY(client.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!users.micUsers().contains(zoomUser), 10'000);
        QTRY_VERIFY(detector.detectedApps().isEmpty());
        QCOMPARE(detector.meetingState().appDetected, QString());
        QTRY_COMPARE(queue.currentApp(), std::nullopt);
        // The microphone is idle only if nobody else is recording, so these checks are left out
        // when another client remains.
        if (users.micUsers().isEmpty()) {
            QCOMPARE(ph::capture::micUserDeviceUID(), std::nullopt);
            QTRY_VERIFY(!monitor.isMicActive());
        }
        // The detector works on the monitor, so it is stopped first.
        detector.stop();
        monitor.stop();
    }
};

// Runs with a QCoreApplication, which provides the event loop the waits need without requiring a
// display.
QTEST_GUILESS_MAIN(TestMeetingDetection)
#include "tst_meetingdetection.moc"
