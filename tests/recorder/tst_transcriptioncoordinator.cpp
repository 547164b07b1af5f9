// The recording coordinator on an in-memory sound server with a scripted
// recognizer: windows, the speech gate and its pre-roll, the handover at
// stop, a stop during each step of a start, the feed file, the record gate
// and what reaches the journal.

#include "../support/RecordingRig.h"
#include "../support/ScriptedRecognizer.h"
#include "capture/PermissionService.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "recorder/HeldAudioQuit.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/StoreFiles.h"
#include "speech/AudioFiles.h"
#include "speech/OrvoModelManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace ph;
using namespace ph::recorder;
using platform::UserDefaults;
using platform::audio::FakeAudioServer;
using Speaker = TranscriptLine::Speaker;
using StartStep = OrvoTranscriptionCoordinator::StartStep;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ph::speech::LocalSTTError)

namespace {

constexpr int kWait = 30'000;

// A 220 Hz tone at 16 kHz (rms about 0.07: voiced, every frame audible).
std::vector<float> tone(qint64 count, float amplitude = 0.1f, qint64 phase = 0)
{
    std::vector<float> samples(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        samples[size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * 220.0 * double(i + phase) / 16'000.0));
    return samples;
}

std::vector<float> quiet(qint64 count)
{
    return tone(count, 0.001f); // rms below the voiced level
}

QStringList orvoFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("orvo-*")}, QDir::Files);
}

// Journal lines of the recorder, gathered while a test runs.
struct Journal
{
    static QStringList &lines()
    {
        static QStringList list;
        return list;
    }
    static std::mutex &lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard guard(lock());
        lines().append(message);
    }
    QtMessageHandler previous = qInstallMessageHandler(&Journal::handler);
    ~Journal() { qInstallMessageHandler(previous); }
    QStringList taken()
    {
        std::lock_guard guard(lock());
        return std::exchange(lines(), {});
    }
};

// One coordinator on the in-memory sound server with a manual recording
// clock, a scripted recognizer and capture times from the fixed t0 (tests
// place chunks themselves) or, with realTime set, the steady clock for chunks
// fed through the sound server.
struct Rig : test::RecordingRig
{
    explicit Rig(QStringList script = {}, std::optional<OrvoDeveloperSwitches> switches = OrvoDeveloperSwitches(),
                 speech::RecognizerLoader loader = {})
        : RecordingRig(options(std::move(script), std::move(switches), std::move(loader)))
    { }

    static Options options(QStringList script, std::optional<OrvoDeveloperSwitches> switches,
                           speech::RecognizerLoader loader)
    {
        Options options;
        options.script = std::move(script);
        options.switches = std::move(switches);
        options.loader = std::move(loader);
        options.fixedCaptureTime = true;
        return options;
    }

    void feed(Speaker side, std::vector<float> samples, double atSeconds)
    {
        coordinator->ingest(side, std::move(samples), at(atSeconds));
    }
};

struct LineShape
{
    Speaker speaker;
    QString text;
    qint64 startMs;
    qint64 endMs;
};

void compareLines(const QList<TranscriptLine> &lines, const QList<LineShape> &expected)
{
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines.at(i).speaker, expected.at(i).speaker);
        QCOMPARE(lines.at(i).text, expected.at(i).text);
        QCOMPARE(lines.at(i).startMs, std::optional<qint64>(expected.at(i).startMs));
        QCOMPARE(lines.at(i).endMs, std::optional<qint64>(expected.at(i).endMs));
    }
}

} // namespace

