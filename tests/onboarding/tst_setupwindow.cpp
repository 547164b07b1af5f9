// The permissions and voice enrolment screens in a real window on the test
// services' X server, recording from their PulseAudio: espeak-ng speaks into
// the fake microphone. The permissions step's switches probe the microphone
// and the computer's sound, and the speech moves the "You" bars and caption;
// the enrolment reads into the calibration recorder (a scripted recognizer
// stands in for the model) and a correction is taught. Leaving either step,
// or closing its window mid-step, leaves no recording of ours on the server.

#include "capture/PulseTestTools.h"
#include "dashboard/AppFixture.h"
#include "SetupHost.h"
#include "support/ScriptedRecognizer.h"

#include "capture/AudioCaptureService.h"
#include "capture/PermissionService.h"
#include "devserver/OnboardingRoutes.h"
#include "onboarding/OnboardingEnrollmentModel.h"
#include "onboarding/OnboardingMicMeter.h"
#include "onboarding/OnboardingPermissionsModel.h"
#include "onboarding/SetupServices.h"
#include "platform/audio/AudioServer.h"
#include "recorder/OrvoEnrollmentRecorder.h"
#include "recorder/OrvoStores.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

// These tests check the screens from two sides: what the model and the drawn items say, and what
// pactl lists as recordings of this process. A Fixture signs in, installs SetupServices whose
// recorder captures from the shared AudioServer, and plays synthesized speech into the fake
// devices. Since the server is a separate process, its answers lag behind the clicks and are
// polled with long timeouts. The sound server outlives each test, so cleanup waits until no
// recording of this process remains before the next one starts.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_OnboardingPlugin)

using namespace ph;
using namespace ph::onboarding;
using ph::test::QmlWarnings;
using ph::test::SetupHost;

