// The recorder session's live chips, as the application wires them: the
// model follows the coordinator's lines and the recording's competitors.

#include "../support/RecordingRig.h"
#include "core/Clock.h"
#include "intelligence/OrvoSignalsModel.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoSession.h"
#include "recorder/OrvoStores.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ph;
using namespace ph::recorder;
using ph::intelligence::OrvoSignalsModel;
using Speaker = TranscriptLine::Speaker;

namespace {

// Milliseconds. The QTRY macros return as soon as their condition holds, so a long bound costs
// time only when a test fails.
constexpr int kWait = 30'000;

} // namespace

class TestLiveSignals : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Has to come before a session or store is made, so that their files go to the temporary
    // directory. That directory is a member and so outlives each test.
    void initTestCase() { QVERIFY(test::useTemporaryHome(m_dir)); }

    void chipsFollowTheRecording()
    {
        test::RecordingRig::Options options;
        // One text holds a price and the other a competitor's name, so each line should give one
        // chip.
        options.script = {QStringLiteral("we pay $40 a seat"), QStringLiteral("Zenith is cheaper")};
        options.fixedCaptureTime = true;
        options.makeCoordinator = false; // the session makes its own
        test::RecordingRig rig(std::move(options));
        OrvoSession::Dependencies deps;
        deps.modelSettings = rig.modelSettings();
        deps.coordinator = rig.dependencies();
        const CaptureTime t0 = rig.t0;
        OrvoSession session(std::move(deps));
        OrvoTranscriptionCoordinator &coordinator = session.coordinator();

        // What the application does when it makes the session.
        OrvoSignalsModel &chips = OrvoSignalsModel::of(coordinator);
        // Asking again for the same coordinator gives the same model, not a second one.
        QCOMPARE(&OrvoSignalsModel::of(coordinator), &chips);
        session.setLiveSignals(&chips);
        QCOMPARE(session.property("liveSignals").value<QAbstractListModel *>(), &chips);
        // From here on, each change of the model is checked for consistent signals and indexes,
        // and a breach fails the test.
        QAbstractItemModelTester tester(&chips, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Set before the start, because the competitors are expected in the chips as soon as the
        // coordinator runs.
        coordinator.setPromptSourcesProvider([] {
            OrvoPromptBuilder::Sources sources;
            sources.competitors = {QStringLiteral("Acme"), QStringLiteral("Zenith")};
            return QtFuture::makeReadyFuture(sources);
        });
        coordinator.start(false);
        QTRY_VERIFY_WITH_TIMEOUT(coordinator.isRunning() && !coordinator.isStarting(), kWait);
        QCOMPARE(chips.competitors(), QStringList({"Acme", "Zenith"}));
        QCOMPARE(chips.rowCount(), 0);

        // The second side starts a second later, which fixes the order of the two lines.
        coordinator.ingest(Speaker::Me, test::voicedTone(60'000), t0);
        coordinator.ingest(Speaker::Them, test::voicedTone(40'000), t0 + std::chrono::seconds(1));
        coordinator.stop();
        QTRY_COMPARE_WITH_TIMEOUT(coordinator.linesModel()->rowCount(), 2, kWait);
        QCOMPARE(chips.rowCount(), 2);
        // The later line's chip is at row 0 and the earlier one's below it.
        QCOMPARE(chips.index(0).data(OrvoSignalsModel::TextRole).toString(),
                 QStringLiteral("Competitor \u00b7 Zenith"));
        QCOMPARE(chips.index(1).data(OrvoSignalsModel::TextRole).toString(), QStringLiteral("Pricing \u00b7 $40"));
    }
};

QTEST_GUILESS_MAIN(TestLiveSignals)
#include "tst_livesignals.moc"