class TestTranscriptionCoordinator : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { QVERIFY(test::useTemporaryHome(m_home)); }

    // Windows are cut at a quiet frame, or at 5 s when there is none; the
    // rest of each side is transcribed at stop. Each line carries its side and
    // its span from the first captured sample.
    void windowsCarrySideAndSpan()
    {
        Rig rig({QStringLiteral("first window"), QStringLiteral("second window"), QStringLiteral("far end words")});
        QVERIFY(rig.startAndWait(false));
        QCOMPARE(rig.coordinator->status(), QStringLiteral("Listening - you + others"));
        QCOMPARE(orvoFiles(rig.tmp()).size(), 1); // the analysis file; audio is not kept

        rig.feed(Speaker::Me, tone(60'000), 0.0);
        rig.feed(Speaker::Them, tone(40'000), 1.0);
        rig.feed(Speaker::Me, std::vector<float>(480, 0.0f), 3.75);
        rig.feed(Speaker::Me, tone(19'520), 3.78);
        QCOMPARE(rig.stt->windows.size(), size_t(1));
        QCOMPARE(rig.stt->windows.front().size(), size_t(60'480));

        TranscriptLinesModel *shown = rig.coordinator->linesModel();
        QAbstractItemModelTester tester(shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(shown, &QAbstractItemModel::modelReset);
        QSignalSpy finished(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        rig.coordinator->stop();
        QCOMPARE(finished.size(), 1);
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);
        compareLines(recording->lines(),
                     {{Speaker::Me, QStringLiteral("first window"), 0, 3780},
                      {Speaker::Me, QStringLiteral("second window"), 3780, 5000},
                      {Speaker::Them, QStringLiteral("far end words"), 1000, 3500}});
        QCOMPARE(rig.coordinator->lines().size(), 3);
        // The list for views follows by inserting rows keyed by the lines' ids.
        QCOMPARE(shown->rowCount(), 3);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(shown->index(2).data(TranscriptLinesModel::TextRole).toString(), QStringLiteral("far end words"));
        QCOMPARE(shown->index(0).data(TranscriptLinesModel::IdRole).toString(),
                 recording->lines().first().id.toString(QUuid::WithoutBraces));
        QVERIFY(recording->analysisAudioPath());
        const auto wav = speech::readAudioFile(*recording->analysisAudioPath());
        QVERIFY(wav);
        QCOMPARE(qint64(wav->samples.size()), qint64(80'000));
        QVERIFY(!recording->keptAudioPath());
    }

    // A window without 250 ms of audible frames is not transcribed; a rest
    // of 8000 samples at stop is dropped, one of 8001 is transcribed.
    void silentAndShortWindowsGiveNoLine_data()
    {
        QTest::addColumn<qint64>("rest");
        QTest::addColumn<int>("windows");
        QTest::newRow("8000 dropped") << qint64(8'000) << 0;
        QTest::newRow("8001 transcribed") << qint64(8'001) << 1;
    }
    void silentAndShortWindowsGiveNoLine()
    {
        QFETCH(qint64, rest);
        QFETCH(int, windows);
        Rig rig({QStringLiteral("words")});
        QVERIFY(rig.startAndWait(false));
        // 5 s with only 240 ms of sound: skipped as silent.
        std::vector<float> mostlySilent(80'000, 0.0f);
        const auto burst = tone(3'840);
        std::copy(burst.begin(), burst.end(), mostlySilent.begin());
        rig.feed(Speaker::Them, mostlySilent, 0.0);
        QCOMPARE(rig.stt->windows.size(), size_t(0));
        rig.feed(Speaker::Me, tone(rest), 0.0);
        rig.coordinator->stop();
        QCOMPARE(int(rig.stt->windows.size()), windows);
    }

    // Waiting for speech: nothing is recorded, the clock stands still and the
    // last 15 s are held; 0.8 s of net speech commits, and the recording
    // starts with the held audio.
    void gateCommitsWithPreroll()
    {
        Rig rig;
        QVERIFY(rig.startAndWait(true));
        QCOMPARE(rig.coordinator->status(), QStringLiteral("Waiting for the call to start…"));
        QVERIFY(rig.coordinator->awaitingSpeech());
        QVERIFY(orvoFiles(rig.tmp()).isEmpty());

        for (int second = 0; second < 20; ++second)
            rig.feed(second % 2 ? Speaker::Me : Speaker::Them, quiet(16'000), second);
        rig.clock.advance(20s);
        QCOMPARE(rig.coordinator->elapsedSeconds(), 0);
        QCOMPARE(rig.coordinator->prerollCount(), 16); // from 4 s on
        rig.feed(Speaker::Me, tone(6'400), 20.0);
        QVERIFY(rig.coordinator->awaitingSpeech());
        QCOMPARE(rig.coordinator->speechGate().credit, 6'400);
        QVERIFY(orvoFiles(rig.tmp()).isEmpty());

        rig.feed(Speaker::Me, tone(6'400, 0.1f, 6'400), 20.4);
        QVERIFY(!rig.coordinator->awaitingSpeech());
        QCOMPARE(rig.coordinator->status(), QStringLiteral("Listening - you + others"));
        QCOMPARE(rig.coordinator->prerollCount(), 0);
        QCOMPARE(orvoFiles(rig.tmp()).size(), 1);
        rig.clock.advance(3s);
        QCOMPARE(rig.coordinator->elapsedSeconds(), 3);

        QSignalSpy finished(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        rig.coordinator->stop();
        QCOMPARE(rig.coordinator->lastDurationSeconds(), 3);
        QCOMPARE(rig.coordinator->elapsedSeconds(), 0);
        QCOMPARE(rig.coordinator->status(), QString());
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        const auto wav = speech::readAudioFile(*recording->analysisAudioPath());
        QVERIFY(wav);
        // From the oldest held chunk (5 s) to the end of the speech (20.8 s).
        QCOMPARE(qint64(wav->samples.size()), qint64(15.8 * 16'000));
        // The speech sits at its place: 15 s into the file.
        QVERIFY(std::fabs(wav->samples[size_t(15 * 16'000 + 4)]) > 0.005f);
        QVERIFY(std::fabs(wav->samples[size_t(15 * 16'000 - 400)]) < 0.002f);
    }

    // The fault: a recording started while the previous one is being saved
    // emptied its lines, cancelled its windows and deleted its files.
    void stopThenStartAtOnceKeepsTheFirstRecording()
    {
        Rig rig({QStringLiteral("old one"), QStringLiteral("old two"), QStringLiteral("new one")});
        rig.defaults.set(QString::fromLatin1(ph::recorder::kKeepAudioKey), true);
        rig.stt->hold = true;
        QSignalSpy finished(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        QSignalSpy ended(rig.coordinator.get(), &RecordingControl::sessionEnded);
        QVERIFY(rig.startAndWait(false));
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        rig.feed(Speaker::Them, tone(10'000), 1.0);
        rig.coordinator->stop();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(finished.size(), 1);
        const auto first = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        QCOMPARE(first->pendingTranscriptions(), 2);
        QVERIFY(first->keptAudioPath() && QFile::exists(*first->keptAudioPath()));
        QVERIFY(first->analysisAudioPath() && QFile::exists(*first->analysisAudioPath()));
        bool firstDrained = false;
        rig.coordinator->drainPendingTranscriptions([&] { firstDrained = true; });

        QVERIFY(rig.startAndWait(false));
        QVERIFY(rig.coordinator->lines().isEmpty());
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        QCOMPARE(rig.stt->heldCount(), 3);
        QVERIFY(!firstDrained);

        rig.stt->release();
        QTRY_VERIFY_WITH_TIMEOUT(firstDrained, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(rig.coordinator->lines().size(), 1, kWait);
        QCOMPARE(rig.coordinator->lines().first().text, QStringLiteral("new one"));
        QCOMPARE(first->lines().size(), 2);
        QCOMPARE(first->lines().at(0).text, QStringLiteral("old one"));
        QCOMPARE(first->lines().at(1).text, QStringLiteral("old two"));
        QVERIFY(QFile::exists(*first->keptAudioPath()));
        QVERIFY(QFile::exists(*first->analysisAudioPath()));

        rig.coordinator->stop();
        const auto second = finished.at(1).at(0).value<std::shared_ptr<OrvoRecording>>();
        QVERIFY(second->id() != first->id());
        QVERIFY(*second->analysisAudioPath() != *first->analysisAudioPath());
        QCOMPARE(first->lines().size(), 2);
    }

    // A window whose transcription takes far longer than its audio no longer
    // holds the meeting: once it is the one being decoded for ten times its
    // length it is given up (listed with its side and times, its audio kept),
    // the decode is abandoned and the next window goes on.
    void aSlowWindowIsGivenUp()
    {
        Rig rig({QStringLiteral("slow"), QStringLiteral("next")});
        rig.stt->hold = true;
        QVERIFY(rig.startAndWait(false));
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        rig.feed(Speaker::Them, tone(80'000), 0.0);
        QCOMPARE(rig.stt->heldCount(), 2);
        rig.coordinator->stop();
        const std::shared_ptr<OrvoRecording> recording = rig.coordinator->lastRecording();
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });

        rig.clock.advance(49s);
        QCOMPARE(recording->untranscribedWindows().size(), 0);
        rig.clock.advance(1s); // 10 × 5 s
        QCOMPARE(recording->untranscribedWindows().size(), 1);
        QCOMPARE(recording->untranscribedWindows().first(),
                 (OrvoRecording::UntranscribedWindow {Speaker::Me, qint64(0), qint64(5'000)}));
        QCOMPARE(rig.stt->cancels, 1);
        QCOMPARE(recording->pendingTranscriptions(), 1);
        QVERIFY(!drained);

        rig.stt->release();
        QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);
        QCOMPARE(recording->lines().size(), 1);
        QCOMPARE(recording->lines().first().text, QStringLiteral("next"));
        // A late answer of the given-up window adds nothing.
        rig.clock.advance(100s);
        QCOMPARE(recording->untranscribedWindows().size(), 1);
    }

    // A window whose decode fails lands without a line, listed as
    // untranscribed with its audio kept; its audio transcribed later goes
    // through the same recognizer and dictionary, bounded like a window.
    void aFailedWindowIsKeptAndTranscribedLater()
    {
        Rig rig({QStringLiteral("heard later"), QStringLiteral("too slow")});
        rig.stt->failNext = 1;
        QVERIFY(rig.startAndWait(false));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("window \\[.*\\] failed")));
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        rig.coordinator->stop();
        const std::shared_ptr<OrvoRecording> recording = rig.coordinator->lastRecording();
        QTRY_COMPARE_WITH_TIMEOUT(recording->pendingTranscriptions(), 0, kWait);
        QVERIFY(recording->lines().isEmpty());
        QCOMPARE(recording->untranscribedWindows(),
                 QList<OrvoRecording::UntranscribedWindow>({{Speaker::Me, qint64(0), qint64(5'000)}}));

        QObject context;
        QList<OrvoTranscriptionCoordinator::LaterText> later;
        const auto collect = [&later](const OrvoTranscriptionCoordinator::LaterText &text) {
            later << text;
        };
        rig.coordinator->transcribeLater(tone(80'000), &context, collect);
        QTRY_COMPARE_WITH_TIMEOUT(later.size(), 1, kWait);
        QVERIFY(later.first());
        QCOMPARE(*later.first(), QStringLiteral("heard later"));
        QCOMPARE(rig.stt->windows.size(), size_t(2));

        // Held past ten times its audio: given up like a window.
        rig.stt->hold = true;
        rig.coordinator->transcribeLater(tone(16'000), &context, collect);
        rig.clock.advance(9s);
        QCOMPARE(later.size(), 1);
        rig.clock.advance(1s);
        QCOMPARE(later.size(), 2);
        QVERIFY(!later.last());
        QCOMPARE(later.last().error(), speech::TranscriptionError::GivenUp);
        rig.stt->release();
        QTest::qWait(20);
        QCOMPARE(later.size(), 2);
    }

    // Quitting while a stopped recording is still being transcribed: every
    // decode is given up and the recognizer is idle when shutDown returns;
    // the recording keeps the lines it has and lists the window that was not
    // transcribed; nothing starts afterwards.
    void shutDownGivesUpTranscriptionsInOrder()
    {
        Rig rig({QStringLiteral("landed"), QStringLiteral("held")});
        QVERIFY(rig.startAndWait(false));
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        rig.stt->hold = true;
        rig.feed(Speaker::Them, tone(80'000), 1.0);
        QSignalSpy finished(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        rig.coordinator->shutDown(); // the recording was still running
        QCOMPARE(finished.size(), 1);
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        QVERIFY(rig.stt->closed);
        QCOMPARE(rig.stt->heldCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(recording->pendingTranscriptions(), 0, kWait);
        QCOMPARE(recording->lines().size(), 1);
        QCOMPARE(recording->lines().first().text, QStringLiteral("landed"));
        QCOMPARE(recording->untranscribedWindows().size(), 1);
        QCOMPARE(recording->untranscribedWindows().first().side, Speaker::Them);
        QVERIFY(recording->analysisAudioPath() && QFile::exists(*recording->analysisAudioPath()));

        rig.coordinator->start(false);
        rig.coordinator->prewarm();
        QVERIFY(!rig.coordinator->isStarting());
        QVERIFY(!rig.coordinator->isRunning());
    }

    // Quitting during the warm-up (a start's, or the prewarm at launch): the
    // recognizer being warmed is shut down and idle, and none is kept.
    void shutDownDuringWarmUp_data()
    {
        QTest::addColumn<bool>("viaStart");
        QTest::newRow("start") << true;
        QTest::newRow("prewarm") << false;
    }
    void shutDownDuringWarmUp()
    {
        QFETCH(bool, viaStart);
        Rig rig;
        rig.stt->holdWarmUp = true;
        if (viaStart)
            rig.coordinator->start(false);
        else
            rig.coordinator->prewarm();
        QTRY_COMPARE_WITH_TIMEOUT(rig.stt->heldCount(), 1, kWait);
        rig.coordinator->shutDown();
        QVERIFY(rig.stt->closed);
        QCOMPARE(rig.stt->heldCount(), 0);
        QVERIFY(!rig.coordinator->isStarting());
        QVERIFY(!rig.coordinator->holdsRecognizer());
        QTest::qWait(50);
        QVERIFY(!rig.coordinator->holdsRecognizer());
    }

    // The prewarmed recognizer is let go once it has gone unused a while, so
    // an application left alone does not hold whisper's memory; a recording
    // started meanwhile keeps the one it loaded.
    void aPrewarmedRecognizerIsLetGoUnused()
    {
        Rig rig;
        rig.coordinator->prewarm();
        QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator->holdsRecognizer(), kWait);
        rig.clock.advance(OrvoTranscriptionCoordinator::kPrewarmHold - 1s);
        QVERIFY(rig.coordinator->holdsRecognizer());
        rig.clock.advance(1s);
        QVERIFY(!rig.coordinator->holdsRecognizer());

        rig.coordinator->prewarm();
        QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator->holdsRecognizer(), kWait);
        QVERIFY(rig.startAndWait(false));
        rig.clock.advance(OrvoTranscriptionCoordinator::kPrewarmHold);
        QVERIFY(rig.coordinator->isRunning());
        QVERIFY(rig.coordinator->holdsRecognizer());
    }

    // A recording's working audio is the user's alone: written under the
    // state folder in a folder only they can open, each file readable by
    // them only (it was once the shared temporary folder, mode 0644).
    void workingAudioIsPrivate()
    {
        test::RecordingRigOptions options;
        options.keepAudio = true;
        options.fixedCaptureTime = true;
        options.extra = [](OrvoTranscriptionCoordinator::Dependencies &deps) {
            deps.temporaryFolder.clear();
        };
        test::RecordingRig rig(options);
        QVERIFY(rig.startAndWait(false));
        rig.coordinator->ingest(Speaker::Me, tone(16'000), rig.at(0.0));
        rig.coordinator->stop();
        const auto recording = rig.coordinator->lastRecording();
        const QString folder = workingAudioDirectory();
        QVERIFY(folder.startsWith(QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"))));
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        for (const auto &path : {recording->keptAudioPath(), recording->analysisAudioPath()}) {
            QVERIFY(path && QFile::exists(*path));
            QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(folder).absoluteFilePath());
            QCOMPARE(QFile::permissions(*path) & 0x0077, QFileDevice::Permissions());
        }
        recording->discardKeptAudio();
        recording->discardAnalysisAudio();
    }

    // The disk that holds a recording's audio runs out of room while it
    // records (it lost some seconds of both files, and nothing was said):
    // nothing is written to it meanwhile, the audio waits and the user is
    // told; once there is room, all of it is written in its place, and that
    // is said too. A disk still full when the recording ends (its audio was
    // let go there) keeps the audio waiting, the recording unfinished, and
    // completes it once there is room. Meanwhile a quit would lose the
    // audio that waits: its question says how much, until it is written.
    void aDiskThatFillsWhileRecordingLosesNoAudio_data()
    {
        QTest::addColumn<bool>("fullAtTheEnd");
        QTest::newRow("room before the end") << false;
        QTest::newRow("still full at the end") << true;
    }
    void aDiskThatFillsWhileRecordingLosesNoAudio()
    {
        QFETCH(bool, fullAtTheEnd);
        qint64 free = qint64(1) << 30;
        test::RecordingRigOptions options;
        options.keepAudio = true;
        options.fixedCaptureTime = true;
        options.extra = [&free](OrvoTranscriptionCoordinator::Dependencies &deps) {
            deps.freeSpace = [&free] {
                return std::optional(free);
            };
        };
        test::RecordingRig rig(options);
        QVERIFY(rig.startAndWait(false));
        QSignalSpy told(rig.coordinator.get(), &OrvoTranscriptionCoordinator::notice);
        QSignalSpy waits(rig.coordinator.get(), &OrvoTranscriptionCoordinator::audioAwaitingRoomChanged);
        constexpr int kSeconds = 20;
        for (int s = 0; s < kSeconds; ++s) {
            if (s == 5)
                free = 0;
            if (s == 5 || s == 11)
                QCOMPARE(told.size(), s == 5 ? 0 : 1);
            if (s == 5)
                QVERIFY(!heldAudioQuitQuestion(*rig.coordinator));
            if (s == 11) {
                // Once as it began to wait, and again as each second came.
                QCOMPARE(waits.size(), 6);
                QVERIFY(rig.coordinator->audioAwaitingRoomMs() > 0);
                QVERIFY(heldAudioQuitQuestion(*rig.coordinator));
            }
            if (s == 12 && !fullAtTheEnd)
                free = qint64(1) << 30;
            rig.coordinator->ingest(Speaker::Me, tone(16'000, 0.1f, qint64(s) * 16'000), rig.at(double(s)));
        }
        QCOMPARE(told.size(), fullAtTheEnd ? 1 : 2);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Disk full"));
        QVERIFY(told.at(0).at(1).toString().startsWith(QStringLiteral("The disk is full: the recording goes on")));
        const QString roomAgain = QStringLiteral("There is room again: the recording's audio was written in full.");
        rig.coordinator->stop();
        const auto recording = rig.coordinator->lastRecording();
        if (fullAtTheEnd) {
            // Stopped on a full disk: said, and the audio waits.
            QCOMPARE(told.size(), 2);
            QCOMPARE(told.at(1).at(1).toString(),
                     QStringLiteral("The disk is full: the recording has stopped, and its audio waits in memory "
                                    "until there is room. Free some space to keep all of it."));
            bool drained = false;
            recording->drainPendingTranscriptions([&] { drained = true; });
            QVERIFY(recording->audioWaitsForRoom());
            QVERIFY(recording->isCapturing());
            rig.clock.advance(OrvoTranscriptionCoordinator::kRoomRetry * 3);
            QVERIFY(!drained);
            QCOMPARE(told.size(), 2);
            QCOMPARE(rig.coordinator->recordingsAwaitingRoom(), 1);
            // All that was not written waits: a quit would lose it, and asks.
            const qint64 writtenMs = (QFileInfo(*recording->analysisAudioPath()).size() - 44) / 32;
            QCOMPARE(rig.coordinator->audioAwaitingRoomMs(), kSeconds * 1000 - writtenMs);
            const std::optional<HeldAudioQuestion> question = heldAudioQuitQuestion(*rig.coordinator);
            QVERIFY(question);
            QCOMPARE(question->title, QStringLiteral("Quit and lose the recording's audio?"));
            QVERIFY2(
                question->message.startsWith(QStringLiteral("The disk that holds %1 is full: %2 s of the recording's "
                                                            "audio waits in memory for room there. If you quit "
                                                            "now, what does not fit on the disk is lost.")
                                                 .arg(rig.coordinator->workingAudioFolder())
                                                 .arg(kSeconds - writtenMs / 1000)),
                qPrintable(question->message));
            const qsizetype changes = waits.size();
            free = qint64(1) << 30;
            rig.clock.advance(OrvoTranscriptionCoordinator::kRoomRetry);
            QVERIFY(waits.size() > changes);
            QCOMPARE(rig.coordinator->audioAwaitingRoomMs(), 0);
            QVERIFY(!heldAudioQuitQuestion(*rig.coordinator));
            QVERIFY(drained);
            QVERIFY(!recording->audioWaitsForRoom());
            QVERIFY(!recording->isCapturing());
            QCOMPARE(rig.coordinator->recordingsAwaitingRoom(), 0);
        }
        QCOMPARE(told.size(), fullAtTheEnd ? 3 : 2);
        QCOMPARE(told.last().at(1).toString(), roomAgain);
        const auto wav = speech::readAudioFile(*recording->analysisAudioPath());
        QVERIFY(wav);
        const std::vector<float> all = tone(qint64(kSeconds) * 16'000);
        QCOMPARE(wav->samples.size(), all.size());
        for (size_t i = 0; i < all.size(); i += 997)
            QVERIFY2(std::abs(wav->samples[i] - all[i]) < 1e-3, qPrintable(QString::number(i)));
        const auto kept = speech::readAudioFile(*recording->keptAudioPath());
        QVERIFY(kept && kept->samples.size() >= all.size());
        recording->discardKeptAudio();
        recording->discardAnalysisAudio();
    }

    // A quit on a disk still full lets the end of the recording's audio go
    // (it once said "The transcript is whole" whatever the windows were):
    // while the call goes on, the quit's question says what waits as each
    // second of audio arrives (it once kept its first figure), and nothing
    // is said while no audio arrives. At the quit the user is told how much
    // was kept of how much, and which part of the call has no transcript:
    // the windows not transcribed by then whose audio is gone. They keep
    // only their part within the audio written; the rest is lost, never
    // transcribed.
    void aQuitOnAFullDiskSaysWhatHasNoTranscript_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("duringTheCall");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QList<OrvoRecording::UntranscribedWindow>>("untranscribed");
        using Window = OrvoRecording::UntranscribedWindow;
        QTest::newRow("during the call, no model yet")
            << QStringLiteral("none") << true << QStringLiteral("The call from 2 s on has no transcript.")
            << QList<Window> {{Speaker::Me, 0, 2'000}};
        QTest::newRow("during the call, the model behind")
            << QStringLiteral("behind") << true << QStringLiteral("The call from 5 s on has no transcript.")
            << QList<Window> {};
        QTest::newRow("after the call, the model kept up")
            << QStringLiteral("kept up") << false
            << QStringLiteral("What was said after that is in the transcript, made while the call went on.")
            << QList<Window> {};
    }
    void aQuitOnAFullDiskSaysWhatHasNoTranscript()
    {
        QFETCH(QString, model);
        QFETCH(bool, duringTheCall);
        QFETCH(QString, transcript);
        QFETCH(QList<OrvoRecording::UntranscribedWindow>, untranscribed);
        qint64 free = qint64(1) << 30;
        auto loading = std::make_shared<QPromise<speech::RecognizerLoadResult>>();
        test::RecordingRigOptions options;
        options.keepAudio = true;
        options.fixedCaptureTime = true;
        options.script = QStringList(8, QStringLiteral("Said."));
        if (model == QLatin1String("none")) {
            options.loader = [loading](const QString &) {
                loading->start();
                return loading->future();
            };
        }
        options.extra = [&free](OrvoTranscriptionCoordinator::Dependencies &deps) {
            deps.freeSpace = [&free] {
                return std::optional(free);
            };
        };
        test::RecordingRig rig(options);
        QVERIFY(rig.startAndWait(false));
        QSignalSpy told(rig.coordinator.get(), &OrvoTranscriptionCoordinator::notice);
        QSignalSpy waits(rig.coordinator.get(), &OrvoTranscriptionCoordinator::audioAwaitingRoomChanged);
        const auto heldFigure = [&] {
            const std::optional<HeldAudioQuestion> question = heldAudioQuitQuestion(*rig.coordinator);
            const QRegularExpressionMatch figure
                = QRegularExpression(QStringLiteral("is full: (\\d+) s of the recording's audio waits"))
                      .match(question ? question->message : QString());
            return figure.hasMatch() ? figure.captured(1).toLongLong() : -1;
        };
        constexpr int kSeconds = 16;
        for (int s = 0; s < kSeconds; ++s) {
            if (s == 4)
                free = 0; // written so far: 2 s (the file lags 2 s behind)
            if (s == 8 && model == QLatin1String("behind"))
                rig.stt->hold = true; // the window of 0-5 s is in; the later ones wait
            const qsizetype before = waits.size();
            rig.coordinator->ingest(Speaker::Me, tone(16'000, 0.1f, qint64(s) * 16'000), rig.at(double(s)));
            if (s < 4)
                continue;
            // Each second that arrives is said: the question says it all.
            QCOMPARE(waits.size(), before + 1);
            QCOMPARE(heldFigure(), s - 1);
        }
        // Nothing arrives, and nothing is said.
        const qsizetype said = waits.size();
        rig.clock.advance(std::chrono::seconds(30));
        QCOMPARE(waits.size(), said);
        const auto recording = rig.coordinator->currentRecording();
        if (!duringTheCall) {
            rig.coordinator->stop();
            QTRY_COMPARE_WITH_TIMEOUT(recording->pendingTranscriptions(), 0, kWait);
            QCOMPARE(rig.coordinator->recordingsAwaitingRoom(), 1);
        }
        const qint64 asked = heldFigure();
        QCOMPARE(asked, kSeconds - 2);

        // Quit and lose it: what the disk does not take is let go, and said.
        noteQuitWithHeldAudio(*rig.coordinator);
        rig.coordinator->shutDown();
        QTRY_COMPARE_WITH_TIMEOUT(recording->pendingTranscriptions(), 0, kWait);
        const qint64 writtenMs = (QFileInfo(*recording->analysisAudioPath()).size() - 44) / 32;
        QCOMPARE(writtenMs, 2'000);
        QCOMPARE(recording->audioCut(), std::optional(OrvoRecording::AudioCut {writtenMs, kSeconds * 1000}));
        // What the question said is what was let go.
        QCOMPARE(kSeconds - writtenMs / 1000, asked);
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last().at(0).toString(), QStringLiteral("Disk full"));
        QCOMPARE(told.last().at(1).toString(),
                 QStringLiteral("The disk was full when Parleyhound closed: only the first 2 s of the recording's "
                                "16 s of audio could be kept. ")
                     + transcript);
        for (const auto &notice : std::as_const(told))
            QVERIFY2(!notice.at(1).toString().contains(QStringLiteral("whole")), qPrintable(notice.at(1).toString()));
        QCOMPARE(recording->untranscribedWindows(), untranscribed);
        const QRegularExpressionMatch from = QRegularExpression(QStringLiteral("from (\\d+) s on")).match(transcript);
        QCOMPARE(recording->noTranscriptFromMs(),
                 from.hasMatch() ? std::optional(from.captured(1).toLongLong() * 1000) : std::nullopt);
        recording->discardKeptAudio();
        recording->discardAnalysisAudio();
    }

    // The fault: a start loaded and warmed its speech model before it
    // opened the microphone, so the first seconds of speech (up to twelve on
    // a busy machine) were never recorded. The recording begins at the start
    // whatever the model takes: its windows wait for the model and are
    // transcribed once it is loaded; a model that does not load is told and
    // its windows are kept as audio, transcribed from it once a model loads;
    // a stop while the model loads leaves nothing open.
    void theRecordingDoesNotWaitForTheModel_data()
    {
        QTest::addColumn<QString>("load");
        QTest::newRow("the model loads later") << QStringLiteral("loads");
        QTest::newRow("the model does not load") << QStringLiteral("fails");
        QTest::newRow("stopped while the model loads") << QStringLiteral("stopped");
    }
    void theRecordingDoesNotWaitForTheModel()
    {
        QFETCH(QString, load);
        auto recognizer
            = std::make_shared<test::ScriptedRecognizer>(QStringList {QStringLiteral("first"), QStringLiteral("far")});
        auto held = std::make_shared<QPromise<speech::RecognizerLoadResult>>();
        int loads = 0;
        speech::RecognizerLoader loader = [&](const QString &path) {
            if (loads++ > 0)
                return test::ScriptedRecognizer::loader(recognizer)(path);
            held->start();
            return held->future();
        };
        Rig rig({}, OrvoDeveloperSwitches(), loader);
        QSignalSpy told(rig.coordinator.get(), &OrvoTranscriptionCoordinator::notice);
        const QDateTime clicked = rig.clock.now();
        QVERIFY(rig.startAndWait(false));
        QCOMPARE(loads, 1);
        QCOMPARE(rig.coordinator->status(), QStringLiteral("Listening - you + others"));
        const auto recording = rig.coordinator->currentRecording();
        QCOMPARE(recording->startedAt(), std::optional(clicked));
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        rig.feed(Speaker::Them, tone(40'000), 1.0);
        QCOMPARE(recording->pendingTranscriptions(), 1);
        QVERIFY(recognizer->windows.empty());

        if (load == QLatin1String("stopped")) {
            rig.coordinator->stop();
            QVERIFY(!rig.coordinator->holdsCapture());
            QVERIFY(!rig.coordinator->holdsRecognizer());
            QTRY_COMPARE_WITH_TIMEOUT(rig.server.openSources(), QStringList(), kWait);
        }
        if (load == QLatin1String("fails")) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ORVO model load failed: "));
            held->addResult(speech::RecognizerLoadResult(speech::LocalSTTError::CouldNotInitializeContext));
        } else {
            held->addResult(
                speech::RecognizerLoadResult(std::static_pointer_cast<speech::SpeechRecognizer>(recognizer)));
        }
        held->finish();
        if (load != QLatin1String("stopped")) {
            QTRY_COMPARE_WITH_TIMEOUT(recording->pendingTranscriptions(), 0, kWait);
            rig.coordinator->stop();
        }
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);
        // Every second heard is in the audio, from the start on.
        const auto wav = speech::readAudioFile(recording->analysisAudioPath().value_or(QString()));
        QVERIFY(wav);
        QVERIFY(wav->samples.size() >= size_t(80'000));
        QVERIFY(std::abs(wav->samples[160] - tone(161).back()) < 1e-3);
        QCOMPARE(loads, 1);
        if (load != QLatin1String("fails")) {
            QCOMPARE(recognizer->warmUps, 1);
            QCOMPARE(recognizer->windows.size(), size_t(2));
            QCOMPARE(recording->lines().size(), 2);
            QCOMPARE(recording->lines().at(0).text, QStringLiteral("first"));
            QCOMPARE(recording->lines().at(1).text, QStringLiteral("far"));
            QCOMPARE(told.size(), 0);
            return;
        }
        // Told, and kept: both windows wait as audio, and a model that
        // loads later transcribes them from it.
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Speech model"));
        QCOMPARE(told.at(0).at(1).toString(),
                 QStringLiteral("Couldn't load model: the speech model file is damaged or is not a speech model. "
                                "Recordings keep their audio and are transcribed once a working model is in place: "
                                "put the published model file in its place."));
        QVERIFY(recording->lines().isEmpty());
        QCOMPARE(recording->untranscribedWindows().size(), 2);
        QObject context;
        QList<OrvoTranscriptionCoordinator::LaterText> later;
        rig.coordinator->transcribeLater(
            std::vector<float>(wav->samples.begin(), wav->samples.begin() + 80'000), &context,
            [&later](const OrvoTranscriptionCoordinator::LaterText &text) { later << text; });
        QTRY_COMPARE_WITH_TIMEOUT(later.size(), 1, kWait);
        QVERIFY(later.first());
        QCOMPARE(*later.first(), QStringLiteral("first"));
        recording->discardAnalysisAudio();
    }

    // A speech model file that is no use (damaged, or another model than the
    // one pinned) is set aside by its load at a start (the warm-up) or by a
    // recording's: the notice says what happened and what the user can do,
    // as the menus do (it once said the file was missing, and a start said
    // nothing at all).
    void aModelFileOfNoUseIsTold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<speech::LocalSTTError>("why");
        QTest::addColumn<QString>("said");
        const QByteArray damaged("PK\x03\x04 an archive written over it");
        const QByteArray another = QByteArray("lmgg") + QByteArray(4'000, '\x01');
        const QString isDamaged = QStringLiteral("The speech model file on this computer is damaged and has been set "
                                                 "aside. Recordings are kept and transcribed once the model is in "
                                                 "place. Retry to download it again.");
        const QString isAnother = QStringLiteral("The speech model file on this computer is not the expected one (its "
                                                 "checksum differs) and has been set aside. Recordings are kept and "
                                                 "transcribed once the model is in place. Retry to download it again.");
        QTest::newRow("damaged, at a start") << damaged << false << speech::LocalSTTError::Damaged << isDamaged;
        QTest::newRow("damaged, while recording") << damaged << true << speech::LocalSTTError::Damaged << isDamaged;
        QTest::newRow("another model, at a start")
            << another << false << speech::LocalSTTError::NotTheExpectedModel << isAnother;
        QTest::newRow("another model, while recording")
            << another << true << speech::LocalSTTError::NotTheExpectedModel << isAnother;
    }
    void aModelFileOfNoUseIsTold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, recording);
        QFETCH(speech::LocalSTTError, why);
        QFETCH(QString, said);
        test::RecordingRig::Options options;
        options.makeCoordinator = false;
        options.fixedCaptureTime = true;
        test::RecordingRig rig(options);
        // Only the larger model, pinned to a digest these bytes do not have.
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = rig.dir.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = rig.dir.filePath(QStringLiteral("Models"));
        settings.baseModelSha256 = QByteArray(64, 'a');
        QVERIFY(QDir().mkpath(settings.modelsFolder));
        QFile file(settings.modelsFolder + QStringLiteral("/ggml-base.en.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        rig.models = std::make_unique<speech::OrvoModelManager>(settings);
        auto deps = rig.dependencies();
        deps.loader = rig.models->loader(test::ScriptedRecognizer::loader(rig.stt));
        rig.coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*rig.models, std::move(deps));
        QSignalSpy told(rig.coordinator.get(), &OrvoTranscriptionCoordinator::notice);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^base.en set aside"));
        if (recording) {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ORVO model load failed: "));
            QVERIFY(rig.startAndWait(false));
        } else {
            rig.coordinator->prewarm();
        }
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, kWait);
        QCOMPARE(told.at(0).at(0).toString(), QStringLiteral("Speech model"));
        QCOMPARE(told.at(0).at(1).toString(), said);
        QCOMPARE(said, speech::OrvoModelManager::setAsideText(why));
        // The menus say the same, and the file lies aside.
        QTRY_COMPARE_WITH_TIMEOUT(rig.models->upgradeErrorText(), said, kWait);
        QVERIFY(!file.exists() && QFile::exists(file.fileName() + QStringLiteral(".rejected")));
        QTest::qWait(50);
        QCOMPARE(told.size(), 1);
        if (recording)
            rig.coordinator->stop();
    }

    // The fault: a start waited for its prompt's sources (the onboarding
    // report, seconds on a slow backend) before it opened the microphone, so
    // the speech of those seconds was lost. The recording begins at the
    // click while the sources are held; its windows wait for the prompt, and
    // are primed with it once the sources answer or are given up. A stop
    // meanwhile leaves nothing open, and its recording still gets its
    // windows and competitors; a refused microphone still refuses the start.
    void theRecordingDoesNotWaitForThePromptSources_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("the sources answer") << QStringLiteral("answered");
        QTest::newRow("the sources are given up") << QStringLiteral("given up");
        QTest::newRow("stopped before the answer") << QStringLiteral("stopped");
        QTest::newRow("microphone refused") << QStringLiteral("refused");
    }
    void theRecordingDoesNotWaitForThePromptSources()
    {
        QFETCH(QString, answer);
        Rig rig({QStringLiteral("first"), QStringLiteral("far")});
        rig.dictionary.add(QStringLiteral("zansibar"), QStringLiteral("Zanzibar"), true);
        auto held = std::make_shared<QPromise<OrvoPromptBuilder::Sources>>();
        rig.coordinator->setPromptSourcesProvider([held] {
            held->start();
            return held->future();
        });
        OrvoPromptBuilder::Sources sources;
        sources.firstName = QStringLiteral("Ana");
        sources.competitors = {QStringLiteral("Quaywise")};
        const auto settle = [&] {
            if (answer == QLatin1String("given up")) {
                held->future().cancel();
            } else {
                held->addResult(sources);
            }
            held->finish();
        };
        if (answer == QLatin1String("given up"))
            sources = OrvoPromptBuilder::Sources();
        sources.corrections = {QStringLiteral("Zanzibar")};
        const std::optional<QString> prompt = OrvoPromptBuilder::build(sources, 700).text;

        if (answer == QLatin1String("refused")) {
            rig.defaults.remove(QString::fromLatin1(capture::PermissionService::kMicGrantedKey));
            rig.server.refuseSource(QStringLiteral("mic"));
            rig.coordinator->start(false);
            QTRY_VERIFY_WITH_TIMEOUT(!rig.coordinator->isStarting(), kWait);
            QVERIFY(rig.coordinator->status().startsWith(QStringLiteral("Microphone access is off.")));
            settle();
            QTest::qWait(200);
            QVERIFY(!rig.coordinator->isRunning());
            QVERIFY(!rig.coordinator->holdsCapture());
            QVERIFY(!rig.coordinator->holdsRecognizer());
            QCOMPARE(rig.coordinator->sessionCompetitors(), QStringList());
            QVERIFY(rig.stt->windows.empty());
            return;
        }

        const QDateTime clicked = rig.clock.now();
        QVERIFY(rig.startAndWait(false));
        QVERIFY(rig.coordinator->holdsCapture());
        const auto recording = rig.coordinator->currentRecording();
        QCOMPARE(recording->startedAt(), std::optional(clicked));
        QVERIFY(recording->analysisAudioPath());
        rig.feed(Speaker::Me, tone(80'000), 0.0);
        rig.feed(Speaker::Them, tone(40'000), 1.0);
        // The model is loaded and warmed; the window waits for the prompt.
        QTRY_COMPARE_WITH_TIMEOUT(rig.stt->warmUps, 1, kWait);
        QCOMPARE(recording->pendingTranscriptions(), 1);
        QVERIFY(rig.stt->windows.empty());
        QCOMPARE(rig.coordinator->initialPrompt(), std::optional<QString>());

        if (answer == QLatin1String("stopped")) {
            rig.coordinator->stop();
            QVERIFY(!rig.coordinator->holdsCapture());
            QVERIFY(!rig.coordinator->holdsRecognizer());
            QTRY_COMPARE_WITH_TIMEOUT(rig.server.openSources(), QStringList(), kWait);
            QCOMPARE(recording->pendingTranscriptions(), 2);
            QVERIFY(rig.stt->windows.empty());
        }
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(recording->pendingTranscriptions(), 0, kWait);
        QCOMPARE(rig.coordinator->initialPrompt(), prompt);
        if (answer != QLatin1String("stopped"))
            rig.coordinator->stop();
        bool drained = false;
        recording->drainPendingTranscriptions([&] { drained = true; });
        QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);
        QCOMPARE(rig.stt->windows.size(), size_t(2));
        QCOMPARE(rig.stt->prompts, QList<std::optional<QString>>(2, prompt));
        QCOMPARE(recording->lines().size(), 2);
        QCOMPARE(recording->lines().at(0).text, QStringLiteral("first"));
        QCOMPARE(recording->lines().at(1).text, QStringLiteral("far"));
        QCOMPARE(recording->competitors(), sources.competitors);
        // Every second heard is in the audio, from the click on.
        const auto wav = speech::readAudioFile(recording->analysisAudioPath().value_or(QString()));
        QVERIFY(wav);
        QVERIFY(wav->samples.size() >= size_t(80'000));
        QVERIFY(std::abs(wav->samples[160] - tone(161).back()) < 1e-3);
        recording->discardAnalysisAudio();
    }

    // The fault: a stop during a start was lost, and the microphone opened
    // afterwards. Stopped at any step, the start ends and nothing stays open.
    void stopDuringStartLeavesNothingOpen_data()
    {
        QTest::addColumn<StartStep>("step");
        QTest::newRow("permission") << StartStep::Permission;
        QTest::newRow("capture start") << StartStep::CaptureStart;
    }
    void stopDuringStartLeavesNothingOpen()
    {
        QFETCH(StartStep, step);
        std::shared_ptr<test::ScriptedRecognizer> recognizer = std::make_shared<test::ScriptedRecognizer>();
        Rig rig({}, OrvoDeveloperSwitches(), test::ScriptedRecognizer::loader(recognizer));
        if (step == StartStep::Permission)
            rig.defaults.remove(QString::fromLatin1(capture::PermissionService::kMicGrantedKey));

        bool reached = false;
        connect(rig.coordinator.get(), &OrvoTranscriptionCoordinator::startStepChanged, this, [&](StartStep now) {
            if (now == step && !reached) {
                reached = true;
                rig.coordinator->stop();
            }
        });
        QSignalSpy running(rig.coordinator.get(), &RecordingControl::isRunningChanged);
        rig.coordinator->start(false);
        QTRY_VERIFY_WITH_TIMEOUT(reached, kWait);
        QVERIFY(!rig.coordinator->isStarting());
        QVERIFY(!rig.coordinator->holdsCapture());
        QVERIFY(!rig.coordinator->holdsRecognizer());
        QCOMPARE(rig.coordinator->status(), QString());

        // What the start waited for arrives late and changes nothing.
        QTest::qWait(500);
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.openSources(), QStringList(), kWait);
        QVERIFY(!rig.coordinator->isRunning());
        QVERIFY(!rig.coordinator->isStarting());
        QVERIFY(!rig.coordinator->holdsCapture());
        QVERIFY(!rig.coordinator->holdsRecognizer());
        QCOMPARE(running.size(), 0);
        QVERIFY(orvoFiles(rig.tmp()).isEmpty());
        // The next start goes ahead.
        rig.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        QVERIFY(rig.startAndWait(false));
        rig.coordinator->stop();
        QTRY_COMPARE_WITH_TIMEOUT(rig.server.openSources(), QStringList(), kWait);
    }

    void startWhileRunningOrStartingChangesNothing()
    {
        Rig rig;
        auto sources = std::make_shared<QPromise<OrvoPromptBuilder::Sources>>();
        rig.coordinator->setPromptSourcesProvider([sources] {
            sources->start();
            return sources->future();
        });
        rig.coordinator->start(false);
        QVERIFY(rig.coordinator->isStarting());
        QSignalSpy status(rig.coordinator.get(), &OrvoTranscriptionCoordinator::statusChanged);
        rig.coordinator->start(true);
        QCOMPARE(status.size(), 0);
        sources->addResult(OrvoPromptBuilder::Sources());
        sources->finish();
        QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator->isRunning() && !rig.coordinator->isStarting(), kWait);
        rig.coordinator->start(true);
        QVERIFY(!rig.coordinator->awaitingSpeech());
        rig.coordinator->stop();
    }

    // The record gate refuses unless a developer switch starts the session
    // (switches exist only in developer builds).
    void recordGate_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("autostartSwitch");
        QTest::addColumn<bool>("runs");
        QTest::newRow("allowed") << true << false << true;
        QTest::newRow("refused") << false << false << false;
        QTest::newRow("refused, developer autostart") << false << true << true;
    }
    void recordGate()
    {
        QFETCH(bool, allowed);
        QFETCH(bool, autostartSwitch);
        QFETCH(bool, runs);
        OrvoDeveloperSwitches switches;
        switches.autostart = autostartSwitch;
        Rig rig({}, switches);
        rig.coordinator->setRecordGate([allowed] { return allowed; });
        // The switch lets auto-start record as it lets a start.
        QCOMPARE(rig.coordinator->recordAllowed(), runs);
        rig.coordinator->start(false);
        if (runs) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator->isRunning(), kWait);
            rig.coordinator->stop();
        } else {
            QVERIFY(!rig.coordinator->isStarting());
            QCOMPARE(rig.coordinator->status(), QStringLiteral("Sign in to record"));
        }
    }

    void developerSwitchesInDeveloperBuilds()
    {
        qputenv("PH_ORVO_FEED_FILE", "/tmp/some.wav");
        qputenv("PH_ORVO_KEEP_AUDIO", "1");
        const OrvoDeveloperSwitches switches = OrvoDeveloperSwitches::fromEnvironment();
        qunsetenv("PH_ORVO_FEED_FILE");
        qunsetenv("PH_ORVO_KEEP_AUDIO");
        // Tests are developer builds; tst_userbuild checks the user kind.
        QCOMPARE(switches.feedFile, std::optional<QString>(QStringLiteral("/tmp/some.wav")));
        QCOMPARE(switches.keepAudio, std::optional<QString>(QStringLiteral("1")));
    }

    void keepAudioSwitch_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("keep");
        QTest::newRow("setting on") << std::optional<QString>() << true << true;
        QTest::newRow("setting off") << std::optional<QString>() << false << false;
        QTest::newRow("switch 0 wins") << std::optional<QString>(QStringLiteral("0")) << true << false;
        QTest::newRow("switch true is not 1") << std::optional<QString>(QStringLiteral("true")) << true << false;
        QTest::newRow("switch 1 wins") << std::optional<QString>(QStringLiteral("1")) << false << true;
    }
    void keepAudioSwitch()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(bool, setting);
        QFETCH(bool, keep);
        OrvoDeveloperSwitches switches;
        switches.keepAudio = value;
        Rig rig({}, switches);
        rig.defaults.set(QString::fromLatin1(ph::recorder::kKeepAudioKey), setting);
        QCOMPARE(rig.coordinator->keepAudioEnabled(), keep);
        QVERIFY(rig.startAndWait(false));
        QCOMPARE(QDir(rig.tmp()).entryList({QStringLiteral("orvo-capture-*.m4a")}, QDir::Files).size(), keep ? 1 : 0);
        rig.coordinator->stop();
    }

    // A feed file is transcribed in one call into one far-end line without
    // times; an unreadable one ends the session (it used to keep running and
    // block live coaching).
    void feedFile_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("readable") << true;
        QTest::newRow("unreadable") << false;
    }
    void feedFile()
    {
        QFETCH(bool, readable);
        QTemporaryDir files;
        const QString path = files.filePath(readable ? QStringLiteral("feed.wav") : QStringLiteral("feed.txt"));
        if (readable) {
            auto writer = speech::AudioFileWriter::create(path, speech::AudioFileWriter::Format::Wav16, 44'100);
            const auto samples = std::vector<float>(441'000, 0.1f);
            writer->write(samples.data(), samples.size());
        } else {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not audio");
        }
        OrvoDeveloperSwitches switches;
        switches.feedFile = path;
        Rig rig({QStringLiteral("from the file")}, switches);
        rig.coordinator->setRecordGate([] { return false; }); // the developer switch starts anyway
        QSignalSpy ended(rig.coordinator.get(), &RecordingControl::sessionEnded);
        rig.coordinator->start(false);
        if (!readable) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.coordinator->status(), QStringLiteral("Feed file unreadable"), kWait);
            QVERIFY(!rig.coordinator->isRunning());
            QVERIFY(!rig.coordinator->isStarting());
            QCOMPARE(ended.size(), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.coordinator->status(), QStringLiteral("File done"), kWait);
        QVERIFY(rig.coordinator->isRunning());
        QVERIFY(rig.server.openSources().isEmpty());
        QCOMPARE(rig.stt->windows.size(), size_t(1));
        QVERIFY(qAbs(qint64(rig.stt->windows.front().size()) - 160'000) < 200);
        const auto lines = rig.coordinator->lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().speaker, Speaker::Them);
        QCOMPARE(lines.first().text, QStringLiteral("from the file"));
        QVERIFY(!lines.first().startMs && !lines.first().endMs);
        rig.coordinator->stop();
        QCOMPARE(ended.size(), 1);
    }

    // Window texts, the prompt and feed-file transcripts go to the opt-in
    // diagnostics file only; the journal gets counts.
    void textStaysOutOfTheJournal()
    {
        const QString secret = QStringLiteral("Zanzibar");
        QTemporaryDir files;
        const QString feed = files.filePath(QStringLiteral("feed.wav"));
        {
            auto writer = speech::AudioFileWriter::create(feed, speech::AudioFileWriter::Format::Wav16, 16'000);
            const auto samples = tone(16'000);
            writer->write(samples.data(), samples.size());
        }
        Journal journal;
        {
            Rig rig({secret + QStringLiteral(" pricing"), secret + QStringLiteral(" again")});
            rig.dictionary.add(QStringLiteral("zansibar"), secret, true);
            rig.coordinator->setPromptSourcesProvider([&] {
                OrvoPromptBuilder::Sources sources;
                sources.firstName = secret;
                return QtFuture::makeReadyFuture(sources);
            });
            QVERIFY(rig.startAndWait(false));
            QCOMPARE(rig.coordinator->initialPrompt().value_or(QString()).contains(secret), true);
            rig.feed(Speaker::Me, tone(80'000), 0.0);
            rig.coordinator->stop();
            bool drained = false;
            rig.coordinator->drainPendingTranscriptions([&] { drained = true; });
            QTRY_VERIFY_WITH_TIMEOUT(drained, kWait);
            QCOMPARE(rig.coordinator->lines().size(), 1);
        }
        {
            OrvoDeveloperSwitches switches;
            switches.feedFile = feed;
            switches.prompt = secret;
            Rig rig({secret + QStringLiteral(" from the file")}, switches);
            rig.coordinator->start(false);
            QTRY_COMPARE_WITH_TIMEOUT(rig.coordinator->status(), QStringLiteral("File done"), kWait);
            rig.coordinator->stop();
        }
        const QStringList lines = journal.taken();
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.filter(QStringLiteral("ORVO window")).size() >= 1);
        QVERIFY(lines.filter(QStringLiteral("ORVO initial_prompt")).size() >= 2);
        QVERIFY(lines.filter(QStringLiteral("ORVO feedFile TRANSCRIPT")).size() == 1);
        for (const QString &line : lines)
            QVERIFY2(!line.contains(secret), qPrintable(line));
        flushOrvoDiagnosticsLog();
        QFile diagnostics(orvoDiagnosticsLogPath());
        QVERIFY(diagnostics.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(diagnostics.readAll());
        QVERIFY(written.contains(QStringLiteral("] → 1 seg: ") + secret + QStringLiteral(" pricing")));
        QVERIFY(written.contains(QStringLiteral("ORVO initial_prompt (PH_ORVO_PROMPT override): ") + secret));
        QVERIFY(written.contains(QStringLiteral("TRANSCRIPT (1 seg): ") + secret));
    }

    // The resampler holds back its filter's delay (tens of milliseconds):
    // at stop it gives that back, so the last window holds every sample the
    // microphone captured, 1.5 s at 48 kHz as 24,000 at 16 kHz.
    void theLastMillisecondsReachTheRecognizer()
    {
        Rig rig;
        rig.realTime = true;
        QVERIFY(rig.startAndWait(false));
        QTRY_VERIFY_WITH_TIMEOUT(rig.server.openSources().contains(QStringLiteral("mic")), kWait);
        constexpr int kBlock = 960;
        std::vector<float> tone(72'000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.2f * float(std::sin(2.0 * M_PI * 300.0 * double(i) / 48'000.0));
        for (size_t offset = 0; offset < tone.size(); offset += kBlock)
            rig.server.feed(
                QStringLiteral("mic"),
                std::vector<float>(tone.begin() + qsizetype(offset), tone.begin() + qsizetype(offset + kBlock)));
        QTest::qWait(500);
        rig.coordinator->stop();
        size_t heard = 0;
        for (const auto &window : rig.stt->windows)
            heard += window.size();
        QVERIFY2(heard >= 24'000 - 2 && heard <= 24'000 + 2, qPrintable(QString::number(heard)));
    }

    // The fault: chunks were stamped when the main thread got to them, so a
    // stall moved audio. Stamped on the capture thread from the stream's
    // sample count, the second tone stays 2 s after the first however long
    // the main thread was busy.
    void captureStampsSurviveAMainThreadStall()
    {
        Rig rig;
        rig.realTime = true;
        QVERIFY(rig.startAndWait(false));
        QTRY_VERIFY_WITH_TIMEOUT(rig.server.openSources().contains(QStringLiteral("mic")), kWait);
        // 1 s tone, 1 s silence, 1 s tone at 48 kHz, fed at its own pace.
        constexpr int kBlock = 960; // 20 ms
        std::vector<float> signal(3 * 48'000, 0.0f);
        for (int i = 0; i < 48'000; ++i) {
            const float s = 0.2f * float(std::sin(2.0 * M_PI * 300.0 * i / 48'000.0));
            signal[size_t(i)] = s;
            signal[size_t(2 * 48'000 + i)] = s;
        }
        std::atomic<bool> done = false;
        std::thread feeder([&] {
            const auto begin = std::chrono::steady_clock::now();
            for (size_t offset = 0; offset < signal.size(); offset += kBlock) {
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(20 * (offset / kBlock)));
                rig.server.feed(QStringLiteral("mic"),
                                std::vector<float>(signal.begin() + qsizetype(offset),
                                                   signal.begin() + qsizetype(offset + kBlock)));
            }
            done = true;
        });
        QTest::qWait(700);
        QThread::msleep(1'500); // the main thread is busy
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), kWait);
        feeder.join();
        QTest::qWait(500);
        QSignalSpy finished(rig.coordinator.get(), &OrvoTranscriptionCoordinator::recordingFinished);
        rig.coordinator->stop();
        const auto recording = finished.at(0).at(0).value<std::shared_ptr<OrvoRecording>>();
        const auto wav = speech::readAudioFile(*recording->analysisAudioPath());
        QVERIFY(wav);
        // Onsets: the first sample above half the tone's level after a quiet stretch.
        QList<qint64> onsets;
        bool inTone = false;
        qint64 quietRun = 0;
        for (qint64 i = 0; i < qint64(wav->samples.size()); ++i) {
            const bool loud = std::fabs(wav->samples[size_t(i)]) > 0.1f;
            if (loud && !inTone && (onsets.isEmpty() || quietRun > 8'000)) {
                onsets.append(i);
                inTone = true;
            }
            if (loud) {
                quietRun = 0;
            } else if (++quietRun > 800) {
                inTone = false;
            }
        }
        QCOMPARE(onsets.size(), 2);
        const qint64 apartMs = (onsets.at(1) - onsets.at(0)) / 16;
        QVERIFY2(qAbs(apartMs - 2'000) < 20, qPrintable(QStringLiteral("tones %1 ms apart").arg(apartMs)));
    }
};

QTEST_MAIN(TestTranscriptionCoordinator)
#include "tst_transcriptioncoordinator.moc"