namespace {

// The recordings (source-outputs) the sound server lists for this process.
int ourSourceOutputs()
{
    // A failed pactl gives -1, which matches neither the 0 nor the 1 the tests expect, so a broken
    // tool is not mistaken for a closed microphone.
    QByteArray listing;
    if (!test::runTool(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")}, &listing))
        return -1;
    // The quotes are part of the search: for process 123 the text ends in "123", which does not
    // match process 1234.
    const QByteArray ours
        = "application.process.id = \"" + QByteArray::number(QCoreApplication::applicationPid()) + '"';
    return int(listing.count(ours));
}

// Members are destroyed in reverse order, so their order here matters: the players and the host go
// before the flow and the dictionary, and the app with its defaults goes last because others refer
// to it.
struct Fixture
{
    test::AppFixture app;
    QTemporaryDir folder;
    QTemporaryDir speechDir;
    // Built from app.defaults, so app has to be declared above it.
    capture::PermissionService permissions {platform::audio::AudioServer::shared(), app.defaults};
    // Empty until start() has succeeded, because the flow is made only after sign-in.
    std::unique_ptr<OnboardingFlow> flow;
    // A test may put another recognizer here after construction, as long as it does so before the
    // reading starts.
    std::shared_ptr<test::ScriptedRecognizer> recognizer = std::make_shared<test::ScriptedRecognizer>();
    std::unique_ptr<recorder::OrvoDictionaryStore> dictionary;
    SetupHost host;

    // Installs the services process-wide, so they must be in place before a view is shown and
    // removed before this object is gone.
    Fixture()
    {
        dictionary = std::make_unique<recorder::OrvoDictionaryStore>(folder.path());
        SetupServices services;
        services.defaults = &app.defaults;
        services.dictionary = dictionary.get();
        services.makeRecorder = [this] {
            recorder::OrvoEnrollmentRecorder::Services parts;
            // Reads the member when the loader is called, not when the services are installed.
            // That is how a recognizer assigned later by a test is the one used.
            parts.loader = [this](const QString &path) {
                return test::ScriptedRecognizer::loader(recognizer)(path);
            };
            // Returns a path so that the recorder has a model to ask for; what the loader gives
            // back is the scripted recognizer.
            parts.modelPath = [] {
                return std::optional<QString>(QStringLiteral("/models/test.bin"));
            };
            // Capture goes through the shared AudioServer, so a reading appears in pactl's list
            // like other recordings.
            parts.makeCapture = [this] {
                return std::make_unique<capture::AudioCaptureService>(
                    false, false, platform::audio::AudioServer::shared(), app.defaults);
            };
            return std::make_unique<recorder::OrvoEnrollmentRecorder>(std::move(parts));
        };
        SetupServices::install(std::move(services));
    }
    ~Fixture()
    {
        // The view is closed while its services still exist. Then empty services replace the
        // installed ones, whose lambdas hold a pointer to this object and would otherwise outlive
        // it.
        host.close();
        SetupServices::install({});
    }

    // When sign-in fails it returns false and leaves the flow null, so callers wrap it in QVERIFY
    // before going on.
    bool start()
    {
        if (!app.signIn())
            return false;
        flow = std::make_unique<OnboardingFlow>(app.auth, permissions, app.defaults);
        return true;
    }
    // Dereferences the flow, so it may be called only after start() has returned true.
    OnboardingState *state() const { return flow->state(); }

    // Speaks `text` into the fake microphone (in the background).
    QProcess *say(const QString &text)
    {
        // Deletes the previous phrase's file first, so that old speech cannot be played in place
        // of the new text.
        QFile::remove(speechDir.filePath(QStringLiteral("speech.wav")));
        return test::play(test::speechFile(speechDir, text), QStringLiteral("ph_mic_feed"), &players);
    }
    // Declared last and so destroyed first, before the host and the app.
    QObject players;
};

} // namespace

class TestSetupWindow : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

private slots:
    // Runs once before the tests, and a failure here keeps them from running. It separates a
    // missing X server, PulseAudio or espeak-ng from a fault in the screens.
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "No X server: run the tests through tools/test-services");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(test::pulseAvailable(), test::kServicesHint);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(), "espeak-ng is missing");
        // The fake devices become the server's defaults, so that code which opens the default
        // microphone or listens to the default output gets these.
        QVERIFY(test::setDefaultSink(QStringLiteral("ph_speaker")));
        QVERIFY(
            test::runTool(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), QStringLiteral("ph_mic")}));
    }
    void init() { QmlWarnings::seen().clear(); }
    void cleanup()
    {
        QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n')));
        // The test's Fixture is already destroyed here, so this counts what outlived it. The
        // server may take a moment to drop a closed stream, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 0, 10'000);
    }

    // Both switches probe the real server; speech into the fake microphone
    // moves the bars and turns the caption; Continue goes on to the enrolment
    // and closes the microphone.
    void permissionsHearTheMicrophone()
    {
        Fixture f;
        QVERIFY(f.start());
        // Both grants are turned off before the view is shown; with both on, the step would move
        // on at once and there would be no switches to click.
        f.app.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), false);
        f.app.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), false);
        f.state()->setStep(OnboardingStep::Permissions);
        QVERIFY(f.host.show(QStringLiteral("OnboardingPermissionsView"), f.state(), f.flow.get(), {1200, 820}));
        // The meter stops while the window is inactive, so the test has to wait for a truly active
        // window before it expects listening.
        QVERIFY(QTest::qWaitForWindowActive(f.host.view.get()));
        auto *model = f.host.model<OnboardingPermissionsModel>();
        QVERIFY(model);
        QTRY_VERIFY(f.host.item(QStringLiteral("permissionsMain")));
        // A baseline: showing the step does not open the microphone by itself when the grant is
        // off.
        QCOMPARE(ourSourceOutputs(), 0);

        QVERIFY(f.host.click(test::findItem(f.host.item(QStringLiteral("youRow")), QStringLiteral("switch"))));
        QTRY_VERIFY_WITH_TIMEOUT(model->meter()->isRunning(), 10'000);
        // The model's word that the meter runs is checked against the server, which must list
        // exactly one recording.
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 1, 10'000);
        QCOMPARE(f.host.textIn(QStringLiteral("youRow"), QStringLiteral("caption")),
                 QStringLiteral("Listening. Say something and you will see it move."));

        QQuickItem *bar = test::findItem(f.host.item(QStringLiteral("youRow")), QStringLiteral("bar3"));
        QVERIFY(bar);
        const double resting = bar->height();
        // The bar rises and falls with the voice, so the peak is kept across polls. With a rest of
        // 4, a single poll that sees 9 is enough, even if the bar is back at 5 on the next one.
        double highest = resting;
        f.say(QStringLiteral("Hello, can you hear me? This is a test of the microphone."));
        // Polls while running the event loop, which the animation and the incoming sound need; a
        // blocking sleep would freeze the bars.
        QVERIFY(QTest::qWaitFor(
            [&] {
                highest = std::max(highest, bar->height());
                return highest > resting * 2;
            },
            15'000));
        QTRY_COMPARE_WITH_TIMEOUT(f.host.textIn(QStringLiteral("youRow"), QStringLiteral("caption")),
                                  QStringLiteral("We can hear your side."), 10'000);

        QVERIFY(f.host.click(test::findItem(f.host.item(QStringLiteral("themRow")), QStringLiteral("switch"))));
        QTRY_VERIFY_WITH_TIMEOUT(model->canContinue(), 10'000);
        QCOMPARE(f.host.textIn(QStringLiteral("themRow"), QStringLiteral("caption")),
                 QStringLiteral("We can hear the prospect too."));
        // What the computer plays moves the "Them" bars.
        QQuickItem *themBar = test::findItem(f.host.item(QStringLiteral("themRow")), QStringLiteral("bar3"));
        QVERIFY(themBar);
        const double themResting = themBar->height();
        double themHighest = themResting;
        // say() is not used, because it feeds the microphone; this phrase goes to the speaker. The
        // old file therefore has to be deleted here as well.
        QFile::remove(f.speechDir.filePath(QStringLiteral("speech.wav")));
        test::play(test::speechFile(f.speechDir, QStringLiteral("Thanks for having us today, shall we begin?")),
                   QStringLiteral("ph_speaker"), &f.players);
        QVERIFY(QTest::qWaitFor(
            [&] {
                themHighest = std::max(themHighest, themBar->height());
                return themHighest > themResting * 2;
            },
            15'000));
        QVERIFY(f.host.click(f.host.item(QStringLiteral("permissionsContinueButton"))));
        QTRY_COMPARE(f.state()->step(), OnboardingStep::Enrollment);
        // Checked while the Fixture is still alive, so it is leaving the step that closes the
        // recordings, not the destructor.
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 0, 10'000);
    }

    // Closing the window while the meter listens (quitting mid-step) closes
    // the microphone.
    void closingMidStepClosesTheMicrophone()
    {
        Fixture f;
        QVERIFY(f.start());
        // Only the microphone is granted. That starts the meter without a click, while the missing
        // second grant keeps the step from moving on.
        f.app.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        f.app.defaults.set(QString::fromLatin1(capture::PermissionService::kAudioTapGrantedKey), false);
        f.state()->setStep(OnboardingStep::Permissions);
        QVERIFY(f.host.show(QStringLiteral("OnboardingPermissionsView"), f.state(), f.flow.get(), {880, 820}));
        QVERIFY(QTest::qWaitForWindowActive(f.host.view.get()));
        auto *model = f.host.model<OnboardingPermissionsModel>();
        QTRY_VERIFY_WITH_TIMEOUT(model->meter()->isRunning(), 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 1, 10'000);
        // Closes only the window; the services and the flow remain, so the view's own teardown has
        // to release the microphone.
        f.host.close();
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 0, 10'000);
    }

    // espeak-ng reads the lines into the calibration recorder; the scripted
    // recognizer hears the first name, an ordinary word for the company
    // (never offered) and a near word for the competitor, which is taught:
    // one correction stored, the demo cue shown, and the enrolment marked done.
    void enrollmentTeachesAWord()
    {
        Fixture f;
        QVERIFY(f.start());
        // The route is replaced before the view is shown, so the lines to read are built from
        // these names.
        nlohmann::json report = devserver::OnboardingRoutes::sampleReport();
        report["company_name"] = "Acme";
        report["main_competitors"] = nlohmann::json::array({"Gongly"});
        f.app.server.route("GET", QStringLiteral("/api/onboarding/reports/"),
                           devserver::Reply::json(200, QByteArray::fromStdString(report.dump())));
        f.state()->setStep(OnboardingStep::Enrollment);
        const QString heard
            = QStringLiteral("Hi, this is Demo from acne. A lot of folks ask Demo how we stack up against Gonglee.");
        // Twelve copies of the same text, so that repeated passes over the growing recording keep
        // giving the same transcript. Assigned after the Fixture was built, which works because
        // the loader looks the member up when called.
        f.recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList(12, heard));

        QVERIFY(f.host.show(QStringLiteral("OnboardingEnrollmentView"), f.state(), f.flow.get(), {1200, 900}));
        QVERIFY(QTest::qWaitForWindowActive(f.host.view.get()));
        auto *model = f.host.model<OnboardingEnrollmentModel>();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(f.host.text(QStringLiteral("line2")).contains(QLatin1String("Gongly")), 10'000);
        // The order matters: first name, company, competitor is also the order of the review rows
        // 0, 1 and 2 below.
        QCOMPARE(model->names(), (QStringList {"Demo", "Acme", "Gongly"}));

        QVERIFY(f.host.click(f.host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(model->isRecording(), 10'000);
        QCOMPARE(ourSourceOutputs(), 1);
        QProcess *speech = f.say(QStringLiteral("Hi, this is Demo from Acme. Thanks for making time today. A lot of "
                                                "folks ask Demo how we stack up against Gongly."));
        // Waits for the player to finish, so the whole phrase has been sent before the reading is
        // ended.
        QVERIFY(speech->waitForFinished(20'000));
        // The transcript is scripted and would not prove that sound arrived; more than 48,000
        // recorded samples do.
        QTRY_VERIFY_WITH_TIMEOUT(model->recorder().recordedSampleCount() > 16'000 * 3, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.host.text(QStringLiteral("heardText")), heard, 10'000);
        QVERIFY(f.host.click(f.host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(model->phase(), OnboardingEnrollmentModel::Phase::Review, 10'000);
        // The microphone is released as soon as the review begins, not only when the step is left.
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 0, 10'000);

        const auto texts = [&] {
            QStringList list;
            for (int i = 0; i < 3; ++i)
                list.append(f.host.textIn(QStringLiteral("reviewRow%1").arg(i), QStringLiteral("rowText")));
            return list;
        };
        // Waits for the last row's item before the texts are read, since the view may create the
        // rows after the model has reached Review.
        QTRY_VERIFY(f.host.item(QStringLiteral("reviewRow2")));
        const QStringList rows = texts();
        QVERIFY2(rows.at(0).contains(QLatin1String("Demo")) && rows.at(0).startsWith(QLatin1String("Got it: ")),
                 qPrintable(rows.at(0)));
        // The text has a typographic apostrophe, which Latin-1 cannot hold, so this literal is a
        // QStringLiteral where its neighbours use QLatin1String.
        QVERIFY2(rows.at(1).startsWith(QStringLiteral("Didn’t quite catch"))
                     && rows.at(1).contains(QLatin1String("Acme")),
                 qPrintable(rows.at(1)));
        QVERIFY2(rows.at(2).contains(QLatin1String("Heard \"Gonglee\". Teach it ")), qPrintable(rows.at(2)));
        // Checked before teaching too, so that the later check proves it was the correction that
        // revealed the cue.
        QVERIFY(!f.state()->cueRevealed());

        QVERIFY(f.host.click(f.host.shown(QStringLiteral("teachButton"))));
        QTRY_COMPARE(f.dictionary->entries().size(), 1);
        // The correction runs from what was heard to the name as spelled in the report.
        QCOMPARE(f.dictionary->entries().first().from, QStringLiteral("Gonglee"));
        QCOMPARE(f.dictionary->entries().first().to, QStringLiteral("Gongly"));
        QVERIFY(f.state()->cueRevealed());
        // The same row changes its text in place once the word is taught.
        QTRY_VERIFY(f.host.textIn(QStringLiteral("reviewRow2"), QStringLiteral("rowText"))
                        .startsWith(QStringLiteral("Got it. We’ll write ")));

        QVERIFY(f.host.click(f.host.item(QStringLiteral("enrollmentPrimaryButton"))));
        // Only leaving the enrolment is required; which step follows is not fixed by this test.
        QTRY_VERIFY(f.state()->step() != OnboardingStep::Enrollment);
        QVERIFY(f.app.defaults.boolValue(QString::fromLatin1(OnboardingState::kEnrollmentDoneKey)));
    }

    // Closing the window while the recorder listens closes the microphone.
    void closingMidReadingClosesTheMicrophone()
    {
        Fixture f;
        QVERIFY(f.start());
        f.state()->setStep(OnboardingStep::Enrollment);
        QVERIFY(f.host.show(QStringLiteral("OnboardingEnrollmentView"), f.state(), f.flow.get(), {880, 820}));
        QVERIFY(QTest::qWaitForWindowActive(f.host.view.get()));
        auto *model = f.host.model<OnboardingEnrollmentModel>();
        QVERIFY(f.host.click(f.host.item(QStringLiteral("enrollmentPrimaryButton"))));
        // No speech is fed here: the click alone has to open the microphone, and the server then
        // lists one recording.
        QTRY_VERIFY_WITH_TIMEOUT(model->isRecording(), 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 1, 10'000);
        // The button is not pressed a second time, so closing the window has to end the reading by
        // itself.
        f.host.close();
        QTRY_COMPARE_WITH_TIMEOUT(ourSourceOutputs(), 0, 10'000);
    }
};

// Written by hand because the variable must be set before QGuiApplication is constructed, which is
// when Qt picks its platform. It overrides a value set outside, and initTestCase confirms the
// choice.
int main(int argc, char **argv)
{
    // A real window on the X server, not the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestSetupWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setupwindow.moc"
