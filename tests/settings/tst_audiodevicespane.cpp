// The audio devices pane's model over an in-memory sound server: what showing
// the pane writes (nothing), what a pick writes, the lists and their marks,
// and the microphone test ending when its device goes.

#include "capture/InputDeviceSelection.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "settings/AudioDevicesPane.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::settings;
using platform::UserDefaults;
using platform::audio::Device;
using platform::audio::FakeAudioServer;
using platform::audio::ServerState;
using platform::audio::Transport;

namespace {

// Drives an AudioDevicesPane over a fake sound server and an in-memory settings store, so no real
// device or saved setting takes part. Each test builds a Rig, which gives the server the devices
// of machine() before a pane exists, then shows the pane, picks devices or changes the server's
// state. Results are read back from the pane's getters, its list models, the stored keys and the
// fake server's own records. A signal spy on the store counts writes, and the point at which it is
// made decides which writes count. Work that may finish later is awaited with the QTRY macros or a
// short wait.
const QString kInputKey = QString::fromLatin1(capture::InputDeviceSelection::kSelectedInputKey);
const QString kMicKey = QString::fromLatin1(AudioDevicesPane::kSavedMicKey);
const QString kSpeakerKey = QString::fromLatin1(AudioDevicesPane::kSavedSpeakerKey);

// The name is what the pane reports as the device's UID, so the tests pick and compare by it,
// while the description is the text shown to the user. Indexes repeat between sources and sinks in
// machine().
Device device(quint32 index, const QString &name, const QString &description)
{
    Device d;
    d.index = index;
    d.name = name;
    d.description = description;
    d.transport = Transport::BuiltIn;
    d.channels = 2;
    return d;
}

// A built-in microphone (the default) and a headset; speakers (the default)
// and the headset's earpiece.
ServerState machine()
{
    ServerState state;
    state.connected = true;
    // The headset comes last in both lists, and aPickIsStored relies on that: its removeLast()
    // calls unplug the headset and its earpiece and leave the defaults in place.
    state.sources = {device(1, "builtin", "Built-in Microphone"), device(2, "headset", "USB Headset")};
    state.sinks = {device(1, "speakers", "Speakers"), device(2, "earpiece", "USB Headset Earpiece")};
    state.defaultSource = "builtin";
    state.defaultSink = "speakers";
    return state;
}

struct Rig
{
    FakeAudioServer server;
    UserDefaults defaults {UserDefaults::memoryStore()};
    // Declared last so that it is destroyed first, while the server and the store it was built on
    // still exist.
    std::unique_ptr<AudioDevicesPane> pane;

    Rig() { server.setState(machine()); }
    AudioDevicesPane &make()
    {
        // The new pane is built before the assignment destroys the old one, so for a moment two
        // panes share the server and the store. A reference returned by an earlier make() dangles
        // afterwards.
        pane = std::make_unique<AudioDevicesPane>(server, defaults);
        return *pane;
    }
};

QStringList uids(const AudioDeviceListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row), AudioDeviceListModel::UidRole).toString();
    return out;
}

// Returns a list and not one UID, so that comparing it with a single entry also fails when no row
// or more than one row is marked.
QStringList marked(const AudioDeviceListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), AudioDeviceListModel::SelectedRole).toBool())
            out << model.data(model.index(row), AudioDeviceListModel::UidRole).toString();
    }
    return out;
}

} // namespace

