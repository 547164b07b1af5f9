// Devices, the microphone choice and the capture permissions: with an
// in-memory sound server for the rules, and with the test services'
// PulseAudio for device-list changes and the test tone.

#include "capture/AudioDeviceManager.h"
#include "capture/InputDeviceSelection.h"
#include "capture/PermissionService.h"
#include "capture/PulseTestTools.h"
#include "core/Clock.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/audio/PulseAudioServer.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace ph::capture;
using ph::platform::UserDefaults;
using ph::platform::audio::Device;
using ph::platform::audio::FakeAudioServer;
using ph::platform::audio::ServerState;
using ph::platform::audio::Transport;

namespace {

// The name doubles as the uid the tests compare, while the description is the same text in
// capitals ("headset" and "HEADSET"), so code that mixes up the two fields fails a comparison.
Device device(quint32 index, const QString &name, Transport transport = Transport::BuiltIn, bool monitor = false)
{
    Device d;
    d.index = index;
    d.name = name;
    d.description = name.toUpper();
    d.transport = transport;
    d.isMonitor = monitor;
    d.channels = 2;
    return d;
}

// A built-in microphone, a USB headset, a network source and the speakers'
// monitor; the built-in microphone is the default.
ServerState machine()
{
    ServerState state;
    state.connected = true;
    // The order matters to the tests that edit this list: the headset must stay at position 1,
    // where the unplug test removes it, and the monitor must stay last, where the test without
    // microphones picks it up.
    state.sources = {device(1, "builtin"), device(2, "headset", Transport::Usb), device(3, "remote", Transport::Other),
                     device(4, "speakers.monitor", Transport::BuiltIn, true)};
    // Sources and sinks are numbered separately, so source 1 and sink 1 are different devices.
    state.sinks = {device(1, "speakers")};
    state.defaultSource = "builtin";
    state.defaultSink = "speakers";
    return state;
}

// Turns a missing device into a visible text, so that choosing nothing compares as a plain string
// and cannot be confused with a device whose name is empty.
QString uidOf(const std::optional<Device> &d)
{
    return d ? d->name : QStringLiteral("<none>");
}

} // namespace

// The class has no members: each test builds its own server state and in-memory defaults, or uses
// the shared PulseAudio server, and must put back whatever it changes outside its own locals.
class TestAudioDevices : public QObject
{
    Q_OBJECT

private slots:
    // Each row sets the three candidates so that only the right order of preference gives the
    // expected name: the device in use, then the saved one, then the server's default, then
    // another usable source. An empty micUser stands for no device in use.
    void preferredInputDevice_data()
    {
        QTest::addColumn<QString>("micUser");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("defaultSource");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the meeting's device wins") << "headset"
                                                   << "builtin"
                                                   << "builtin"
                                                   << "headset";
        // The default is "builtin" here, so getting "headset" shows that the saved device is tried
        // before the default.
        QTest::newRow("a monitor in use is skipped") << "speakers.monitor"
                                                     << "headset"
                                                     << "builtin"
                                                     << "headset";
        // The default is moved to the headset, so a fallback that simply took the built-in
        // microphone would fail this row.
        QTest::newRow("saved device unplugged") << ""
                                                << "gone"
                                                << "headset"
                                                << "headset";
        // "remote" is present in the source list and is refused for its transport, not for being
        // absent.
        QTest::newRow("network device never chosen") << ""
                                                     << "remote"
                                                     << "builtin"
                                                     << "builtin";
        // The server names a monitor as its default and nothing is saved, so the choice has to
        // come from the remaining sources, "builtin" and "headset".
        QTest::newRow("misreported default") << ""
                                             << ""
                                             << "speakers.monitor"
                                             << "builtin";
    }

    void preferredInputDevice()
    {
        QFETCH(QString, micUser);
        QFETCH(QString, saved);
        QFETCH(QString, defaultSource);
        QFETCH(QString, expected);
        ServerState state = machine();
        state.defaultSource = defaultSource;
        const auto chosen = InputDeviceSelection::preferredInputDevice(
            state, micUser.isEmpty() ? std::nullopt : std::optional(micUser), saved);
        QCOMPARE(uidOf(chosen), expected);
    }

    void noUsableMicrophoneChoosesNothing()
    {
        // The saved and the default microphone are both "builtin", which is no longer listed. What
        // is left is one network source and one monitor, so every step of the choice must come up
        // empty.
        ServerState state = machine();
        state.sources
            = {device(3, "remote", Transport::Other), device(4, "speakers.monitor", Transport::BuiltIn, true)};
        QCOMPARE(uidOf(InputDeviceSelection::preferredInputDevice(state, std::nullopt, "builtin")), "<none>");
    }

