// The permissions and voice enrolment screens, offscreen, in every state at
// the two widths the onboarding is drawn at (wide and collapsed), driven
// through their own controls over the in-memory sound server. Every state is
// saved as a picture; a blank picture or a QML warning fails the test.

#include "SetupFixture.h"
#include "SetupHost.h"
#include "support/ReadOnlyFolder.h"
#include "support/StalledModelHost.h"

#include "devserver/OnboardingRoutes.h"
#include "onboarding/OnboardingEnrollmentModel.h"
#include "onboarding/OnboardingMicMeter.h"
#include "onboarding/OnboardingPermissionsModel.h"

#include <QFileInfo>
#include <QtQml/qqmlextensionplugin.h>

// Each test builds a SetupFixture, puts the onboarding state on one step, shows a single QML view
// through SetupHost, then alternates clicks on items found by object name with checks on the model
// and on what is drawn. The fixture supplies the surroundings the view reacts to: the sound
// server's devices, the speech, the recognizer, the dictionary and the report route. These have to
// be arranged before the show or click that reads them. Results often arrive through the event
// loop, hence the QTRY macros after actions. The fixture is declared before the host, so the view
// is destroyed first.
Q_IMPORT_QML_PLUGIN(Parleyhound_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Parleyhound_OnboardingPlugin)

using namespace ph;
using namespace ph::onboarding;
using ph::test::QmlWarnings;
using ph::test::SetupFixture;
using ph::test::SetupHost;

namespace {

// Replaces the answer of the report route, so it has to run before the report is fetched. "Acme"
// with {"Gongly"} gives company_name "Acme" and main_competitors ["Gongly"]; an empty company with
// no competitors gives a report without the company_name key and with an empty array.
void serveReport(SetupFixture &f, const QString &company, const QStringList &competitors)
{
    nlohmann::json report = devserver::OnboardingRoutes::sampleReport();
    // An unknown company is a missing key, not an empty string, so the reader of the report meets
    // the absent case.
    if (company.isEmpty())
        report.erase("company_name");
    else
        report["company_name"] = company.toStdString();
    // Starting from a new array drops whatever competitors the sample holds; only the names passed
    // in remain.
    report["main_competitors"] = nlohmann::json::array();
    for (const QString &name : competitors)
        report["main_competitors"].push_back(name.toStdString());
    f.app.server.route("GET", QStringLiteral("/api/onboarding/reports/"),
                       devserver::Reply::json(200, QByteArray::fromStdString(report.dump())));
}

} // namespace

// QTest runs the private slots. A slot with a matching _data slot runs once per row, here once per
// width, and each run builds its own fixture and host.
class TestSetupScreens : public QObject
{
    Q_OBJECT

    QmlWarnings m_warnings;

private slots:
    // The list of warnings is static and shared by the tests, so it is emptied before each row;
    // otherwise one row's warning would fail the rows after it.
    void init() { QmlWarnings::seen().clear(); }
    // Runs after the test's locals are destroyed, so warnings raised while the view is torn down
    // count too. The failure message carries the warnings, one to a line.
    void cleanup() { QVERIFY2(QmlWarnings::seen().isEmpty(), qPrintable(QmlWarnings::seen().join(u'\n'))); }

