// Arming and disarming dictation: the switch and PH_MIREL, one arming at a
// time, a refused hotkey, disarming mid-take (stopped, discarded, display
// hidden), actions after disarming, and the switch followed as it changes.

#include "CoordinatorRig.h"
#include "dictation/MirelSession.h"

#include <QTest>

using namespace ph::dictation;
using ph::test::CoordinatorRig;
using ph::test::LogRecorder;
using ph::test::RecordingFeedback;
using ph::test::ScriptedHotkey;

namespace {

// Runs MirelSession against scripted doubles and checks when it arms, what it creates and what it
// leaves behind. The rig hands the session factories for the hotkey, the display and the
// coordinator's dependencies, and counts or records what passes through them. Tests set the rig's
// fields, build the session with make(), call arm(), disarm() or followSwitch(), and then read the
// rig. The factories capture the rig's address, so the rig has to be declared before the session
// and outlive it.
struct SessionRig : CoordinatorRig
{
    QString environment;
    // Points to the hotkey made last, which the rig does not own. It stays null until the session
    // asks for a hotkey, and that is how enablement() sees that none was made.
    ScriptedHotkey *hotkey = nullptr;
    // Copied into the hotkey as it is made, so a test has to change it before calling arm().
    bool acceptHotkey = true;
    int displaysMade = 0;
    // Kept in the rig and not in the hotkey, so the count can still be read after the session has
    // let the hotkey go.
    int unregistrations = 0;

    std::unique_ptr<MirelSession> make()
    {
        MirelSession::Dependencies deps;
        deps.preferences = &preferences;
        // The variable's name is ignored: whichever one the session asks for, it reads
        // `environment`.
        deps.environment = [this](const char *) {
            return environment;
        };
        deps.makeHotkey = [this] {
            auto made = std::make_unique<ScriptedHotkey>();
            made->accept = acceptHotkey;
            made->unregistrations = &unregistrations;
            // Taken before the return, which hands ownership to the caller.
            hotkey = made.get();
            return made;
        };
        // The session owns its display; the rig's double records for it.
        deps.makeFeedback = [this] {
            ++displaysMade;
            return std::make_unique<Forwarding>(feedback);
        };
        deps.coordinator = [this] {
            return dependencies();
        };
        return std::make_unique<MirelSession>(deps);
    }

    // Passes each call on to the rig's recorder. The session can destroy this object on disarming,
    // while the recorded calls stay in the rig for the test to read.
    struct Forwarding : ph::dictation::DictationFeedbackPresenting
    {
        explicit Forwarding(RecordingFeedback &to)
            : target(to)
        { }
        RecordingFeedback &target;
        void show(const DictationFeedbackState &s) override { target.show(s); }
        void update(const DictationFeedbackState &s) override { target.update(s); }
        void setLevel(float l) override { target.setLevel(l); }
        void setMode(const QString &m) override { target.setMode(m); }
        void showError(const QString &m) override { target.showError(m); }
        void hide() override { target.hide(); }
    };
};

} // namespace