    void refreshRepairsTheChoice_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("withInputs");
        QTest::addColumn<QString>("selected");
        QTest::newRow("saved device still there") << "headset" << true << "headset";
        QTest::newRow("saved device unplugged") << "gone" << true << "builtin";
        QTest::newRow("no microphone at all") << "headset" << false << "";
    }

    void refreshRepairsTheChoice()
    {
        QFETCH(QString, saved);
        QFETCH(bool, withInputs);
        // An empty uid is how the manager reports that there is no microphone to select.
        QFETCH(QString, selected);
        FakeAudioServer server;
        ServerState state = machine();
        if (!withInputs)
            state.sources = {state.sources.last()}; // the monitor only
        server.setState(state);
        UserDefaults defaults(UserDefaults::memoryStore());
        // Saved before the spy exists, so this write is not counted among the saves below.
        defaults.set(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey), saved);
        // Attached before the manager is built, so a write made by its constructor would be
        // counted too.
        QSignalSpy saves(&defaults, &UserDefaults::changed);
        AudioDeviceManager manager(server, defaults);
        manager.refreshDevices();
        QCOMPARE(manager.selectedInputUID(), selected);
        // A stand-in is shown, never saved: the user's choice stays.
        QCOMPARE(defaults.string(QString::fromLatin1(InputDeviceSelection::kSelectedInputKey)), saved);
        QCOMPARE(saves.count(), 0);
        QCOMPARE(manager.selectedOutputUID(), QStringLiteral("speakers"));
        // Monitors and network devices are never offered as microphones.
        for (const AudioDevice &input : manager.inputDevices())
            QVERIFY(input.uid != "speakers.monitor" && input.uid != "remote");
        // Of the four sources only "builtin" and "headset" qualify, hence 2.
        QCOMPARE(manager.inputDevices().size(), withInputs ? 2 : 0);
    }

    // The chosen headset is unplugged and plugged in again: the default
    // stands in meanwhile, and the choice (saved, for the microphone) holds
    // until the user picks another device.
    void theChoiceSurvivesAnUnplug_data()
    {
        QTest::addColumn<bool>("input");
        QTest::newRow("microphone") << true;
        QTest::newRow("speaker") << false;
    }

    void theChoiceSurvivesAnUnplug()
    {
        QFETCH(bool, input);
        const QString key = QString::fromLatin1(InputDeviceSelection::kSelectedInputKey);
        FakeAudioServer server;
        ServerState plugged = machine();
        // The headset appears on both sides, as a source and as a sink, so the same steps can test
        // either one.
        plugged.sinks.append(device(2, "headset", Transport::Usb));
        ServerState unplugged = plugged;
        unplugged.sources.removeAt(1);
        unplugged.sinks.removeLast();
        server.setState(plugged);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDeviceManager manager(server, defaults);
        manager.refreshDevices();
        // These two helpers hide which side the row is about. The rest of the test is then one
        // sequence of unplugging, plugging in and picking.
        const auto selected = [&] {
            return input ? manager.selectedInputUID() : manager.selectedOutputUID();
        };
        const auto pick = [&](const QString &uid) {
            input ? manager.setSelectedInputUID(uid) : manager.setSelectedOutputUID(uid);
        };
        const QString standIn = input ? QStringLiteral("builtin") : QStringLiteral("speakers");
        pick(QStringLiteral("headset"));
        // Only the microphone choice is stored under this key, so for the speaker row it must stay
        // empty throughout.
        QCOMPARE(defaults.string(key), input ? QStringLiteral("headset") : QString());

        // Created after the pick, whose own save is legitimate; from here on unplugging and
        // replugging must write nothing.
        QSignalSpy saves(&defaults, &UserDefaults::changed);
        server.setState(unplugged);
        // There is no refreshDevices() and no waiting: the manager has to follow the server's
        // change by itself, before setState() returns.
        QCOMPARE(selected(), standIn);
        server.setState(plugged);
        QCOMPARE(selected(), QStringLiteral("headset"));
        QCOMPARE(saves.count(), 0);
        QCOMPARE(defaults.string(key), input ? QStringLiteral("headset") : QString());

        // The user's own pick of the stand-in while unplugged is a new choice.
        server.setState(unplugged);
        pick(standIn);
        server.setState(plugged);
        QCOMPARE(selected(), standIn);
        QCOMPARE(defaults.string(key), input ? standIn : QString());
    }

    void aMicrophoneTestShowsTheLevelAndEndsAfter10Seconds()
    {
        // The ten seconds pass only when the test advances this clock, so the time limit is
        // checked without a real wait.
        ph::ManualClock clock;
        FakeAudioServer server;
        server.setState(machine());
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDeviceManager manager(server, defaults, &clock);
        manager.refreshDevices();
        manager.startMicTest();
        QTRY_VERIFY(manager.isTestingMic());
        // The signal is constant, so its peak and its RMS are both 0.1 and the expected level of
        // 0.5 holds for either measure. The tolerance is needed because 0.1f is not exactly 0.1.
        server.feed("builtin", std::vector<float>(2'400, 0.1f));
        QTRY_VERIFY(qAbs(manager.testLevel() - 0.5) < 1e-6);
        clock.advance(std::chrono::seconds(10));
        QTRY_VERIFY(!manager.isTestingMic());
        QCOMPARE(manager.testLevel(), 0.0);
        // Ending the test must also close the recording, not just clear the flag and the level.
        QVERIFY(server.openSources().isEmpty());

        // A microphone that refuses to record says so.
        server.refuseSource("builtin");
        manager.startMicTest();
        QTRY_COMPARE(manager.micTestError(), QStringLiteral("Couldn't test this microphone. Try selecting it again."));
        QVERIFY(!manager.isTestingMic());
        // A choice that names no listed device does nothing.
        manager.setSelectedInputUID("gone");
        manager.startMicTest();
        // There is no event to wait for when nothing should happen, so the event loop gets a
        // moment in which a wrongly started test would show.
        QTest::qWait(20);
        QVERIFY(!manager.isTestingMic());
    }

    void permissionsRememberTheirOutcome()
    {
        FakeAudioServer server;
        server.setState(machine());
        UserDefaults defaults(UserDefaults::memoryStore());
        PermissionService permissions(server, defaults);
        QVERIFY(!permissions.hasMicPermission());
        QVERIFY(!permissions.hasAudioCapturePermission());
        // Checks that the key is absent, not merely false: asking for the permissions must not
        // record a request.
        QVERIFY(!defaults.contains(PermissionService::kAudioTapRequestedKey));

        bool mic = false;
        permissions.requestMicPermission([&](const PermissionService::Grant &grant) { mic = grant.ok(); });
        QTRY_VERIFY(permissions.hasMicPermission());
        // Not waited for: by the time the permission reads as granted, the callback must have run
        // as well.
        QVERIFY(mic);
        bool system = false;
        permissions.probeSystemAudio([&](const PermissionService::Grant &grant) { system = grant.ok(); });
        QTRY_VERIFY(permissions.hasAudioCapturePermission());
        QVERIFY(defaults.boolValue(PermissionService::kAudioTapRequestedKey));

        // A failed system-audio attempt sticks, whatever the microphone says.
        permissions.setAudioCapturePermission(false);
        // A refresh must not turn the failed system-audio result back into a grant.
        permissions.refresh();
        QVERIFY(permissions.hasMicPermission());
        QVERIFY(!permissions.hasAudioCapturePermission());

        // The preview harness's override wins while installed.
        PermissionService::setPreviewOverride([] { return std::optional(false); });
        permissions.refresh();
        QVERIFY(!permissions.hasMicPermission());
        // The override is static and outlives this object, so it has to be removed before the real
        // permission is checked again here or in a later test.
        PermissionService::setPreviewOverride({});

        // A microphone the server refuses is not authorised.
        server.refuseSource("builtin");
        // The microphone was granted earlier in this test, so the refusal has to leave the stored
        // flag false despite that grant. The callback is optional.
        permissions.requestMicPermission();
        QTRY_VERIFY(!defaults.boolValue(PermissionService::kMicGrantedKey));
    }

    void deviceListChangesReachListeners()
    {
        // Without the test services this fails with a hint instead of being skipped.
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        // The cast is unchecked and relies on the shared server being the PulseAudio one; it is
        // needed to call sync().
        auto &server = static_cast<ph::platform::audio::PulseAudioServer &>(ph::platform::audio::AudioServer::shared());
        QVERIFY2(server.sync(), ph::test::kServicesHint);
        UserDefaults defaults(UserDefaults::memoryStore());
        AudioDeviceManager manager(server, defaults);
        manager.refreshDevices();
        // Asks the manager anew on each call, so the QTRY checks see later changes. The list is
        // kept in a local so that begin() and end() belong to the same container.
        const auto hasOutput = [&](const QString &uid) {
            const auto outputs = manager.outputDevices();
            return std::any_of(outputs.begin(), outputs.end(), [&](const AudioDevice &d) { return d.uid == uid; });
        };
        QVERIFY(hasOutput("ph_speaker"));
        QCOMPARE(manager.selectedInputUID(), QStringLiteral("ph_mic"));
        for (const AudioDevice &input : manager.inputDevices())
            QVERIFY(!input.uid.endsWith(".monitor"));

        // Must be listening before the sink is loaded, or the first change could be missed.
        QSignalSpy changes(&manager, &AudioDeviceManager::devicesChanged);
        const int module = ph::test::loadNullSink("ph_extra");
        QVERIFY(module >= 0);
        QTRY_VERIFY(hasOutput("ph_extra"));
        // A lower bound, because one new sink also brings its monitor source and may be announced
        // in several steps.
        QVERIFY(changes.count() >= 1);
        // The server is shared with other tests, so the extra sink is removed again, which also
        // tests the removal.
        QVERIFY(ph::test::unloadModule(module));
        QTRY_VERIFY(!hasOutput("ph_extra"));

        // Two flags tell a tone that never finished from one that finished with an error.
        bool played = false;
        bool ok = false;
        manager.playTestTone(manager.outputDevices().first(), [&](const ph::Expected<void, QString> &result) {
            played = true;
            ok = result.ok();
        });
        QTRY_VERIFY(played);
        QVERIFY(ok);
    }
};

// Provides an event loop, which the QTRY waits need, without requiring a display.
QTEST_GUILESS_MAIN(TestAudioDevices)
#include "tst_audiodevices.moc"