    void permissions_data()
    {
        // The column name has to match the QFETCH variable in permissions().
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("collapsed") << 880;
    }
    void permissions()
    {
        QFETCH(int, width);
        const QSize size(width, 820);

        {
            // Both already allowed: only the first check shows while the
            // onboarding moves on.
            SetupFixture f;
            // QVERIFY returns from the slot on failure, so nothing below works on a fixture that
            // did not start.
            QVERIFY(f.start());
            f.state->setStep(OnboardingStep::Permissions);
            f.setPermissions(true, true);
            SetupHost host;
            QVERIFY(host.show(QStringLiteral("OnboardingPermissionsView"), f.state.get(), nullptr, size));
            QVERIFY(host.item(QStringLiteral("permissionsChecking"))->isVisible());
            // Compared without waiting: the step has already moved to Enrollment by the time the
            // view is shown. The checking page is still there to photograph because the host shows
            // this one view whatever the step is.
            QCOMPARE(f.state->step(), OnboardingStep::Enrollment);
            QVERIFY(host.picture(QStringLiteral("permissions-checking")));
        }

        // The block above has ended the first fixture and host, so the longer walk starts from
        // fresh state with neither permission granted.
        SetupFixture f;
        QVERIFY(f.start());
        f.state->setStep(OnboardingStep::Permissions);
        f.setPermissions(false, false);
        // Nothing plugged in at first.
        auto unplugged = platform::audio::FakeAudioServer::desktopState();
        // Monitor sources stay in the list, as they carry an output's sound and are not
        // microphones. The default names are cleared along with the devices, so that neither
        // points at a device that is gone.
        unplugged.sources.removeIf([](const auto &device) { return !device.isMonitor; });
        unplugged.defaultSource.clear();
        unplugged.sinks.clear();
        unplugged.defaultSink.clear();
        f.audio.setState(unplugged);

        SetupHost host;
        QVERIFY(host.show(QStringLiteral("OnboardingPermissionsView"), f.state.get(), nullptr, size));
        auto *model = host.model<OnboardingPermissionsModel>();
        QVERIFY(model);
        QVERIFY(host.item(QStringLiteral("permissionsMain"))->isVisible());
        QCOMPARE(host.textIn(QStringLiteral("youRow"), QStringLiteral("caption")),
                 QStringLiteral("Nothing yet. Your microphone is off."));
        // The rule is checked twice, in the model and on the button, so a broken binding between
        // the two shows up as well.
        QVERIFY(!model->canContinue());
        QVERIFY2(!host.item(QStringLiteral("permissionsContinueButton"))->property("enabled").toBool(),
                 qPrintable(host.item(QStringLiteral("permissionsContinueButton"))->metaObject()->className()));
        QVERIFY(host.picture(QStringLiteral("permissions-off")));

        // Both switches clicked with nothing plugged in: each says what to check.
        QVERIFY(host.click(test::findItem(host.item(QStringLiteral("youRow")), QStringLiteral("switch"))));
        QVERIFY(host.click(test::findItem(host.item(QStringLiteral("themRow")), QStringLiteral("switch"))));
        QTRY_VERIFY(model->micTrouble() && model->systemTrouble());
        QVERIFY(host.picture(QStringLiteral("permissions-trouble")));

        // Plugged in: the microphone's switch turns it on and the meter listens.
        f.audio.setState(platform::audio::FakeAudioServer::desktopState());
        QVERIFY(host.click(test::findItem(host.item(QStringLiteral("youRow")), QStringLiteral("switch"))));
        QTRY_VERIFY(model->meter()->isRunning());
        QCOMPARE(host.textIn(QStringLiteral("youRow"), QStringLiteral("caption")),
                 QStringLiteral("Listening. Say something and you will see it move."));
        QVERIFY(host.picture(QStringLiteral("permissions-listening")));

        // Speech moves the bars.
        QQuickItem *bar = test::findItem(host.item(QStringLiteral("youRow")), QStringLiteral("bar3"));
        QVERIFY(bar);
        // The height in silence is the baseline for two checks: the rise with speech below, and
        // the return to rest once the window is inactive.
        const double resting = bar->height();
        f.speak(0.3, 0.12);
        // The bar has to pass three times its resting height: from a rest of 4 it must go above
        // 12, so a small flicker does not count as speech.
        QTRY_VERIFY(bar->height() > resting * 3);
        QCOMPARE(host.textIn(QStringLiteral("youRow"), QStringLiteral("caption")),
                 QStringLiteral("We can hear your side."));
        QVERIFY(host.picture(QStringLiteral("permissions-heard")));

        // The computer's sound too: Continue is on and the footer goes.
        QVERIFY(host.click(test::findItem(host.item(QStringLiteral("themRow")), QStringLiteral("switch"))));
        QTRY_VERIFY(model->canContinue());
        QVERIFY(host.item(QStringLiteral("permissionsContinueButton"))->isEnabled());
        QVERIFY(!host.item(QStringLiteral("setUpLaterButton"))->isVisible());
        QVERIFY(host.picture(QStringLiteral("permissions-ready")));

        // The window in the background: the meter stops and the bars rest.
        model->setWindowActive(false);
        // Waits for the bar to come back down. For doubles the comparison is a fuzzy one, so a
        // tiny rounding difference does not fail it.
        QTRY_COMPARE(bar->height(), resting);
        QVERIFY(host.picture(QStringLiteral("permissions-paused")));

        // Closed by hand while the fixture is still alive, so that the fake server can be asked
        // whether the view let go of its sources.
        host.close();
        QTRY_VERIFY(f.audio.openSources().isEmpty());
    }

