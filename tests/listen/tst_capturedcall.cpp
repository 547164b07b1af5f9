// A live-coached call of a real captured conversation: espeak-ng speech
// played into the test services' fake microphone and into the speakers,
// captured through PulseAudio, encoded and streamed to the development
// backend's live-coach service, whose scripted frames end in the live-call
// state; then stop, the summary and the end of the backend call.

#include "capture/PulseTestTools.h"
#include "ListenFixture.h"
#include "platform/audio/PulseAudioServer.h"

#include <QProcess>

using namespace ph;
using namespace ph::livecoach;
using namespace ph::listen;
using ph::test::ListenFixture;

class TestCapturedCall : public QObject
{
    Q_OBJECT

private slots:
    void capturedConversationStreamsBothSides()
    {
        auto &server = platform::audio::AudioServer::shared();
        QVERIFY2(ph::test::pulseAvailable() && static_cast<platform::audio::PulseAudioServer &>(server).sync(),
                 ph::test::kServicesHint);
        QTemporaryDir repDir;
        QTemporaryDir prospectDir;
        const QString rep = ph::test::speechFile(repDir, QStringLiteral("How do you build the monthly report today?"));
        const QString prospect
            = ph::test::speechFile(prospectDir, QStringLiteral("We do it by hand in a spreadsheet, every month."));
        QVERIFY(QFile::exists(rep) && QFile::exists(prospect));

        ListenFixture f(true, false, &server);
        f.signIn();
        f.coach.scenario().speed = 4.0;
        QVERIFY(!f.start());
        QCOMPARE(f.session->audioCaptureService().micSource(), QStringLiteral("ph_mic"));
        QCOMPARE(f.session->audioCaptureService().systemSource(), QStringLiteral("ph_speaker.monitor"));
        QTRY_VERIFY(f.session->liveCoachSocket().isReady());

        // The seller speaks, then the prospect answers through the speakers.
        QProcess *seller = ph::test::play(rep, QStringLiteral("ph_mic_feed"), this);
        QVERIFY(seller->waitForFinished(20'000));
        QProcess *buyer = ph::test::play(prospect, QStringLiteral("ph_speaker"), this);
        QVERIFY(buyer->waitForFinished(20'000));
        QTRY_VERIFY_WITH_TIMEOUT(f.coach.side(QStringLiteral("rep")).frames >= 20
                                     && f.coach.side(QStringLiteral("prospect")).frames >= 20,
                                 10'000);

        // The script has reached its "cleared" checkpoint by now.
        QTRY_VERIFY_WITH_TIMEOUT(f.liveCall.cueHistory().size() == 1 && !f.liveCall.activeCuePill(), 10'000);
        QCOMPARE(f.liveCall.objections().size(), 1);
        QCOMPARE(f.liveCall.directorUpdate()->unaskedQuestion, QStringLiteral("Who signs off?"));
        QCOMPARE(f.liveCall.canvas()->stage()->stage, QStringLiteral("uncover_challenges"));

        QVERIFY(f.stop());
        for (const QString &source : {QStringLiteral("rep"), QStringLiteral("prospect")}) {
            const auto side = f.coach.side(source);
            QCOMPARE(side.badFrames, 0); // 100 ms of 24 kHz 16-bit PCM each
            // Speech, not silence: some frames carry the voice's energy.
            QVERIFY2(side.peakFrameRms > 0.02,
                     qPrintable(QStringLiteral("%1 peak %2").arg(source).arg(side.peakFrameRms)));
        }
        // Each side's speech arrives on its own side.
        const QStringList order = f.coach.audioOrder();
        QVERIFY(order.contains(QStringLiteral("rep")) && order.contains(QStringLiteral("prospect")));
        QCOMPARE(f.owner.summaries.size(), 1);
        QCOMPARE(f.coach.endedCalls(), QStringList {"1"});
        QTRY_VERIFY(!f.session->audioCaptureService().isCapturing());
        QTRY_COMPARE(f.coach.openSockets(), 0);
        QTRY_COMPARE(f.coach.openLegacySockets(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCapturedCall)
#include "tst_capturedcall.moc"
