// A user build has no harness: whatever the environment holds, no switch is
// read, and the user application does not even carry the harnesses' code,
// nor the doubles that only tests use.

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
        const QByteArray symbols = definedSymbols(binary);
        QVERIFY(symbols.contains("ph::app::run("));
        for (const char *harness :
             {"ph::harness::", "Parleyhound_HarnessPlugin", "Parleyhound_PreviewPlugin", "AskOverlayPreviewBoardModel",
              "AccountsPreviewBoardModel", "OrvoAidePreviewModel", "AskOverlayProbe"})
            QVERIFY2(symbols.contains(harness) == developer, harness);
    }

    // Nor does it carry the doubles that only tests use, nor the recorder
    // self-test that only the harnesses run: each is read in the library
    // that defines it (so a misspelt name fails here) and is absent from the
    // user application's symbols.
    void userApplicationCarriesNoTestDoubles_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<bool>("inDeveloperApplication");
        QTest::newRow("sound server") << QStringLiteral(PH_FAKE_AUDIO_LIBRARY)
                                      << QByteArray("ph::platform::audio::FakeAudioServer::") << false;
        QTest::newRow("accessibility") << QStringLiteral(PH_FAKE_ACCESSIBILITY_LIBRARY)
                                       << QByteArray("ph::platform::accessibility::FakeAccessibility::") << false;
        QTest::newRow("accessibility element") << QStringLiteral(PH_FAKE_ACCESSIBILITY_LIBRARY)
                                               << QByteArray("ph::platform::accessibility::FakeElement") << false;
        QTest::newRow("language model") << QStringLiteral(PH_SCRIPTED_MODEL_LIBRARY)
                                        << QByteArray("ph::intelligence::ScriptedLanguageModel::") << false;
        QTest::newRow("window source") << QStringLiteral(PH_FAKE_WORKMEMORY_LIBRARY)
                                       << QByteArray("ph::workmemory::FakeWindowSource::") << false;
        QTest::newRow("front application") << QStringLiteral(PH_FAKE_WORKMEMORY_LIBRARY)
                                           << QByteArray("ph::workmemory::MemoryFrontApplication::") << false;
        QTest::newRow("keychain") << QStringLiteral(PH_FAKE_PLATFORM_LIBRARY)
                                  << QByteArray("ph::platform::MemoryKeychain::") << false;
        QTest::newRow("software updates")
            << QStringLiteral(PH_FAKE_PLATFORM_LIBRARY) << QByteArray("ph::platform::MemorySoftwareUpdates::") << false;
        QTest::newRow("stored meetings") << QStringLiteral(PH_FAKE_CALLS_LIBRARY)
                                         << QByteArray("ph::calls::MemoryMeetingSource::") << false;
        QTest::newRow("self-test") << QStringLiteral(PH_SPEECH_SELFTEST_LIBRARY)
                                   << QByteArray("ph::speech::dispatchMicSelectionProbe(") << true;
    }

    void userApplicationCarriesNoTestDoubles()
    {
        QFETCH(QString, library);
        QFETCH(QByteArray, symbol);
        QFETCH(bool, inDeveloperApplication);
        QVERIFY2(definedSymbols(library).contains(symbol), symbol.constData());
        QVERIFY2(!definedSymbols(QStringLiteral(PH_USER_APP_BINARY)).contains(symbol), symbol.constData());
        QCOMPARE(definedSymbols(QStringLiteral(PH_DEVELOPER_APP_BINARY)).contains(symbol), inDeveloperApplication);
    }

private:
    static QByteArray definedSymbols(const QString &file)
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("--demangle"), QStringLiteral("--defined-only"), file});
        if (!nm.waitForFinished(60000) || nm.exitCode() != 0)
            qFatal("nm failed on %s: %s", qPrintable(file), nm.readAllStandardError().constData());
        return nm.readAllStandardOutput();
    }
};

QTEST_GUILESS_MAIN(HarnessUserBuildTest)
#include "tst_harnessuserbuild.moc"
