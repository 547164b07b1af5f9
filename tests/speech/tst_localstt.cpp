// Local speech-to-text on a generated whisper model (random weights, the small
// English model's dimensions): load errors and their sentences, the decoding
// parameters, segment conversion, recovery after a failed decode, the
// decoding threads' count and waiting, and the same segments as whisper-cli
// built from the same sources.

#include "speech/LocalSTT.h"
#include "speech/ThreadWaiting.h"
#include "SpeechTestTools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <whisper.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace ph::speech;

namespace {

// No temperature fallback: random weights fail every quality threshold and
// each window would be decoded six times.
void noFallback(whisper_full_params &params)
{
    // Whisper raises the temperature in steps of this size when a window fails its checks; a step
    // of 0 leaves the first temperature as the single try.
    params.temperature_inc = 0.0f;
}

// Blocks until the call completes and takes its result. A canceled call has no result to take, so
// givingUpEndsDecodesInOrder keeps its futures and doesn't come through here.
TranscriptionResult decoded(LocalSTT &stt, const std::vector<float> &samples,
                            const std::optional<QString> &prompt = std::nullopt)
{
    auto future = stt.transcribe(samples, QStringLiteral("en"), prompt);
    future.waitForFinished();
    return future.result();
}

// The segments of a call that is expected to succeed; a failed one gives a
// segment that says so, which no comparison takes for speech.
QList<TranscriptSegment> transcribed(LocalSTT &stt, const std::vector<float> &samples,
                                     const std::optional<QString> &prompt = std::nullopt)
{
    const TranscriptionResult result = decoded(stt, samples, prompt);
    return result ? result.value() : QList<TranscriptSegment>({{QUuid(), QStringLiteral("<decode failed>"), 0, 0}});
}

// Text and times only: ids are new on every call.
QStringList described(const QList<TranscriptSegment> &segments)
{
    // Gives lines such as "0-5000 Hello there". The text is filled in last, so a percent sign in
    // it can't be taken for a placeholder.
    QStringList lines;
    for (const TranscriptSegment &segment : segments)
        lines << QStringLiteral("%1-%2 %3").arg(segment.startMs).arg(segment.endMs).arg(segment.text);
    return lines;
}

} // namespace