class TestAudioDevicesPane : public QObject
{
    Q_OBJECT

private slots:
    // Showing the pane shows what the manager chose and writes no key: the
    // pane's own older microphone key never overrides the capture's key, and
    // a stand-in for an unplugged microphone is never stored as the choice.
    void showingThePaneWritesNothing_data()
    {
        QTest::addColumn<QString>("capture"); // "ph.selectedInputUID"
        QTest::addColumn<QString>("paneMic"); // "selectedMicDeviceUID"
        QTest::addColumn<QString>("paneSpeaker"); // "selectedSpeakerDeviceUID"
        QTest::addColumn<QString>("shownMic");
        QTest::addColumn<QString>("shownSpeaker");
        // An empty string in the first three columns means that the key is absent, not that it
        // holds an empty value.
        QTest::newRow("first visit: the defaults") << ""
                                                   << ""
                                                   << ""
                                                   << "builtin"
                                                   << "speakers";
        QTest::newRow("the capture's key wins over the pane's older one") << "builtin"
                                                                          << "headset"
                                                                          << ""
                                                                          << "builtin"
                                                                          << "speakers";
        QTest::newRow("the pane's key alone is not a choice") << ""
                                                              << "headset"
                                                              << ""
                                                              << "builtin"
                                                              << "speakers";
        // No device in machine() is called "gone", so the default microphone is shown while both
        // keys must still be there afterwards.
        QTest::newRow("saved microphone unplugged: a stand-in, not stored") << "gone"
                                                                            << "gone"
                                                                            << ""
                                                                            << "builtin"
                                                                            << "speakers";
        QTest::newRow("the speaker picked last") << "headset"
                                                 << ""
                                                 << "earpiece"
                                                 << "headset"
                                                 << "earpiece";
        QTest::newRow("speaker picked last is unplugged") << ""
                                                          << ""
                                                          << "gone"
                                                          << "builtin"
                                                          << "speakers";
    }

    void showingThePaneWritesNothing()
    {
        QFETCH(QString, capture);
        QFETCH(QString, paneMic);
        QFETCH(QString, paneSpeaker);
        QFETCH(QString, shownMic);
        QFETCH(QString, shownSpeaker);
        Rig rig;
        const auto seed = [&](const QString &key, const QString &value) {
            // Skipping empty values keeps the key out of the store, which the contains() checks
            // below depend on: a key must exist after showing exactly when its column was filled.
            if (!value.isEmpty())
                rig.defaults.set(key, value);
        };
        seed(kInputKey, capture);
        seed(kMicKey, paneMic);
        seed(kSpeakerKey, paneSpeaker);
        // Made after the seeding, so the count covers only what the pane writes, from its
        // construction onwards.
        QSignalSpy writes(&rig.defaults, &UserDefaults::changed);
        AudioDevicesPane &pane = rig.make();
        pane.show();
        QCOMPARE(pane.selectedInputUID(), shownMic);
        QCOMPARE(pane.selectedOutputUID(), shownSpeaker);
        QCOMPARE(writes.count(), 0);
        QCOMPARE(rig.defaults.contains(kInputKey), !capture.isEmpty());
        QCOMPARE(rig.defaults.contains(kMicKey), !paneMic.isEmpty());

        // Shown again later (a new visit): still nothing written.
        pane.hide();
        pane.show();
        // This replaces the first pane, so `pane` must not be used from here on; the next check
        // goes through rig.pane instead. The spy watches the store, which outlives both panes.
        rig.make().show();
        QCOMPARE(rig.pane->selectedInputUID(), shownMic);
        QCOMPARE(writes.count(), 0);
    }