class TestMirelSession : public QObject
{
    Q_OBJECT

private slots:
    void enablement_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("armed");
        QTest::newRow("PH_MIREL=1, switch off") << "1" << false << true;
        // A value of 0 does not overrule the stored switch. Either source is enough to arm: the
        // value "1" or the switch.
        QTest::newRow("PH_MIREL=0, switch on") << "0" << true << true;
        QTest::newRow("neither") << "" << false << false;
        QTest::newRow("PH_MIREL=true is not 1") << "true" << false << false;
    }
    void enablement()
    {
        QFETCH(QString, environment);
        QFETCH(bool, stored);
        QFETCH(bool, armed);
        LogRecorder log;
        SessionRig rig;
        rig.environment = environment;
        rig.defaults.set(QStringLiteral("mirelEnabled"), stored);
        auto session = rig.make();
        session->arm();
        QCOMPARE(session->isArmed(), armed);
        QCOMPARE(session->coordinator() != nullptr, armed);
        // The shorter text is also part of the "PH_MIREL: MIREL armed" line, so arming gives two
        // matches here and one in the next check.
        QCOMPARE(log.count(QStringLiteral("MIREL armed")), armed ? 2 : 0); // info and the debug line
        QCOMPARE(log.count(QStringLiteral("PH_MIREL: MIREL armed")), armed ? 1 : 0);
        QCOMPARE(rig.hotkey != nullptr, armed);
    }

    void armingTwiceArmsOnce()
    {
        LogRecorder log;
        SessionRig rig;
        rig.environment = QStringLiteral("1");
        auto session = rig.make();
        session->arm();
        DictationCoordinator *coordinator = session->coordinator();
        session->arm();
        // The same pointer shows that the second arm() kept the running coordinator and did not
        // build another.
        QCOMPARE(session->coordinator(), coordinator);
        QCOMPARE(rig.displaysMade, 1);
        QCOMPARE(rig.hotkey->registrations, 1);
        QCOMPARE(log.count(QStringLiteral("PH_MIREL: MIREL armed")), 1);
    }

    void refusedHotkeyStillArms()
    {
        LogRecorder log;
        SessionRig rig;
        rig.environment = QStringLiteral("1");
        rig.acceptHotkey = false;
        auto session = rig.make();
        session->arm();
        QVERIFY(session->isArmed());
        // A refusal does not stop the arming. It is recorded twice, in the session and in the
        // preferences, and both must say so.
        QVERIFY(!session->registrationOK());
        QVERIFY(!rig.preferences.hotkeyRegistrationOK());
        QVERIFY(log.contains(QStringLiteral("MIREL armed — hotkey F5 registration REJECTED by the OS")));
        session->disarm();
        // Disarming sets the preference back to true, as no refused hotkey is left to warn about,
        // while the session's own answer stays false.
        QVERIFY(rig.preferences.hotkeyRegistrationOK());
        QVERIFY(!session->registrationOK());
    }

    void disarmingADisarmedSessionDoesNothing()
    {
        LogRecorder log;
        SessionRig rig;
        auto session = rig.make();
        // Set to false as a marker: a disarm that did its work would turn it back to true, so the
        // false below shows that disarm() returned early.
        rig.preferences.setHotkeyRegistrationOK(false);
        session->disarm();
        QVERIFY(!log.contains(QStringLiteral("disarmed")));
        QVERIFY(!rig.preferences.hotkeyRegistrationOK());
    }

    // Switching dictation off mid-take: the recording stops, nothing is
    // transcribed or inserted, the display hides, and a late action from the
    // hotkey finds no coordinator.
    void disarmMidTakeStopsAndDiscards()
    {
        SessionRig rig;
        rig.environment = QStringLiteral("1");
        auto session = rig.make();
        session->arm();
        // Copied out while the hotkey exists, so that it can be called after disarm() the way a
        // late event would.
        auto handler = rig.hotkey->handler;
        handler(HotkeyAction::StartRecording);
        QVERIFY(session->coordinator()->isInFlight());
        QCOMPARE(rig.server.openSources(), QStringList {QStringLiteral("mic")});
        rig.speak();
        session->disarm();
        QVERIFY(rig.server.openSources().isEmpty());
        QCOMPARE(rig.feedback.calls.last(), QStringLiteral("hide"));
        QVERIFY(!rig.feedback.visible);
        handler(HotkeyAction::StopRecording);
        // A late start is the riskier action, since it could open the microphone again; the empty
        // source list below rules that out.
        handler(HotkeyAction::StartRecording);
        QVERIFY(rig.transcriber.calls.empty());
        QVERIFY(rig.server.openSources().isEmpty());
        QVERIFY(rig.inserter.inserted.empty());
    }

    void hotkeyActionsDriveTheCoordinator()
    {
        SessionRig rig;
        rig.environment = QStringLiteral("1");
        auto session = rig.make();
        session->arm();
        rig.hotkey->handler(HotkeyAction::StartRecording);
        rig.speak();
        // An action of Nothing must leave the take running, as the next check shows.
        rig.hotkey->handler(HotkeyAction::Nothing);
        QVERIFY(session->coordinator()->isInFlight());
        rig.hotkey->handler(HotkeyAction::StopRecording);
        QCOMPARE(rig.transcriber.calls.size(), size_t(1));
        rig.transcriber.answer(0, QStringLiteral("hello there"));
        // The insertion may come later from the event loop, so it is waited for, whereas the
        // transcriber call above is expected at once.
        QTRY_COMPARE(rig.inserter.inserted.size(), size_t(1));
    }

    void followsTheSwitch()
    {
        SessionRig rig;
        auto session = rig.make();
        session->followSwitch();
        // With the switch off, arm() does nothing even though the session is already following the
        // switch.
        session->arm();
        QVERIFY(!session->isArmed());
        rig.preferences.setMirelEnabled(true);
        // Checked without running the event loop, so the change of the preference has to arm the
        // session directly.
        QVERIFY(session->isArmed());
        rig.preferences.setMirelEnabled(false);
        QVERIFY(!session->isArmed());
        // The first arm() made no hotkey, so the one unregistration belongs to the arming through
        // the switch.
        QCOMPARE(rig.unregistrations, 1);
    }
};

QTEST_GUILESS_MAIN(TestMirelSession)
#include "tst_mirelsession.moc"
