// Linked as a user build (the application's default): no developer switch
// acts, whatever the environment holds. The other tests are developer builds.

#include "app/SingleInstance.h"
#include "core/BuildKind.h"
#include "core/CrashReporter.h"
#include "core/Diagnostics.h"
#include "devserver/DevServer.h"
#include "intelligence/Resummarize.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/StoreFiles.h"
#include "speech/OrvoModelManager.h"
#include "support/RecordingRig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ph;

namespace {

// Every switch a developer build reads, set as a developer would set it.
const char *const kSwitches[][2] = {
    {"PH_ASK_PROBE", "1"},
    {"PH_ORVO_FEED_FILE", "/tmp/feed.wav"},
    {"PH_ORVO_PROMPT", "prompt"},
    {"PH_ORVO_KEEP_AUDIO", "1"},
    {"PH_ORVO_AUTOSTART", "1"},
    {"PH_ORVO_AUTOTEST", "1"},
    {"PH_ORVO_DIAGNOSTICS", "1"},
    {"PH_ORVO_RESUMMARIZE", "1"},
    {"PH_ORVO_RESUMMARIZE_DRYRUN", "1"},
    {"PH_ORVO_SELFTEST", "1"},
    {"PH_FORCE_CRASH", "exception"},
    {"PH_SPEECH_MODEL_URL", "http://127.0.0.1:9/ggml-base.en.bin"},
};

} // namespace

class TestUserBuild : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(test::useTemporaryHome(m_home));
        for (const auto &entry : kSwitches)
            qputenv(entry[0], entry[1]);
        qputenv("PH_UITEST_STORE_ROOT", QFile::encodeName(m_home.filePath(QStringLiteral("ui"))));
    }

    void noSwitchActs()
    {
        QVERIFY(!developerBuild());

        const recorder::OrvoDeveloperSwitches recorderSwitches = recorder::OrvoDeveloperSwitches::fromEnvironment();
        QVERIFY(!recorderSwitches.feedFile);
        QVERIFY(!recorderSwitches.prompt);
        QVERIFY(!recorderSwitches.keepAudio);
        QVERIFY(!recorderSwitches.autostart);
        QVERIFY(!recorderSwitches.autotest);

        QCOMPARE(recorder::uiTestStoreRoot(), std::nullopt);
        QVERIFY(
            !recorder::storeDirectory(QStringLiteral("Meetings")).startsWith(m_home.filePath(QStringLiteral("ui"))));
        QVERIFY(!intelligence::ResummarizeSwitches::fromEnvironment().requested);
        QVERIFY(!orvoDiagnosticsEnabled());

        // Kept for the process: its crash handlers stay installed.
        auto *reporter = new CrashReporter(m_home.filePath(QStringLiteral("reports")));
        reporter->start(); // PH_FORCE_CRASH=exception would throw here in a developer build
    }

    // The two sign-in bypasses of developer builds (feed file, autostart)
    // do not open the record gate.
    void recordGateHolds()
    {
        test::RecordingRigOptions options;
        options.switches = std::nullopt; // read from the environment
        test::RecordingRig rig(std::move(options));
        rig.coordinator->setRecordGate([] { return false; });
        rig.coordinator->start(false);
        QCOMPARE(rig.coordinator->status(), QStringLiteral("Sign in to record"));
        QVERIFY(!rig.coordinator->isStarting());
        QVERIFY(!rig.coordinator->isRunning());
    }

    // Model downloads: HTTPS only, from the build's address.
    void modelDownloadsNeedHttps()
    {
        const speech::OrvoModelManager::Settings settings = speech::OrvoModelManager::buildSettings();
        QVERIFY(settings.requireHttps);
        QCOMPARE(settings.baseModelUrl.scheme(), QStringLiteral("https"));
        QCOMPARE(settings.baseModelSha256.size(), 64);

        devserver::DevServer server;
        QVERIFY(server.listen());
        server.route("GET", QStringLiteral("/ggml-base.en.bin"), devserver::Reply::file("model"));
        speech::OrvoModelManager::Settings plain = settings;
        plain.resourceModelPath.clear();
        plain.modelsFolder = m_home.filePath(QStringLiteral("Models"));
        plain.baseModelUrl = server.baseUrl().resolved(QUrl(QStringLiteral("ggml-base.en.bin")));
        speech::OrvoModelManager manager(plain);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^base.en download failed: "));
        manager.upgradeToBase();
        QVERIFY(!manager.isUpgrading());
        QVERIFY(manager.upgradeError().has_value());
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
    }
};

QTEST_MAIN(TestUserBuild)
#include "tst_userbuild.moc"
