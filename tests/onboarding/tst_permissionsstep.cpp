// The permissions step's model and its microphone meter over the in-memory
// sound server: the channels' captions and calls to action, probes run again
// from the switches (which the onboarding's readiness follows), the meter
// following the window, and a stop that always closes the microphone.

#include "SetupFixture.h"

#include "capture/PermissionService.h"
#include "onboarding/Capability.h"
#include "onboarding/CapabilityListModel.h"
#include "onboarding/OnboardingMicMeter.h"
#include "onboarding/OnboardingPermissionsModel.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace ph;
using namespace ph::onboarding;
using ph::capture::PermissionService;
using ph::test::SetupFixture;

namespace {

const QString kOff = QStringLiteral("Nothing yet. Your microphone is off.");
const QString kListening = QStringLiteral("Listening. Say something and you will see it move.");
const QString kHeard = QStringLiteral("We can hear your side.");
const QString kMicTrouble = QStringLiteral(
    "We could not open your microphone. Check that it is connected and not muted in your sound settings.");
const QString kPaused = QStringLiteral("Your microphone is on. Come back to this window to see it move.");
const QString kSilent = QStringLiteral("Silent. Without this, half of every call is missing.");
const QString kProspect = QStringLiteral("We can hear the prospect too.");
const QString kSoundTrouble = QStringLiteral("We could not record this computer's sound. Check that an output "
                                             "device is connected and not muted in your sound settings.");

} // namespace

class TestPermissionsStep : public QObject
{
    Q_OBJECT

private slots:
    // What the "You" row says in each state of the microphone and its meter.
    // "We can hear your side." needs a level above 0.02; a meter that could
    // not open the microphone says so, and a stopped one says it is paused.
    void microphoneCaption_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("refused"); // the server refuses the microphone
        QTest::addColumn<float>("amplitude"); // 0: nothing spoken
        QTest::addColumn<bool>("windowActive");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("running");

