// Dictation end to end: espeak-ng speaks into the test services' PulseAudio
// fake microphone "ph_mic", the model records it through the platform sound
// server, and the development backend's transcription socket hears the speech
// and answers with its script. The 60 s and 1,000-character limits and a stop
// during the session request are checked against the real sound server: what
// the model stops no longer records. Run through tools/test-services; a
// missing PulseAudio or espeak-ng fails.

#include "AddContextFixture.h"
#include "capture/PulseTestTools.h"
#include "platform/audio/AudioServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using ph::platform::audio::AudioServer;
using ph::test::AddContextFixture;
using ph::test::LogRecorder;

namespace {

// Our own recordings on the sound server.
int ownRecordings()
{
    // The state is read anew on each call, so the QTRY macros can poll this function until the
    // sound server has caught up with the model.
    AudioServer &server = AudioServer::shared();
    int count = 0;
    // The sound server is shared with other programs. Comparing process ids keeps their recordings
    // out of the count, so the exact checks for 0 and 1 below hold while something else is
    // recording.
    for (const auto &client : server.state().recordings)
        count += client.pid == server.ownPid() ? 1 : 0;
    return count;
}

} // namespace

// Every test builds its own fixture over the one shared sound server connection. The tests that
// start a recording wait for the count to fall back to 0, because one left running would spoil the
// next test's exact count.
class TestAddContextDictation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_speech;
    // A player can still be speaking when `condition` comes true, so it is kept here and cleanup()
    // ends it after the test.
    QList<QProcess *> m_players;

    // Plays the speech into the fake microphone until `condition` holds.
    template<typename Condition> bool speakUntil(Condition condition, int timeoutMs = 30'000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // One playback may end before the condition holds, so the speech is started again. The
        // time limit is checked only between playbacks: with the default 30 s, a playback begun at
        // 29 s can still be waited on until about 44 s.
        while (!condition() && elapsed.elapsed() < timeoutMs) {
            QProcess *player = ph::test::play(m_speech, QStringLiteral("ph_mic_feed"), this);
            m_players << player;
            // The wait is false only when 15 s pass with the player still running and the
            // condition unmet. The loop then gives up, so that two voices are never fed in at
            // once.
            if (!QTest::qWaitFor([&] { return condition() || player->state() == QProcess::NotRunning; }, 15'000))
                break;
        }
        return condition();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(ph::test::pulseAvailable(), ph::test::kServicesHint);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty(),
                 "espeak-ng is missing: install it (tools/debian-packages.txt)");
        m_speech = ph::test::speechFile(m_dir,
                                        QStringLiteral("Please add the pricing notes for the renewal meeting "
                                                       "with the finance team next week."));
        QVERIFY(QFile::exists(m_speech));
        // The connection and the list of sources arrive asynchronously. A test begun before both
        // are there could find no microphone to record from.
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().connected, 10'000);
        QTRY_VERIFY_WITH_TIMEOUT(AudioServer::shared().state().source(QStringLiteral("ph_mic")), 10'000);
    }

    void cleanup()
    {
        // The exchange empties the member before the players are deleted, so the next test starts
        // with no dangling pointers. QTest also calls this after a failed test.
        for (QProcess *player : std::exchange(m_players, {})) {
            player->kill();
            player->waitForFinished(5000);
            delete player;
        }
    }

    void spokenWordsBecomeTheContext()
    {
        AddContextFixture f(&AudioServer::shared());
        // The expected text is this scripted line, not the sentence that is spoken; the voice only
        // has to be loud enough to trigger it.
        f.transcription().scenario().lines = {QStringLiteral("Pricing notes for the renewal.")};
        f.signIn();
        f.model->startMic();
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 1, 10'000);
        // The socket and the recording come up separately, so both are awaited before any speech
        // is played.
        QTRY_COMPARE_WITH_TIMEOUT(ownRecordings(), 1, 10'000);

        QVERIFY(speakUntil([&] { return !f.model->contextText().isEmpty(); }));
        QCOMPARE(f.model->contextText(), QStringLiteral("Pricing notes for the renewal."));
        // Whole 120 ms mono chunks carrying the voice reached the service.
        QCOMPARE(f.transcription().badChunks(), 0);
        // Four chunks of 120 ms are 480 ms of audible voice.
        QVERIFY(f.transcription().loudChunks() >= 4);
        QVERIFY2(f.transcription().peakRms() > 0.02, qPrintable(QString::number(f.transcription().peakRms())));
        // Dictated text waits the same second as typed text before it is stored. The fixture's
        // clock moves only when told to, so this takes no real time.
        f.clock.advance(1s);
        QCOMPARE(f.preCall->preCallContext(), std::optional<QString>(QStringLiteral("Pricing notes for the renewal.")));

        f.model->stopMic();
        QTRY_COMPARE_WITH_TIMEOUT(ownRecordings(), 0, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
    }

    void dictationEndsAtSixtySeconds()
    {
        AddContextFixture f(&AudioServer::shared());
        f.transcription().scenario().lines = {QStringLiteral("still talking")};
        f.transcription().scenario().repeatLines = true;
        f.signIn();
        f.model->startMic();
        QTRY_COMPARE_WITH_TIMEOUT(ownRecordings(), 1, 10'000);
        QVERIFY(speakUntil([&] { return f.model->contextText().startsWith(u"still talking"); }));

        // The limit runs on the fixture's clock while the audio is real. Stepping 59 s and then 1
        // s checks both sides of the limit without a minute's wait.
        f.clock.advance(59s);
        QVERIFY(f.model->isMicActive());
        QCOMPARE(ownRecordings(), 1);
        f.clock.advance(1s);
        QVERIFY(!f.model->isMicActive());
        QTRY_COMPARE_WITH_TIMEOUT(ownRecordings(), 0, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
    }

    void dictationEndsAtTheThousandthCharacter()
    {
        AddContextFixture f(&AudioServer::shared());
        f.transcription().scenario().lines = {QStringLiteral("this line does not fit")};
        f.signIn();
        // 980 typed characters, a joining space and the 22 of the scripted line make 1,003, three
        // over the limit.
        const QString typed(980, u'n');
        f.model->setContextText(typed);
        f.model->startMic();
        QTRY_COMPARE_WITH_TIMEOUT(ownRecordings(), 1, 10'000);

        QVERIFY(speakUntil([&] { return !f.model->isMicActive(); }));
        // The line is dropped whole; it is not cut to fill the 20 characters that were left.
        QCOMPARE(f.model->contextText(), typed);
        QVERIFY(f.model->dictationError().contains(QStringLiteral("full")));
        QTRY_COMPARE_WITH_TIMEOUT(ownRecordings(), 0, 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().openSockets(), 0, 10'000);
    }

    void aStopDuringTheSessionRequestOpensNothing()
    {
        AddContextFixture f(&AudioServer::shared());
        LogRecorder log;
        f.transcription().scenario().sessionDelay = 400ms;
        f.signIn();
        f.model->startMic();
        // The stop has to fall between the request's arrival and its reply, which the scenario
        // holds back for 400 ms.
        QTRY_COMPARE_WITH_TIMEOUT(f.transcription().sessionRequests(), 1, 10'000);
        f.model->stopMic();
        // This log line shows that the late reply has been handled. Without waiting for it, the
        // zero counts below would pass simply because nothing had happened yet.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("after its stop; dropped")), 10'000);
        QCOMPARE(ownRecordings(), 0);
        QCOMPARE(f.transcription().connections(), 0);
        QVERIFY(!f.model->isMicActive());
        // A stop by the user is not a failure, so no reason is shown.
        QCOMPARE(f.model->dictationError(), QString());
    }
};

QTEST_MAIN(TestAddContextDictation)
#include "tst_addcontextdictation.moc"
