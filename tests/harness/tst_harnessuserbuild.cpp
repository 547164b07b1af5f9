// A user build has no harness: whatever the environment holds, no switch is
// read, and the user application does not even carry the harnesses' code.

#include "harness/CallFixtures.h"
#include "harness/Env.h"

#include <QProcess>
#include <QTest>

using namespace ph::harness;

class HarnessUserBuildTest : public QObject
{
    Q_OBJECT

private slots:
    void switchesReadNothing()
    {
        for (const char *name : {"PH_SURFACE_PREVIEW", "PH_ORVO_SELFTEST", "PH_MENUBAR_PROBE", "PH_DIARIZE_COMPARE",
                                 "PH_SURFACE_PREVIEW_EXPANDED"})
            qputenv(name, "1");
        qputenv("PH_SURFACE_PREVIEW_FIXTURE", "dashboard-regular-insights");
        qputenv("PH_SURFACE_COMMITMENTS", "legacy");
        QVERIFY(!Env::isPresent("PH_SURFACE_PREVIEW"));
        QVERIFY(!Env::isPreviewEnabled());
        QVERIFY(!Env::isFixtureRoute());
        QVERIFY(!Env::isRecorderSelfTestRequested());
        QVERIFY(!Env::isMenuBarProbeRequested());
        QVERIFY(!Env::isExpandedPreview());
        QVERIFY(!Env::isHarnessLaunch());
        QVERIFY(!Env::fixtureInsightsCallId());
        QVERIFY(fixtureCallSummary().has_value()); // the switch is not read
    }

    // The symbols the user application defines hold none of the harnesses,
    // their boards or their QML modules; the developer application, built
    // from the same libraries, holds them (so the check can fail).
    void userApplicationCarriesNoHarness_data()
    {
        QTest::addColumn<QString>("binary");
        QTest::addColumn<bool>("developer");
        QTest::newRow("parleyhound") << QStringLiteral(PH_USER_APP_BINARY) << false;
        QTest::newRow("parleyhound-developer") << QStringLiteral(PH_DEVELOPER_APP_BINARY) << true;
    }

    void userApplicationCarriesNoHarness()
    {
        QFETCH(QString, binary);
        QFETCH(bool, developer);
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("--demangle"), QStringLiteral("--defined-only"), binary});
        QVERIFY2(nm.waitForFinished(60000) && nm.exitCode() == 0, qPrintable(nm.readAllStandardError()));
        const QByteArray symbols = nm.readAllStandardOutput();
        QVERIFY(symbols.contains("ph::app::run("));
        for (const char *harness :
             {"ph::harness::", "Parleyhound_HarnessPlugin", "Parleyhound_PreviewPlugin", "AskOverlayPreviewBoardModel",
              "AccountsPreviewBoardModel", "OrvoAidePreviewModel", "AskOverlayProbe"})
            QVERIFY2(symbols.contains(harness) == developer, harness);
    }
};

QTEST_GUILESS_MAIN(HarnessUserBuildTest)
#include "tst_harnessuserbuild.moc"