        QTest::newRow("off") << false << false << 0.0f << true << kOff << "Turn on my mic" << false;
        QTest::newRow("listening") << true << false << 0.0f << true << kListening << "" << true;
        QTest::newRow("spoken") << true << false << 0.1f << true << kHeard << "" << true;
        // rms 0.003 reads as 0.015: not above 0.02.
        QTest::newRow("too quiet") << true << false << 0.003f << true << kListening << "" << true;
        QTest::newRow("meter failed") << true << true << 0.0f << true << kMicTrouble << "Try again" << false;
        QTest::newRow("window inactive") << true << false << 0.0f << false << kPaused << "" << false;
    }
    void microphoneCaption()
    {
        QFETCH(bool, granted);
        QFETCH(bool, refused);
        QFETCH(float, amplitude);
        QFETCH(bool, windowActive);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(bool, running);

        SetupFixture f;
        QVERIFY(f.start());
        f.setPermissions(granted, false);
        if (refused) {
            f.audio.refuseSource(QStringLiteral("mic"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^meter start failed: .+")));
        }
        OnboardingPermissionsModel model;
        model.setOnboarding(f.state.get());
        model.setWindowActive(windowActive);
        model.begin();
        QVERIFY(!model.isChecking());
        QTRY_VERIFY(!model.meter()->isStarting());
        if (amplitude > 0) {
            f.speak(0.5, amplitude);
            QTRY_VERIFY(model.micLevel() > 0);
        }
        QCOMPARE(model.micCaption(), caption);
        QCOMPARE(model.micAction(), action);
        QCOMPARE(model.meter()->isRunning(), running);
        QCOMPARE(f.audio.openSources().contains(QStringLiteral("mic")), running);
        QCOMPARE(model.systemCaption(), kSilent);
        QVERIFY(!model.canContinue());
        QVERIFY(model.showLater());
    }

    // A switch that is off probes its channel on every click: a failure
    // keeps it off and says what to check, and the next click tries again.
    void aClickProbesAgain_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("live");
        QTest::newRow("microphone") << true << kMicTrouble << kListening;
        QTest::newRow("computer sound") << false << kSoundTrouble << kProspect;
    }
    void aClickProbesAgain()
    {
        QFETCH(bool, microphone);
        QFETCH(QString, trouble);
        QFETCH(QString, live);

        SetupFixture f;
        QVERIFY(f.start());
        f.setPermissions(false, false);
        // The device is unplugged.
        auto unplugged = platform::audio::FakeAudioServer::desktopState();
        if (microphone) {
            unplugged.sources.removeIf([](const auto &device) { return !device.isMonitor; });
            unplugged.defaultSource.clear();
        } else {
            unplugged.sinks.clear();
            unplugged.defaultSink.clear();
        }
        f.audio.setState(unplugged);
        OnboardingPermissionsModel model;
        model.setOnboarding(f.state.get());
        model.begin();
        const auto click = [&] {
            microphone ? model.turnOnMic() : model.letItHearThem();
        };
        const auto caption = [&] {
            return microphone ? model.micCaption() : model.systemCaption();
        };
        const auto probing = [&] {
            return microphone ? model.micProbing() : model.systemProbing();
        };

        click();
        QVERIFY(probing());
        QTRY_VERIFY(!probing());
        QCOMPARE(caption(), trouble);
        QCOMPARE(microphone ? model.micAction() : model.systemAction(), QStringLiteral("Try again"));
        QVERIFY(microphone ? model.micTrouble() : model.systemTrouble());
        QVERIFY(!(microphone ? model.micLive() : model.systemLive()));

        // The device is back: the next click opens it.
        f.audio.setState(platform::audio::FakeAudioServer::desktopState());
        click();
        QTRY_VERIFY(microphone ? model.micLive() : model.systemLive());
        QTRY_COMPARE(caption(), live);
        QVERIFY(!(microphone ? model.micTrouble() : model.systemTrouble()));
        if (!microphone) {
            QVERIFY(f.app.defaults.boolValue(QString::fromLatin1(PermissionService::kAudioTapRequestedKey)));
            QVERIFY(f.app.defaults.boolValue(QString::fromLatin1(PermissionService::kAudioTapGrantedKey)));
        }
        // The onboarding's own permissions (the dock's "Hearing the call")
        // follow what the switch recorded.
        QVERIFY(microphone ? f.permissions.hasMicPermission() : f.permissions.hasAudioCapturePermission());
    }

    // Both switches on: the dock's "Hearing the call" is armed.
    void bothSwitchesArmHearing()
    {
        SetupFixture f;
        QVERIFY(f.start());
        f.setPermissions(false, false);
        OnboardingPermissionsModel model;
        model.setOnboarding(f.state.get());
        model.begin();
        const auto hearing = [&] {
            return f.state->capabilities()->capabilities().first();
        };
        QCOMPARE(hearing().id, QStringLiteral("hearing"));
        QVERIFY(!hearing().isArmed());
        model.turnOnMic();
        QTRY_VERIFY(model.micLive());
        QCOMPARE(hearing().state.kind, Capability::Kind::Partial);
        model.letItHearThem();
        QTRY_VERIFY(model.systemLive());
        QVERIFY(hearing().isArmed());
    }

    // The window goes to the background: the meter closes the microphone and
    // the bars rest. Back in front: the flags are read again, the recorder
    // warms up and the meter opens the microphone again.
    void theMeterFollowsTheWindow()
    {
        SetupFixture f;
        QVERIFY(f.start());
        f.setPermissions(true, false);
        OnboardingPermissionsModel model;
        model.setOnboarding(f.state.get());
        model.begin();
        QCOMPARE(f.warmUps, 1);
        QTRY_VERIFY(model.meter()->isRunning());
        f.speak(0.3);
        QTRY_VERIFY(model.micLevel() > 0.3);

        model.setWindowActive(false);
        QVERIFY(!model.meter()->isRunning());
        QCOMPARE(model.micLevel(), 0.0);
        QTRY_VERIFY(f.audio.openSources().isEmpty());
        QCOMPARE(model.micCaption(), kHeard); // heard earlier, and said so

        // Allowed meanwhile elsewhere (another instance probed it).
        f.app.defaults.set(QString::fromLatin1(PermissionService::kAudioTapGrantedKey), true);
        model.setWindowActive(true);
        QCOMPARE(f.warmUps, 2);
        QVERIFY(model.systemLive());
        QTRY_VERIFY(model.meter()->isRunning());
        // The microphone, and the monitor of what the computer plays for the
        // "Them" bars.
        QTRY_COMPARE(f.audio.openSources().size(), 2);
        QVERIFY(f.audio.openSources().contains(QStringLiteral("mic")));
        QVERIFY(model.canContinue());
        QVERIFY(!model.showLater());

        model.leave();
        QTRY_VERIFY(f.audio.openSources().isEmpty());
    }

    // Both channels already live: the step moves on at once, to the
    // enrolment or past it when that was done before.
    void bothLiveMovesOn_data()
    {
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<OnboardingStep>("next");
        QTest::newRow("not enrolled") << false << OnboardingStep::Enrollment;
        QTest::newRow("enrolled") << true << OnboardingStep::Analysis;
    }
    void bothLiveMovesOn()
    {
        QFETCH(bool, enrolled);
        QFETCH(OnboardingStep, next);
        SetupFixture f;
        QVERIFY(f.start());
        f.state->setStep(OnboardingStep::Permissions);
        f.setPermissions(true, true);
        f.setEnrolled(enrolled);
        OnboardingPermissionsModel model;
        model.setOnboarding(f.state.get());
        model.begin();
        QCOMPARE(f.state->step(), next);
        QVERIFY(model.isChecking());
        QVERIFY(!model.meter()->isRunning());
        QVERIFY(!model.meter()->isStarting());
    }

    // "Set this up later" goes on to the enrolment just as Continue would,
    // and the microphone closes.
    void laterGoesOnToTheEnrollment()
    {
        SetupFixture f;
        QVERIFY(f.start());
        f.state->setStep(OnboardingStep::Permissions);
        f.setPermissions(true, false);
        OnboardingPermissionsModel model;
        model.setOnboarding(f.state.get());
        model.begin();
        QVERIFY(model.showLater());
        QCOMPARE(model.continueLabel(), QStringLiteral("Continue"));
        model.continueToEnrollment();
        QCOMPARE(f.state->step(), OnboardingStep::Enrollment);
        QTRY_VERIFY(f.audio.openSources().isEmpty());
    }

    void barHeights_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("expected");
        QTest::newRow("off") << false << 0.9 << 0.86 << 26.0 << 3.0;
        QTest::newRow("resting") << true << 0.0 << 0.86 << 100.0 << 0.06 * 0.86 * 100;
        QTest::newRow("below the rest") << true << 0.05 << 0.86 << 100.0 << 0.06 * 0.86 * 100;
        QTest::newRow("at the rest") << true << 0.06 << 0.86 << 100.0 << 0.06 * 0.86 * 100;
        QTest::newRow("half") << true << 0.5 << 0.86 << 26.0 << 0.5 * 0.86 * 26;
        QTest::newRow("never under 3") << true << 0.0 << 0.28 << 26.0 << 3.0;
    }
    void barHeights()
    {
        QFETCH(bool, live);
        QFETCH(double, level);
        QFETCH(double, factor);
        QFETCH(double, height);
        QFETCH(double, expected);
        QVERIFY(qFuzzyCompare(OnboardingPermissionsModel::barHeight(live, level, factor, height), expected));
        QCOMPARE(OnboardingPermissionsModel::factors().size(), 15);
    }

    // A stop while a start still opens the microphone closes it when the
    // start completes; a start after that opens one of its own.
    void aStopDuringAStartClosesTheMicrophone()
    {
        SetupFixture f;
        OnboardingMicMeter meter;
        QSignalSpy levels(&meter, &OnboardingMicMeter::levelArrived);
        meter.start();
        QVERIFY(meter.isStarting());
        meter.stop();
        QVERIFY(!meter.isStarting());
        QTest::qWait(200);
        QTRY_VERIFY(f.audio.openSources().isEmpty());
        f.speak(0.3);
        QTest::qWait(100);
        QCOMPARE(levels.count(), 0);
        QCOMPARE(meter.level(), 0.0);

        meter.start();
        meter.stop();
        meter.start();
        QCOMPARE(meter.startCount(), 3);
        QTRY_VERIFY(meter.isRunning());
        QTest::qWait(100);
        QCOMPARE(f.audio.openSources(), QStringList({"mic"}));
        meter.stop();
        QTRY_VERIFY(f.audio.openSources().isEmpty());
    }

    // Only a level above 0.02 counts as heard; it stays heard after a stop,
    // which drops the level to 0.
    void heardLevels_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("heard");
        QTest::newRow("exactly 0.02") << 0.02 << false;
        QTest::newRow("0.0201") << 0.0201 << true;
        QTest::newRow("silence") << 0.0 << false;
    }
    void heardLevels()
    {
        QFETCH(double, level);
        QFETCH(bool, heard);
        SetupFixture f;
        OnboardingMicMeter meter;
        meter.takeLevel(0.5); // stopped: dropped
        QVERIFY(!meter.heardAnything());
        meter.start();
        QTRY_VERIFY(meter.isRunning());
        meter.takeLevel(level);
        QCOMPARE(meter.level(), level);
        QCOMPARE(meter.heardAnything(), heard);
        meter.stop();
        QCOMPARE(meter.level(), 0.0);
        QCOMPARE(meter.heardAnything(), heard);
    }
};

QTEST_GUILESS_MAIN(TestPermissionsStep)
#include "tst_permissionsstep.moc"