    void enrollment_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("collapsed") << 880;
    }
    void enrollment()
    {
        QFETCH(int, width);
        const QSize size(width, 900);

        SetupFixture f;
        QVERIFY(f.start());
        f.state->setStep(OnboardingStep::Enrollment);
        // Served before the view is shown, since the report is then fetched without a request from
        // this test; hasReport() is only waited for.
        serveReport(f, QStringLiteral("Acme"), {QStringLiteral("Gongly")});
        SetupHost host;
        QVERIFY(host.show(QStringLiteral("OnboardingEnrollmentView"), f.state.get(), nullptr, size));
        auto *model = host.model<OnboardingEnrollmentModel>();
        QVERIFY(model);
        model->setFirstName(QStringLiteral("Ana"));
        QTRY_VERIFY(f.state->hasReport());
        QTRY_VERIFY(host.text(QStringLiteral("line2")).contains(QLatin1String("Gongly")));
        QVERIFY(!host.item(QStringLiteral("listeningCard"))->isVisible());
        QVERIFY(host.picture(QStringLiteral("enrollment-intro")));

        // Reading: what is heard shows as it grows.
        f.recognizer = std::make_shared<test::ScriptedRecognizer>(
            QStringList {QStringLiteral("Hi, this is Anna from acne."),
                         QStringLiteral("Hi, this is Anna from acne. A lot of folks ask Anna how we stack up against "
                                        "Gongly.")});
        QVERIFY(host.click(host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_VERIFY(model->isRecording());
        QVERIFY(host.picture(QStringLiteral("enrollment-listening")));
        f.speak(1.8);
        QTRY_COMPARE(host.text(QStringLiteral("heardText")), QStringLiteral("Hi, this is Anna from acne."));
        QVERIFY(host.picture(QStringLiteral("enrollment-recording")));

        // The same button that started the reading ends it and leads to the review.
        QVERIFY(host.click(host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_COMPARE(model->phase(), OnboardingEnrollmentModel::Phase::Review);
        // One row each for the first name, the company and the competitor: Ana, Acme and Gongly.
        // The row's item is waited for separately, because the view may create it after the model
        // has filled.
        QTRY_COMPARE(model->review()->rowCount(), 3);
        QTRY_VERIFY(host.item(QStringLiteral("reviewRow2")));
        QVERIFY(host.shown(QStringLiteral("teachButton")));
        QVERIFY(host.picture(QStringLiteral("enrollment-review")));

        {
            // While this object lives, the dictionary's folder cannot be written, so teaching
            // fails and the problem line appears. The block ends before the next click, which is
            // then able to save.
            test::ReadOnlyFolder readOnly(QFileInfo(f.dictionary->filePath()).path());
            QVERIFY(host.click(host.shown(QStringLiteral("teachButton"))));
            QTRY_VERIFY(host.shown(QStringLiteral("problem")));
        }
        QVERIFY(host.picture(QStringLiteral("enrollment-teach-failed")));
        QVERIFY(host.click(host.shown(QStringLiteral("teachButton"))));
        // Exactly one entry also shows that the failed attempt left none behind.
        QTRY_COMPARE(f.dictionary->entries().size(), 1);
        QTRY_VERIFY(!host.shown(QStringLiteral("teachButton")));
        QVERIFY(host.picture(QStringLiteral("enrollment-taught")));
        host.close();
        QTRY_VERIFY(f.audio.openSources().isEmpty());
    }

    void enrollmentEdges_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("collapsed") << 880;
    }
    // The microphone check (no names known) and a start that cannot load a model.
    void enrollmentEdges()
    {
        QFETCH(int, width);
        const QSize size(width, 820);
        SetupFixture f;
        QVERIFY(f.start());
        f.state->setStep(OnboardingStep::Enrollment);
        // With neither a company nor competitors the screen has no names to listen for, which
        // makes it a microphone check.
        serveReport(f, QString(), {});
        // The refresh is waited for before the view is shown, so isMicCheck() can be tested at
        // once below.
        QVERIFY(f.run([&](auto done) { f.state->refreshReport(done); }));
        SetupHost host;
        QVERIFY(host.show(QStringLiteral("OnboardingEnrollmentView"), f.state.get(), nullptr, size));
        auto *model = host.model<OnboardingEnrollmentModel>();
        QVERIFY(model->isMicCheck());
        QVERIFY(host.picture(QStringLiteral("enrollment-miccheck")));
        // An empty transcript: the microphone check still has to reach its review line when no
        // words were recognized.
        f.recognizer = std::make_shared<test::ScriptedRecognizer>(QStringList {QString()});
        QVERIFY(host.click(host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_VERIFY(model->isRecording());
        f.speak(0.5);
        QVERIFY(host.click(host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_VERIFY(host.shown(QStringLiteral("micCheckLine")));
        QVERIFY(host.picture(QStringLiteral("enrollment-miccheck-review")));
        host.close();

        // No model to transcribe with.
        auto services = onboarding::SetupServices::current();
        auto makeRecorder = services.makeRecorder;
        services.makeRecorder = [&f] {
            recorder::OrvoEnrollmentRecorder::Services parts;
            // An empty optional means there is no model path, which is what makes the start fail
            // with the message expected below.
            parts.modelPath = [] {
                return std::optional<QString>();
            };
            parts.makeCapture = [&f] {
                return std::make_unique<capture::AudioCaptureService>(false, false, f.audio, f.app.defaults);
            };
            return std::make_unique<recorder::OrvoEnrollmentRecorder>(std::move(parts));
        };
        // Installed before the view is shown again, so that the new view's model gets its recorder
        // from this factory.
        onboarding::SetupServices::install(services);
        QVERIFY(host.show(QStringLiteral("OnboardingEnrollmentView"), f.state.get(), nullptr, size));
        QVERIFY(host.click(host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_COMPARE(host.text(QStringLiteral("startError")), QStringLiteral("No transcription model available."));
        QVERIFY(host.picture(QStringLiteral("enrollment-start-error")));
    }

    // Without a speech model: the reading asked for shows the download's
    // share, then why it failed with Retry, which tries again.
    void enrollmentWaitsForTheModel()
    {
        SetupFixture f;
        QVERIFY(f.start());
        f.state->setStep(OnboardingStep::Enrollment);
        serveReport(f, QStringLiteral("Acme"), {QStringLiteral("Gongly")});
        // 3,700,000 of 10,000,000 bytes is the 37 % that the note has to show while the download
        // stands still.
        test::StalledModelHost modelHost(10'000'000, 3'700'000);
        const std::unique_ptr<speech::OrvoModelManager> models = modelHost.manager(f.folder);
        // The unique_ptr above owns the manager; the fixture and the services hold plain pointers
        // to it. Both are set before the view is shown.
        f.models = models.get();
        onboarding::SetupServices::current().models = models.get();
        SetupHost host;
        QVERIFY(host.show(QStringLiteral("OnboardingEnrollmentView"), f.state.get(), nullptr, QSize(1200, 900)));
        auto *model = host.model<OnboardingEnrollmentModel>();
        QVERIFY(model);
        QTRY_VERIFY(f.state->hasReport());
        QVERIFY(host.click(host.item(QStringLiteral("enrollmentPrimaryButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(host.text(QStringLiteral("modelNote")),
                                  QStringLiteral("Downloading the speech model — 37 %"), 10'000);
        // The reading counts as started although there is no model yet: the click is remembered,
        // and neither an error nor Retry shows while the download is under way.
        QCOMPARE(model->phase(), OnboardingEnrollmentModel::Phase::Recording);
        QVERIFY(!host.shown(QStringLiteral("startError")));
        QVERIFY(!host.shown(QStringLiteral("modelRetryButton")));
        QVERIFY(host.picture(QStringLiteral("enrollment-model-downloading")));

        // Has to come before the cut that causes the message. QTest also fails the test if the
        // expected message never arrives.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        modelHost.cut();
        QTRY_VERIFY_WITH_TIMEOUT(host.shown(QStringLiteral("modelRetryButton")), 10'000);
        // Compared with the manager's own text, so the note must pass on the real reason.
        QCOMPARE(host.text(QStringLiteral("modelNote")), models->upgradeErrorText());
        QVERIFY(host.picture(QStringLiteral("enrollment-model-failed")));
        QVERIFY(host.click(host.shown(QStringLiteral("modelRetryButton"))));
        QTRY_VERIFY(models->isUpgrading());
        // After Retry the reading asked for earlier is still pending; the user need not start it
        // again.
        QVERIFY(model->waitsForModel());
        // The view goes first, then the fixture's pointer is cleared, because the manager is
        // declared after the fixture and so is destroyed before it.
        host.close();
        f.models = nullptr;
    }
};

// The class is declared in a .cpp file, so its moc output is included below for the Q_OBJECT code
// to be built.
QTEST_MAIN(TestSetupScreens)
#include "tst_setupscreens.moc"
