// A user build has no harness: whatever the environment holds, no switch is
// read.

#include "harness/CallFixtures.h"
#include "harness/Env.h"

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
};

QTEST_GUILESS_MAIN(HarnessUserBuildTest)
#include "tst_harnessuserbuild.moc"