// Qt Test runs the private slots in the order they stand, each once per row of its _data slot.
// They share the folder and the samples made in initTestCase, while each test that decodes loads
// its own model.
class TestLocalSTT : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps the tests from running, so they may rely on the model file and the
    // samples without checking again.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(ph::test::testModelPath()), "the generated test model is missing");
        QVERIFY(m_dir.isValid());
        // The file name matters beyond this call: sameAsWhisperCli hands speech.wav to whisper-cli
        // and compares the outcome with a decode of these samples.
        m_speech = ph::test::speechWav(QStringLiteral("Thanks for joining. Let us review the proposal and the "
                                                      "pricing for next quarter."),
                                       m_dir.filePath(QStringLiteral("speech.wav")));
        QVERIFY2(!m_speech.empty(), "espeak-ng made no speech");
    }

    void loadErrors_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::addColumn<LocalSTTError>("expected");
        QTest::newRow("missing file") << QByteArray() << LocalSTTError::ModelNotFound;
        QTest::newRow("not a model") << QByteArray("hello, this is text") << LocalSTTError::CouldNotInitializeContext;
        QFile model(ph::test::testModelPath());
        QVERIFY(model.open(QIODevice::ReadOnly));
        // Begins as a real model does and then ends early, so the load gets past the start of the
        // file before it fails, unlike the plain text above.
        QTest::newRow("truncated model") << model.read(1'000'000) << LocalSTTError::CouldNotInitializeContext;
    }
    void loadErrors()
    {
        QFETCH(QByteArray, contents);
        QFETCH(LocalSTTError, expected);
        const QString path = m_dir.filePath(QStringLiteral("model.bin"));
        // The rows share one path, so a file left by an earlier row would stand in for the missing
        // one.
        QFile::remove(path);
        if (!contents.isEmpty()) {
            // Closed at the end of this block, which flushes the bytes before load reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        // This also checks the log: Qt Test fails the row if the announced message never comes.
        // The missing file is found before whisper is asked, so that row expects none.
        if (expected == LocalSTTError::CouldNotInitializeContext)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^whisper_init failed for"));
        const LocalSTT::LoadResult result = LocalSTT::load(path);
        QVERIFY(!result);
        QCOMPARE(result.error(), expected);
    }

    void errorSentences()
    {
        // Each error says what is wrong in its own words, after the callers'
        // "Couldn't load model: ".
        const QString missing = localSTTErrorText(LocalSTTError::ModelNotFound);
        const QString damaged = localSTTErrorText(LocalSTTError::CouldNotInitializeContext);
        // Both sentences start in lower case because they continue the callers' sentence.
        QCOMPARE(missing, QStringLiteral("the speech model file is missing."));
        QCOMPARE(damaged, QStringLiteral("the speech model file is damaged or is not a speech model."));
    }

    // The rows fit the processors minus two, held between 1 and 8: 4 gives 2, 2 would give 0 and
    // is raised to 1, 10 gives just 8, and 12 would give 10 and is cut to 8.
    void threadCount_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("threads");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("4") << 4 << 2;
        QTest::newRow("10") << 10 << 8;
        QTest::newRow("12") << 12 << 8;
        QTest::newRow("64") << 64 << 8;
    }
    void threadCount()
    {
        QFETCH(int, processors);
        QFETCH(int, threads);
        QCOMPARE(LocalSTT::threadCount(processors), threads);
    }

    void decodeParameters_data()
    {
        QTest::addColumn<QByteArray>("prompt");
        // Needed beside the prompt because constData() of a null QByteArray points to an empty
        // string, not to null; the bytes alone can't tell "absent" from "empty".
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("primed");
        QTest::newRow("absent") << QByteArray() << true << false;
        // An empty prompt counts as none: it is neither passed on nor carried.
        QTest::newRow("empty") << QByteArray("") << false << false;
        QTest::newRow("present") << QByteArray("Acme, Globex") << false << true;
    }
    void decodeParameters()
    {
        QFETCH(QByteArray, prompt);
        QFETCH(bool, absent);
        QFETCH(bool, primed);
        // Read from the linked library, so the checks on untouched fields follow whisper's own
        // defaults and hold no copied numbers.
        const whisper_full_params defaults = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
        const whisper_full_params params = LocalSTT::decodeParameters(3, "en", absent ? nullptr : prompt.constData());
        QCOMPARE(params.strategy, WHISPER_SAMPLING_GREEDY);
        QCOMPARE(params.n_threads, 3);
        // Compared as bytes, since comparing the two char pointers would compare addresses.
        QCOMPARE(QByteArray(params.language), QByteArray("en"));
        QVERIFY(!params.translate);
        // Keeps the text of an earlier call out of the next one's context. The tests that decode
        // the same audio twice and expect equal segments depend on it.
        QVERIFY(params.no_context);
        QVERIFY(!params.single_segment);
        QVERIFY(!params.print_special && !params.print_progress && !params.print_realtime && !params.print_timestamps);
        QCOMPARE(params.offset_ms, 0);
        // Carrying repeats the prompt for the later windows of long audio, which makes sense just
        // when there is one.
        QCOMPARE(params.carry_initial_prompt, primed);
        if (primed)
            QCOMPARE(QByteArray(params.initial_prompt), prompt);
        else
            QCOMPARE(params.initial_prompt, defaults.initial_prompt);
        // The rest stays as whisper has it.
        QCOMPARE(params.temperature_inc, defaults.temperature_inc);
        QCOMPARE(params.greedy.best_of, defaults.greedy.best_of);
        QCOMPARE(params.no_timestamps, defaults.no_timestamps);
    }

    void segments_data()
    {
        QTest::addColumn<QString>("text");
        // Whisper counts segment times in units of 10 ms: 500 here is 5000 ms in the segment.
        QTest::addColumn<qint64>("t0");
        QTest::addColumn<qint64>("t1");
        QTest::addColumn<QString>("expected"); // empty: no segment
        QTest::newRow("times in 10 ms") << " Hello there" << qint64(0) << qint64(500) << "Hello there";
        QTest::newRow("spaces only") << "    " << qint64(0) << qint64(100) << QString();
        QTest::newRow("empty") << QString() << qint64(0) << qint64(100) << QString();
        // The no-break space and the em space are trimmed like plain blanks, at both ends.
        QTest::newRow("tabs and wide spaces")
            << QStringLiteral("\t\u00a0word\u2003 ") << qint64(7) << qint64(9) << "word";
        // Line breaks aren't trimmed, so QString::trimmed() would not do here: it would drop the
        // one at the end.
        QTest::newRow("line break kept") << " the end\n" << qint64(120) << qint64(340) << "the end\n";
        // Trimming stops at the line break, so the space behind it stays as well.
        QTest::newRow("leading line break kept") << "\n next" << qint64(1) << qint64(2) << "\n next";
    }
    void segments()
    {
        QFETCH(QString, text);
        QFETCH(qint64, t0);
        QFETCH(qint64, t1);
        QFETCH(QString, expected);
        // The UTF-8 bytes are a temporary that is gone after this statement, so the segment may
        // not point into them.
        const auto segment = LocalSTT::makeSegment(text.toUtf8().constData(), t0, t1);
        // Text with nothing left after trimming gives no segment at all, not one with empty text.
        QCOMPARE(segment.has_value(), !expected.isEmpty());
        if (!segment)
            return;
        QCOMPARE(segment->text, expected);
        QCOMPARE(segment->startMs, t0 * 10);
        QCOMPARE(segment->endMs, t1 * 10);
        QVERIFY(!segment->id.isNull());
        // The same input again gets another id, so ids can't be derived from text and times.
        QVERIFY(LocalSTT::makeSegment(text.toUtf8().constData(), t0, t1)->id != segment->id);
    }

    // Decodes well, badly and well again on one recognizer. usersWaitKept starts this slot by its
    // name in a child process, so the two names have to change together.
    void failedDecodeThenGood()
    {
        auto future = LocalSTT::loadInBackground(ph::test::testModelPath());
        future.waitForFinished();
        LocalSTT::LoadResult loaded = future.result();
        QVERIFY(loaded);
        QVERIFY(whisperContextLoaded());
        // The first star opens the result, the second the pointer in it; loaded keeps the
        // recognizer alive for the rest of the test.
        LocalSTT &stt = **loaded;

        stt.setParameterHook(noFallback);
        // No audio is a success without segments. A failed decode would show here, because its
        // marker segment makes the list non-empty.
        QVERIFY(transcribed(stt, {}).isEmpty());
        const QList<TranscriptSegment> first = transcribed(stt, m_speech);
        QVERIFY(!first.isEmpty());

        // An audio context past the model's makes whisper_full fail.
        stt.setParameterHook([](whisper_full_params &params) {
            // Kept in this hook too, so the oversized audio context is the one difference from the
            // good decodes.
            noFallback(params);
            params.audio_ctx = 1'000'000;
        });
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^whisper_full failed on \\d+ samples"));
        // Asked through decoded, as transcribed would hide the error behind its marker segment.
        const TranscriptionResult failed = decoded(stt, m_speech);
        QVERIFY(!failed);
        QCOMPARE(failed.error(), TranscriptionError::DecodeFailed);

        // Puts the audio context back to its usual value for the decode that has to succeed.
        stt.setParameterHook(noFallback);
        // Equal text and times show that the failed call left nothing behind that changes a later
        // one.
        QCOMPARE(described(transcribed(stt, m_speech)), described(first));
    }

    // Decoding threads spin at a barrier only while they hardly wait for a
    // processor: 5 % of the time each at most.
    void spinning_data()
    {
        QTest::addColumn<double>("waiting"); // threads waiting for a processor, on average
        QTest::addColumn<int>("decoding"); // our threads decoding
        QTest::addColumn<bool>("spins");
        QTest::newRow("free cores") << 0.0 << 6 << true;
        // 0.3 waiting among 6 threads is 5 % each, and the limit itself still spins; 0.31 is about
        // 5.2 % and doesn't. In the row with 4 threads, 1.8 comes to 45 %.
        QTest::newRow("a wake-up's wait") << 0.3 << 6 << true;
        QTest::newRow("just over") << 0.31 << 6 << false;
        QTest::newRow("six busy loops beside four threads") << 1.8 << 4 << false;
        QTest::newRow("one thread, free") << 0.01 << 1 << true;
        // With no thread decoding there is no share to work out, and the answer is no even on free
        // cores.
        QTest::newRow("no decode") << 0.0 << 0 << false;
    }
    void spinning()
    {
        QFETCH(double, waiting);
        QFETCH(int, decoding);
        QFETCH(bool, spins);
        QCOMPARE(spinningPays(waiting, decoding), spins);
    }

    // The kernel's per-thread scheduling line: time on a processor, time
    // waiting for one, timeslices.
    void schedstat_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<qint64>("waited"); // -1: unreadable
        QTest::newRow("usual") << QByteArray("563882425 332241678 73\n") << qint64(332241678);
        // A wait of zero is a valid reading and has to stay apart from a line that can't be read,
        // hence the optional result and the -1 in the table.
        QTest::newRow("never waited") << QByteArray("0 0 1\n") << qint64(0);
        // The wait is the second field, so a line that ends after the first gives nothing.
        QTest::newRow("one field") << QByteArray("563882425\n") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void schedstat()
    {
        QFETCH(QByteArray, line);
        QFETCH(qint64, waited);
        const auto read = schedstatReadyWait(line.constData());
        QCOMPARE(read ? qint64(*read) : -1, waited);
    }

    // On cores all busy with other programs a decode's threads never spin,
    // also when its last look at the cores is a second old; after it, idle
    // threads sleep at once. (The speed on free cores is the benchmark's.)
    void busyCoresNoSpinning()
    {
        // Fails at once where the environment sets an active wait policy: the runtime's own
        // setting then holds, as usersWaitKept shows, and the counts below would mean nothing.
        QVERIFY(threadWaitingIsGoverned());
        std::vector<std::unique_ptr<QProcess>> loops;
        const int cores = QThread::idealThreadCount();
        // One loop more than there are processors, 9 on a machine with 8, so somebody waits for a
        // core even before the decode adds its threads.
        for (int i = 0; i < cores + 1; ++i) {
            loops.push_back(std::make_unique<QProcess>());
            loops.back()->start(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            QVERIFY(loops.back()->waitForStarted());
        }
        // The loops never end by themselves, and a failed QVERIFY returns from the middle of the
        // test; the guard stops them on each way out. Declared after the list, it runs while the
        // processes still exist.
        const auto stopLoops = qScopeGuard([&loops] {
            for (auto &loop : loops) {
                loop->kill();
                loop->waitForFinished();
            }
        });
        LocalSTT::LoadResult loaded = LocalSTT::load(ph::test::testModelPath());
        QVERIFY(loaded);
        (*loaded)->setParameterHook(noFallback);
        // One second of audio at whisper's 16 kHz. This first decode makes the threads look at the
        // cores, and the sleep after it lets that look grow old.
        const std::vector<float> second(m_speech.begin(), m_speech.begin() + 16'000);
        QVERIFY(decoded(**loaded, second));
        QThread::msleep(1'000);
        std::atomic<bool> done {false};
        std::atomic<unsigned long long> mostSpins {0};
        std::thread watcher([&] {
            while (!done) {
                // Reading and storing are two steps, which loses nothing because this thread alone
                // writes the value.
                mostSpins = std::max(mostSpins.load(), currentSpinCount());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        // At most three seconds, 48'000 samples, to keep the decode short on crowded cores.
        const std::vector<float> speech(m_speech.begin(),
                                        m_speech.begin() + qsizetype(std::min<size_t>(m_speech.size(), 3 * 16'000)));
        const TranscriptionResult result = decoded(**loaded, speech);
        // The watcher has to be stopped and joined before the first check that can return:
        // destroying a thread that is still joinable ends the program.
        done = true;
        watcher.join();
        QVERIFY(result);
        QCOMPARE(mostSpins.load(), 0ULL);
        QCOMPARE(currentSpinCount(), 0ULL);
    }

    // A wait the user named in the environment is kept as the runtime took
    // it, through a decode.
    void usersWaitKept()
    {
        // The OpenMP runtime reads its variables when a program starts, so this takes a new
        // process: this same program, told to run a single slot.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("active"));
        environment.insert(QStringLiteral("PH_REPORT_SPIN_COUNT"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("failedDecodeThenGood")});
        // A decode can outlast the 30 seconds waitForFinished allows by default.
        QVERIFY(child.waitForFinished(240'000));
        // A Qt Test program exits with its number of failures, so 0 means the child's decodes
        // passed too.
        QCOMPARE(child.exitCode(), 0);
        const QString report = QString::fromLocal8Bit(child.readAllStandardError());
        // The words must match what cleanupTestCase prints; on failure the end of the child's
        // output is shown.
        QVERIFY2(report.contains(QStringLiteral("spin count 30000000000 ungoverned")), qPrintable(report.right(400)));
    }

    // Waits for the last call alone: if the calls run in the order they were asked, the two before
    // it must be finished by then. The first and last have the same audio, so equal segments also
    // show that the shorter call between them left no trace.
    void callsRunInOrder()
    {
        LocalSTT::LoadResult loaded = LocalSTT::load(ph::test::testModelPath());
        QVERIFY(loaded);
        (*loaded)->setParameterHook(noFallback);
        const std::vector<float> half(m_speech.begin(), m_speech.begin() + qsizetype(m_speech.size() / 2));
        auto a = (*loaded)->transcribe(m_speech, QStringLiteral("en"), std::nullopt);
        auto b = (*loaded)->transcribe(half, QStringLiteral("en"), std::nullopt);
        auto c = (*loaded)->transcribe(m_speech, QStringLiteral("en"), std::nullopt);
        c.waitForFinished();
        QVERIFY(a.isFinished() && b.isFinished());
        QVERIFY(a.result() && c.result());
        QCOMPARE(described(a.result().value()), described(c.result().value()));
    }

    // A recognizer that goes away (the application quits) gives up what it
    // was asked: the decode running stops at its next step, the calls queued
    // behind it never run, and every one completes canceled; the model is
    // freed only after its worker is idle. A call after shutDown is canceled
    // at once. cancelCurrent gives up the running decode alone.
    void givingUpEndsDecodesInOrder()
    {
        // Eight copies of the speech keep the first decode running long enough to be given up
        // midway.
        std::vector<float> longSpeech;
        for (int i = 0; i < 8; ++i)
            longSpeech.insert(longSpeech.end(), m_speech.begin(), m_speech.end());
        QList<QFuture<TranscriptionResult>> calls;
        // Declared outside the inner block because the decodes write to it through a bare pointer
        // until the recognizer is gone.
        std::atomic<int> encodes {0};
        {
            LocalSTT::LoadResult loaded = LocalSTT::load(ph::test::testModelPath());
            QVERIFY(loaded);
            // A second owner beside loaded; both end with this block, and the recognizer with
            // them.
            std::shared_ptr<LocalSTT> stt = *loaded;
            stt->setParameterHook([&encodes](whisper_full_params &params) {
                noFallback(params);
                // Whisper takes a plain function pointer, so the lambda can't capture and gets the
                // counter through the user data. Returning true lets the encoder go on; false
                // would stop the decode.
                params.encoder_begin_callback = [](whisper_context *, whisper_state *, void *count) {
                    ++*static_cast<std::atomic<int> *>(count);
                    return true;
                };
                params.encoder_begin_callback_user_data = &encodes;
            });
            for (int i = 0; i < 4; ++i)
                calls.append(stt->transcribe(longSpeech, QStringLiteral("en"), std::nullopt));
            // Canceling before this point would hit a call that had not begun to decode, which is
            // another case.
            QTRY_VERIFY_WITH_TIMEOUT(encodes > 0, 60'000); // the first call's decode runs
            stt->cancelCurrent();
            calls[0].waitForFinished();
            QVERIFY(calls.at(0).isCanceled());
            // The last call is still pending, so cancelCurrent left the queue alone.
            QVERIFY(!calls.at(3).isFinished());
        } // destroyed with three calls asked
        for (qsizetype i = 1; i < calls.size(); ++i) {
            // Checked without waiting: the destructor has to complete the queued calls before it
            // returns.
            QVERIFY(calls.at(i).isFinished());
            QVERIFY2(calls.at(i).isCanceled(), qPrintable(QStringLiteral("call %1 ran").arg(i)));
        }

        LocalSTT::LoadResult again = LocalSTT::load(ph::test::testModelPath());
        QVERIFY(again);
        (*again)->shutDown();
        auto refused = (*again)->transcribe(m_speech, QStringLiteral("en"), std::nullopt);
        // No wait here either, since the future must come back already canceled.
        QVERIFY(refused.isFinished() && refused.isCanceled());
    }

    // The same model, audio, threads and prompt give whisper-cli's segments
    // (both without the temperature fallback).
    void sameAsWhisperCli_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("no prompt") << QString();
        QTest::newRow("prompt") << QStringLiteral("Acme, Globex, quarterly pricing review");
    }
    void sameAsWhisperCli()
    {
        QFETCH(QString, prompt);
        const int threads = LocalSTT::threadCount(QThread::idealThreadCount());
        LocalSTT::LoadResult loaded = LocalSTT::load(ph::test::testModelPath());
        QVERIFY(loaded);
        (*loaded)->setParameterHook([threads](whisper_full_params &params) {
            noFallback(params);
            params.n_threads = threads;
        });
        const QList<TranscriptSegment> ours
            = transcribed(**loaded, m_speech, prompt.isEmpty() ? std::nullopt : std::optional(prompt));

        // The row's name is part of the file name, so one row can't read the JSON another left
        // behind.
        const QString prefix = m_dir.filePath(QStringLiteral("cli-") + QTest::currentDataTag());
        // Beam size 1 makes whisper-cli decode greedily as decodeParameters does, and -nf matches
        // noFallback. -oj with -of writes the segments to the prefix plus ".json", and -np keeps
        // other output quiet.
        QStringList arguments {QStringLiteral("-m"),
                               ph::test::testModelPath(),
                               QStringLiteral("-f"),
                               m_dir.filePath(QStringLiteral("speech.wav")),
                               QStringLiteral("-l"),
                               QStringLiteral("en"),
                               QStringLiteral("-t"),
                               QString::number(threads),
                               QStringLiteral("-bs"),
                               QStringLiteral("1"),
                               QStringLiteral("-nf"),
                               QStringLiteral("-np"),
                               QStringLiteral("-oj"),
                               QStringLiteral("-of"),
                               prefix};
        // Carrying is passed along with the prompt because decodeParameters turns it on whenever
        // there is one.
        if (!prompt.isEmpty())
            arguments << QStringLiteral("--prompt") << prompt << QStringLiteral("--carry-initial-prompt");
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Lets the child's idle threads sleep instead of spin; this affects its running time, not
        // its segments.
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("passive"));
        cli.setProcessEnvironment(environment);
        cli.start(ph::test::whisperCliPath(), arguments);
        QVERIFY2(cli.waitForFinished(240'000), "whisper-cli did not finish");
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        QFile json(prefix + QStringLiteral(".json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        QStringList theirs;
        const QJsonArray rows = QJsonDocument::fromJson(json.readAll()).object().value("transcription").toArray();
        for (const QJsonValue &row : rows) {
            const QJsonObject offsets = row.toObject().value("offsets").toObject();
            // The offsets are in milliseconds, and makeSegment multiplies by ten: 5000 goes in as
            // 500 and comes out as 5000. Using it here trims the text and drops blank rows just as
            // on our side.
            const auto segment
                = LocalSTT::makeSegment(row.toObject().value("text").toString().toUtf8().constData(),
                                        offsets.value("from").toInteger() / 10, offsets.value("to").toInteger() / 10);
            // Has to stay the same format as in described, or equal segments would compare as
            // different.
            if (segment)
                theirs << QStringLiteral("%1-%2 %3").arg(segment->startMs).arg(segment->endMs).arg(segment->text);
        }
        // JSON that is unreadable or lacks the expected keys gives an empty list, which must not
        // pass as agreement.
        QVERIFY(!theirs.isEmpty());
        QCOMPARE(described(ours), theirs);
    }

    // Runs after the last slot, so the count printed is the one that stands once the decodes are
    // over.
    void cleanupTestCase()
    {
        // What usersWaitKept reads from a run of this program.
        if (qEnvironmentVariableIsSet("PH_REPORT_SPIN_COUNT"))
            std::fprintf(stderr, "spin count %llu %s\n", currentSpinCount(),
                         threadWaitingIsGoverned() ? "governed" : "ungoverned");
    }

private:
    // Holds speech.wav, the model.bin of loadErrors and whisper-cli's output; deleted with the
    // test object.
    QTemporaryDir m_dir;
    // The samples of speech.wav at 16 kHz, set once in initTestCase and not changed afterwards, so
    // each test decodes the same audio.
    std::vector<float> m_speech;
};

// Creates a QCoreApplication without a GUI, so no display is needed; usersWaitKept asks it for the
// program's own path.
QTEST_GUILESS_MAIN(TestLocalSTT)
#include "tst_localstt.moc"