    // Only a pick stores: the microphone under the capture's key and the
    // pane's, the speaker under the pane's only.
    void aPickIsStored()
    {
        Rig rig;
        AudioDevicesPane &pane = rig.make();
        pane.show();
        // Picking works by UID, and the name is then looked up from the device's description:
        // "headset" gives "USB Headset".
        pane.pickInput("headset");
        QCOMPARE(rig.defaults.string(kInputKey), QStringLiteral("headset"));
        QCOMPARE(rig.defaults.string(kMicKey), QStringLiteral("headset"));
        QCOMPARE(pane.micName(), QStringLiteral("USB Headset"));
        pane.pickOutput("earpiece");
        QCOMPARE(rig.defaults.string(kSpeakerKey), QStringLiteral("earpiece"));
        QCOMPARE(rig.defaults.string(kInputKey), QStringLiteral("headset"));
        QCOMPARE(pane.speakerName(), QStringLiteral("USB Headset Earpiece"));

        // Unplugged: a stand-in shows, the stored picks stay; back: the pick.
        ServerState unplugged = machine();
        unplugged.sources.removeLast();
        unplugged.sinks.removeLast();
        QSignalSpy writes(&rig.defaults, &UserDefaults::changed);
        rig.server.setState(unplugged);
        QCOMPARE(pane.selectedInputUID(), QStringLiteral("builtin"));
        QCOMPARE(pane.selectedOutputUID(), QStringLiteral("speakers"));
        rig.server.setState(machine());
        // The pick returns because the keys still say "headset" and "earpiece" and the server
        // lists those names again; nobody picks a second time.
        QCOMPARE(pane.selectedInputUID(), QStringLiteral("headset"));
        QCOMPARE(pane.selectedOutputUID(), QStringLiteral("earpiece"));
        QCOMPARE(writes.count(), 0);

        // Every microphone gone: "Select device", and the keys keep the pick.
        ServerState silent = machine();
        // Only the microphones go and the speakers stay. A state with both lists empty is handled
        // differently, as the "server" case of theTestEndsWithItsDevice shows.
        silent.sources.clear();
        rig.server.setState(silent);
        QCOMPARE(pane.micName(), QStringLiteral("Select device"));
        QCOMPARE(pane.microphones()->count(), 0);
        QCOMPARE(rig.defaults.string(kInputKey), QStringLiteral("headset"));
        QCOMPARE(rig.defaults.string(kMicKey), QStringLiteral("headset"));
        // The test has no device to start on.
        pane.toggleMicTest();
        // Runs the event loop for a moment, so that a test starting late would be caught; checking
        // at once could pass too early.
        QTest::qWait(20);
        QVERIFY(!pane.isTestingMic());
    }

    // The lists as views see them: rows inserted and removed one by one, the
    // chosen row marked, the last row known.
    void theListsFollowTheServer()
    {
        Rig rig;
        AudioDevicesPane &pane = rig.make();
        // Attached before show(), so the first filling of the lists is checked too. In QtTest mode
        // an inconsistent model signal fails the running test.
        QAbstractItemModelTester microphones(pane.microphones(),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester speakers(pane.speakers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Also made before show(): the zero expected at the end means that neither the first
        // filling nor a later change may reset the model, since a reset would make views drop
        // their rows.
        QSignalSpy resets(pane.microphones(), &QAbstractItemModel::modelReset);
        pane.show();
        QCOMPARE(uids(*pane.microphones()), (QStringList {"builtin", "headset"}));
        QCOMPARE(marked(*pane.microphones()), QStringList {"builtin"});
        QCOMPARE(marked(*pane.speakers()), QStringList {"speakers"});
        // Reads the model afresh on each call, so the same lambda serves before and after the rows
        // change.
        const auto last = [&](int row) {
            return pane.microphones()->data(pane.microphones()->index(row), AudioDeviceListModel::LastRole).toBool();
        };
        QVERIFY(!last(0) && last(1));

        ServerState more = machine();
        // One device goes into the middle and one to the end. The two places are not adjacent, so
        // a row-by-row update gives two rowsInserted signals.
        more.sources.insert(1, device(5, "webcam", "Webcam Microphone"));
        more.sources.append(device(6, "dock", "Dock Microphone"));
        QSignalSpy inserted(pane.microphones(), &QAbstractItemModel::rowsInserted);
        rig.server.setState(more);
        QCOMPARE(uids(*pane.microphones()), (QStringList {"builtin", "webcam", "headset", "dock"}));
        QCOMPARE(inserted.count(), 2);
        // Row 1 was the last of two rows and is now the second of four, so its flag has to be
        // cleared while row 3 gets it.
        QVERIFY(!last(1) && last(3));

        pane.pickInput("webcam");
        QCOMPARE(marked(*pane.microphones()), QStringList {"webcam"});
        // The picked webcam disappears with this state, so the mark must move to the default
        // microphone, again without a reset.
        rig.server.setState(machine());
        QCOMPARE(uids(*pane.microphones()), (QStringList {"builtin", "headset"}));
        QCOMPARE(marked(*pane.microphones()), QStringList {"builtin"});
        QCOMPARE(resets.count(), 0);

        // A renamed device keeps its row.
        ServerState renamed = machine();
        // Only the description changes. The name, which identifies the device, stays "headset", so
        // the row is updated through dataChanged and not removed and inserted again.
        renamed.sources[1].description = "Headset (USB)";
        QSignalSpy changed(pane.microphones(), &QAbstractItemModel::dataChanged);
        rig.server.setState(renamed);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(pane.microphones()->data(pane.microphones()->index(1), AudioDeviceListModel::NameRole).toString(),
                 QStringLiteral("Headset (USB)"));
    }

    // A running microphone test ends when another microphone is picked, when
    // the list loses the tested one, and when its recording ends because
    // the device (or the whole server) went away.
    void theTestEndsWithItsDevice_data()
    {
        QTest::addColumn<QString>("event");
        // The strings choose a branch in the test below; "hide" has no comparison of its own and
        // is handled by the final else.
        QTest::newRow("another microphone picked") << "pick";
        QTest::newRow("the list empties") << "empty";
        QTest::newRow("the server loses every device") << "server";
        QTest::newRow("leaving the pane") << "hide";
    }

    void theTestEndsWithItsDevice()
    {
        QFETCH(QString, event);
        Rig rig;
        AudioDevicesPane &pane = rig.make();
        pane.show();
        pane.toggleMicTest();
        QTRY_VERIFY(pane.isTestingMic());
        // Samples are fed only once the test is running. A steady 0.1 must lift the meter above
        // 0.4, so the level is scaled and not the bare amplitude, and the zero expected at the end
        // is a real fall.
        QCOMPARE(rig.server.feed("builtin", std::vector<float>(2'400, 0.1f)), 1);
        QTRY_VERIFY(pane.testLevel() > 0.4);

        if (event == "pick") {
            pane.pickInput("headset");
        } else if (event == "empty") {
            ServerState noMicrophones = machine();
            // The speakers stay listed, so this empties the microphone list itself, unlike the
            // "server" case.
            noMicrophones.sources.clear();
            rig.server.setState(noMicrophones);
        } else if (event == "server") {
            // The mirror keeps its last lists while the server has none;
            // the recording's end stops the test.
            ServerState none;
            none.connected = true;
            rig.server.setState(none);
            rig.server.fail("builtin");
        } else {
            pane.hide();
        }
        QTRY_VERIFY(!pane.isTestingMic());
        QCOMPARE(pane.testLevel(), 0.0);
        // Beyond the pane's own flag, the server must have no recording left open, otherwise the
        // microphone would stay in use after the test ended.
        QTRY_VERIFY(rig.server.openSources().isEmpty());
    }

    // A tone needs a selected speaker, and the pane has one only after show(). The early call must
    // therefore start no playback, while the two later calls, made back to back, must both play
    // and both report through tonePlayed.
    void theToneGoesToTheChosenSpeaker()
    {
        Rig rig;
        AudioDevicesPane &pane = rig.make();
        QSignalSpy played(&pane, &AudioDevicesPane::tonePlayed);
        // Nothing chosen yet (not shown): no tone.
        pane.playTestTone();
        QTest::qWait(20);
        QCOMPARE(rig.server.playCount(), 0);
        pane.show();
        pane.playTestTone();
        pane.playTestTone();
        QTRY_COMPARE(played.count(), 2);
        QCOMPARE(rig.server.playCount(), 2);
    }
};

// Runs under a QCoreApplication, so no display is needed, yet there is an event loop for the waits
// above.
QTEST_GUILESS_MAIN(TestAudioDevicesPane)
#include "tst_audiodevicespane.moc"
