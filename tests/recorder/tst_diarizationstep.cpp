/*
 * Checks what becomes of a meeting's analysis recording and of its speaker labels when
 * OrvoDiarizationStep processes it. Each test stores a meeting in a folder of its own, hands the
 * step the recording's path and the meeting's id, waits for the finished signal, then inspects the
 * store, the files and the diagnostics log. Most tests pass in a scripted diarizer, some of them
 * using semaphores to stop the work at a chosen moment; the last one runs the real diarizer on
 * synthetic voices. The switches live in the shared standard settings, so init() resets them
 * before each test.
 */
#include "../speech/VoiceMixes.h"
#include "../support/ReadOnlyFolder.h"
#include "core/Diagnostics.h"
#include "platform/UserDefaults.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoDiarizationStep.h"
#include "recorder/OrvoHistoryStore.h"
#include "speech/AudioFiles.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>

using ph::test::fileMode;
using ph::test::readAll;
using ph::test::writeAll;
using namespace ph;
using namespace ph::recorder;

namespace {

using Speaker = TranscriptLine::Speaker;

// Flushes before reading, so lines logged just before the call are included and a check that a
// line is absent means something.
QString diagnosticsText()
{
    flushOrvoDiagnosticsLog();
    return QString::fromUtf8(readAll(orvoDiagnosticsLogPath()));
}

// A diarizer that ignores the audio and the stop flag and returns the given turns. The list is
// captured by value, so a temporary passed in stays valid when the step calls the function later.
OrvoDiarizationStep::Diarize scripted(const std::vector<speech::DiarizedTurn> &turns)
{
    return [turns](const QString &, const std::atomic<bool> &) {
        speech::Diarization outcome;
        outcome.turns = turns;
        return outcome;
    };
}

// Builds a ten-minute meeting with a new id and a fixed start, so the lines and the company are
// all that differs between tests.
OrvoMeeting meetingWith(QList<TranscriptLine> lines, std::optional<OrvoCompany> company = std::nullopt)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00.000Z"), Qt::ISODateWithMs);
    return OrvoMeeting::make(QUuid::createUuid(), start, start.addSecs(600), 600, QStringLiteral("Zoom"),
                             std::move(lines), std::nullopt, std::nullopt, std::nullopt, std::move(company));
}

} // namespace

class TestDiarizationStep : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_meetings;
    QString m_analysis; // where the recorder leaves the analysis recording

    // Runs the step to its end for one meeting. The wait counts only signals that come after it
    // begins, so finished has to arrive through the event loop and not from inside processMeeting.
    // Five minutes leave room for the real diarizer, which also runs through here.
    void finish(OrvoDiarizationStep &step, const QUuid &id)
    {
        QSignalSpy finished(&step, &OrvoDiarizationStep::finished);
        step.processMeeting(m_analysis, id);
        QVERIFY(finished.wait(300'000));
        QCOMPARE(finished.first().first().value<QUuid>(), id);
        QCOMPARE(step.pendingCount(), 0);
    }

    static void setSwitches(bool keepAudio, bool diagnostics)
    {
        platform::UserDefaults::standard().set(QStringLiteral("orvoKeepAudio"), keepAudio);
        platform::UserDefaults::standard().set(QStringLiteral("orvoDiagnostics"), diagnostics);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The XDG folders are moved into the temporary home before init() first touches the
        // standard settings and the log, so the developer's own files stay out of the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("state"))));
        qunsetenv("PH_ORVO_DIAGNOSTICS");
        qunsetenv("PH_ORVO_AUTOSTART");
        qunsetenv("PH_ORVO_KEEP_AUDIO");
    }

    // Runs before each test and each data row. New names for the folder and the recording keep
    // rows apart, and removing the log lets a test search it without meeting lines of an earlier
    // one.
    void init()
    {
        m_meetings = m_home.filePath(QStringLiteral("Meetings-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        m_analysis = m_home.filePath(
            QStringLiteral("tmp/orvo-analysis-%1.wav").arg(QUuid::createUuid().toString(QUuid::Id128)));
        writeAll(m_analysis, QByteArray(4'089'446, 'a')); // 3.9 MiB
        setSwitches(false, false);
        QFile::remove(orvoDiagnosticsLogPath());
    }

    // The analysis recording stays only with both switches on and the
    // meeting stored; in every other case it is deleted. An older copy of
    // the same meeting is replaced.
    void keepOrDelete_data()
    {
        QTest::addColumn<bool>("keepAudio");
        QTest::addColumn<bool>("diagnostics");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("keep audio and diagnostics") << true << true << true << true;
        QTest::newRow("keep audio only") << true << false << true << false;
        QTest::newRow("diagnostics only") << false << true << true << false;
        QTest::newRow("neither") << false << false << true << false;
        // Both switches are on but no meeting has this id, so there is nothing to keep the
        // recording for.
        QTest::newRow("both, meeting not stored") << true << true << false << false;
    }
    void keepOrDelete()
    {
        QFETCH(bool, keepAudio);
        QFETCH(bool, diagnostics);
        QFETCH(bool, stored);
        QFETCH(bool, kept);
        OrvoHistoryStore store(m_meetings);
        const OrvoMeeting meeting = meetingWith({});
        if (stored)
            QVERIFY(store.save(meeting));
        const QString copy = store.analysisAudioFilePath(meeting.id);
        // Fifteen bytes under the final name, only in the row that keeps the recording; the size
        // check below then proves that they were replaced and not left in place.
        if (kept)
            writeAll(copy, "older recording");
        setSwitches(keepAudio, diagnostics);
        OrvoDiarizationStep step({&store, nullptr, scripted({})});
        finish(step, meeting.id);

        QVERIFY(!QFile::exists(m_analysis));
        QCOMPARE(QFile::exists(copy), kept);
        // 4,089,446 / 1,048,576 is 3.9, and the log shows 3: the size is in units of 1024 * 1024
        // bytes and rounded down.
        const QString line
            = QStringLiteral("[diarize] kept analysis audio (3 MB) at %1.analysis.wav\n").arg(uuidText(meeting.id));
        QCOMPARE(diagnosticsText().endsWith(line), kept);
        if (kept) {
            QCOMPARE(QFileInfo(copy).size(), qint64(4'089'446));
            QCOMPARE(fileMode(copy), 0600);
        }
        // Hidden files and names that go on after .wav are counted as well, so a partial or
        // temporary copy left behind would fail the row.
        QCOMPARE(QDir(m_meetings).entryList({QStringLiteral("*.wav*")}, QDir::Files | QDir::Hidden).size(),
                 kept ? 1 : 0);
    }

    // Deleted while its voices were being told apart: the meeting stays
    // deleted and its recording is not moved in, whatever the switches say.
    void meetingDeletedMeanwhile()
    {
        OrvoHistoryStore store(m_meetings);
        const OrvoMeeting meeting = meetingWith(
            {TranscriptLine::make(Speaker::Them, QStringLiteral("Hi"), QDateTime::currentDateTimeUtc(), 0, 2000)});
        QVERIFY(store.save(meeting));
        setSwitches(true, true);
        // Declared before the step, which uses them from its worker, so they are destroyed after
        // it.
        QSemaphore started;
        QSemaphore release;
        OrvoDiarizationStep step({&store, nullptr, [&](const QString &, const std::atomic<bool> &) {
                                      started.release();
                                      release.acquire();
                                      speech::Diarization outcome;
                                      // This turn covers the whole line and would be attributed if
                                      // the meeting still existed.
                                      outcome.turns = {{QStringLiteral("S1"), 0, 2000}};
                                      return outcome;
                                  }});
        QSignalSpy finished(&step, &OrvoDiarizationStep::finished);
        step.processMeeting(m_analysis, meeting.id);
        // Blocks this thread without running its event loop, so it succeeds only because the
        // diarizer runs on another thread. From here on the step is held in the diarizer until
        // release is given, which places the removal between the start of the work and its result.
        QVERIFY(started.tryAcquire(1, 60'000));
        store.remove(meeting.id);
        release.release();
        QVERIFY(finished.wait(60'000));

        QVERIFY(!store.meeting(meeting.id));
        QVERIFY(!QFile::exists(m_analysis));
        // The folder must be entirely empty: neither the meeting file nor the recording may come
        // back.
        QCOMPARE(QDir(m_meetings).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!diagnosticsText().contains(QStringLiteral("meeting=")));
        // A new store reads the folder afresh, so this does not rest on what the first one holds
        // in memory.
        QVERIFY(OrvoHistoryStore(m_meetings).meetings().isEmpty());
    }

    // No turns: the meeting file is not touched and no attribution is logged.
    void noTurns()
    {
        OrvoHistoryStore store(m_meetings);
        const OrvoMeeting meeting = meetingWith(
            {TranscriptLine::make(Speaker::Them, QStringLiteral("Hi"), QDateTime::currentDateTimeUtc(), 0, 2000)});
        QVERIFY(store.save(meeting));
        const QByteArray before = readAll(store.meetingFilePath(meeting.id));
        // Diagnostics are on, so the missing attribution line below is due to the empty result and
        // not to the switch.
        setSwitches(false, true);
        OrvoDiarizationStep step({&store, nullptr, scripted({})});
        finish(step, meeting.id);
        // Compared byte for byte, so even a rewrite that changes only the layout of the file would
        // show.
        QCOMPARE(readAll(store.meetingFilePath(meeting.id)), before);
        QCOMPARE(*store.meeting(meeting.id), meeting);
        QVERIFY(!diagnosticsText().contains(QStringLiteral("meeting=")));
        QVERIFY(!QFile::exists(m_analysis));
    }

    // Turns from the diarizer name the far-end lines they overlap most; the
    // user's own voice is left out; a line no turn decides keeps its label;
    // the single far-end voice is named after the company.
    void attributesTurns()
    {
        OrvoHistoryStore store(m_meetings);
        const QDateTime at = QDateTime::currentDateTimeUtc();
        // Four cases in one meeting: the user's line, a far-end line inside one turn, a far-end
        // line shared by two turns, and one without times that already has a label and that no
        // overlap can reach.
        const OrvoMeeting meeting = meetingWith(
            {
                TranscriptLine::make(Speaker::Me, QStringLiteral("Hello"), at, 0, 2000),
                TranscriptLine::make(Speaker::Them, QStringLiteral("Hi there"), at, 2500, 5000),
                TranscriptLine::make(Speaker::Them, QStringLiteral("One more thing"), at, 5000, 6000),
                TranscriptLine::make(Speaker::Them, QStringLiteral("Earlier"), at, std::nullopt, std::nullopt,
                                     QStringLiteral("S9")),
            },
            OrvoCompany {QStringLiteral("acme.com"), QStringLiteral("Acme")});
        QVERIFY(store.save(meeting));
        setSwitches(false, true);
        OrvoDiarizationStep step({&store, nullptr,
                                  scripted({{QStringLiteral("S1"), 0, 2100},
                                            {QStringLiteral("S2"), 2400, 5500},
                                            {QStringLiteral("S3"), 5500, 6000}})});
        finish(step, meeting.id);

        // S1 speaks over the user's line: the user. The line 5000-6000 has
        // 500 ms of S2 and of S3: a tie, contested, not attributed.
        const OrvoMeeting updated = *OrvoHistoryStore(m_meetings).meeting(meeting.id);
        QCOMPARE(updated.lines[0].speakerId, std::nullopt);
        QCOMPARE(updated.lines[1].speakerId, QStringLiteral("S2"));
        QCOMPARE(updated.lines[2].speakerId, std::nullopt);
        QCOMPARE(updated.lines[3].speakerId, QStringLiteral("S9"));
        // Two far-end labels (S2, S9): no default name.
        QCOMPARE(updated.speakerNames, std::nullopt);
        // Of the three far-end lines one is attributed and one contested; the one without times is
        // in neither count. The label the log gives as rep is S1, the voice over the user's line.
        QVERIFY(diagnosticsText().contains(QStringLiteral("[diarize] meeting=%1 speakers=3 rep=S1 turns=3 "
                                                          "farEndLines=3 attributed=1 contested=1\n")
                                               .arg(uuidText(meeting.id))));
        // Attribution changes labels only; the text, the start and the company come through as
        // they were.
        QCOMPARE(updated.lines[1].text, meeting.lines[1].text);
        QCOMPARE(updated.startedAt, meeting.startedAt);
        QCOMPARE(updated.company, meeting.company);
    }

    // A step ended while it diarizes (the application quits, or is killed)
    // leaves the recording beside its meeting; the next start tells its
    // speakers apart and only then deletes it. A recording beside no stored
    // meeting is the only copy of its audio and stays.
    void endedWhileDiarizing()
    {
        OrvoHistoryStore store(m_meetings);
        const OrvoMeeting meeting = meetingWith(
            {TranscriptLine::make(Speaker::Them, QStringLiteral("Hi"), QDateTime::currentDateTimeUtc(), 0, 2000)});
        QVERIFY(store.save(meeting));
        const QString beside = store.analysisAudioFilePath(meeting.id);
        // The path belongs to a random id that was never saved, so this file has no meeting in the
        // store.
        const QString orphan = store.analysisAudioFilePath(QUuid::createUuid());
        writeAll(orphan, "no meeting of its own");
        QSemaphore started;
        {
            // Loops until the stop flag is set. Nothing in this test sets it, so the destruction
            // of the step at the end of the scope has to; otherwise the worker would never return.
            OrvoDiarizationStep step({&store, nullptr, [&](const QString &, const std::atomic<bool> &stop) {
                                          started.release();
                                          while (!stop.load())
                                              QThread::msleep(5);
                                          return speech::Diarization();
                                      }});
            step.processMeeting(m_analysis, meeting.id);
            QVERIFY(started.tryAcquire(1, 60'000));
        }
        // The recording has left its temporary place and lies beside the meeting at full size,
        // where a later start can find it.
        QVERIFY(!QFile::exists(m_analysis));
        QCOMPARE(QFileInfo(beside).size(), qint64(4'089'446));

        // The next start.
        OrvoDiarizationStep again({&store, nullptr, scripted({{QStringLiteral("S1"), 0, 2000}})});
        QSignalSpy finished(&again, &OrvoDiarizationStep::finished);
        // The count covers recordings taken up again: the interrupted one, but not the orphan.
        QCOMPARE(again.resumeInterrupted(), 1);
        QVERIFY(finished.wait(60'000));
        QCOMPARE(store.meeting(meeting.id)->lines.first().speakerId, std::optional<QString>(QStringLiteral("S1")));
        QVERIFY(!QFile::exists(beside));
        QCOMPARE(readAll(orphan), QByteArray("no meeting of its own"));
        // The first recording is gone by now and the orphan is still passed over, so nothing
        // remains to resume.
        QCOMPARE(again.resumeInterrupted(), 0);
    }

    // The kept audio is what the user plays; when it does not play to the
    // end of what was heard (cut short, or unreadable), it is made again
    // from the analysis recording before that goes; when it cannot be, the
    // analysis recording is the only full copy and stays beside the meeting.
    void keptAudioIsWholeBeforeTheAnalysisGoes_data()
    {
        QTest::addColumn<int>("keptSeconds"); // -1: not audio at all
        QTest::addColumn<bool>("writable"); // the meetings folder
        QTest::addColumn<bool>("stays");
        QTest::newRow("plays to its end") << 10 << true << false;
        // Nine seconds of ten are within the two seconds the final check allows, so this row
        // passes whether or not the audio is made again.
        QTest::newRow("a second short") << 9 << true << false;
        QTest::newRow("cut short") << 4 << true << false;
        QTest::newRow("unreadable") << -1 << true << false;
        // The one row in which the recording stays although diagnostics are off: deleting it would
        // lose the audio.
        QTest::newRow("unreadable, cannot be made again") << -1 << false << true;
    }
    void keptAudioIsWholeBeforeTheAnalysisGoes()
    {
        QFETCH(int, keptSeconds);
        QFETCH(bool, writable);
        QFETCH(bool, stays);
        OrvoHistoryStore store(m_meetings);
        OrvoMeeting meeting = meetingWith({});
        meeting.audioFileName = uuidText(meeting.id) + QStringLiteral(".m4a");
        QVERIFY(store.save(meeting));
        // Ten seconds at 16,000 samples a second, all of one level: only the length matters here.
        const std::vector<float> tone(16'000 * 10, 0.1f);
        QFile::remove(m_analysis);
        // Writes the full recording as WAV in place of init()'s filler, and the kept audio as AAC
        // cut to the row's length: 4 seconds give 64,000 of the 160,000 samples. A negative length
        // writes text that no decoder accepts. Each writer is destroyed at the end of its pass,
        // before the step opens the files.
        for (const auto &[path, format, seconds] :
             {std::tuple(m_analysis, speech::AudioFileWriter::Format::Wav16, 10),
              std::tuple(store.audioFilePath(meeting.id), speech::AudioFileWriter::Format::Aac, keptSeconds)}) {
            if (seconds < 0) {
                writeAll(path, "not audio");
                continue;
            }
            auto writer = speech::AudioFileWriter::create(path, format, 16'000);
            QVERIFY(writer);
            QVERIFY(writer->write(tone.data(), size_t(seconds) * 16'000));
        }
        // Keeping audio is on and diagnostics are off, a pair that normally deletes the analysis
        // recording.
        setSwitches(true, false);
        // The folder refuses new files once the recording is in it (on the
        // worker, which writes them).
        std::optional<test::ReadOnlyFolder> readOnly;
        // The diarizer only serves as the moment to close the folder: by then the recording has
        // been moved in, and the kept audio has yet to be checked and made again.
        OrvoDiarizationStep step({&store, nullptr, [&](const QString &, const std::atomic<bool> &) {
                                      if (!writable)
                                          readOnly.emplace(m_meetings);
                                      return speech::Diarization();
                                  }});
        QSignalSpy finished(&step, &OrvoDiarizationStep::finished);
        step.processMeeting(m_analysis, meeting.id);
        QVERIFY(finished.wait(60'000));
        // Lifted once the step has finished and before the files are inspected.
        readOnly.reset();
        // Gone from its temporary place in every row; where it stays, it does so under the store's
        // path.
        QVERIFY(!QFile::exists(m_analysis));
        QCOMPARE(QFile::exists(store.analysisAudioFilePath(meeting.id)), stays);
        if (!stays) {
            auto kept = speech::readAudioFile(store.audioFilePath(meeting.id));
            QVERIFY(kept);
            // At least 8 of the 10 seconds must play. The 4-second file has 64,000 samples, and
            // with the 32,000 allowed that makes 96,000, short of 160,000: it passes only if it
            // was made again.
            QVERIFY(kept->samples.size() + 2 * 16'000 >= size_t(10 * 16'000));
        }
    }

    // The real diarizer on a meeting of espeak-ng voices: the first voice is
    // the user's microphone, the others the far end. Far-end lines of one
    // voice share one label, different voices get different labels, and a
    // single far-end voice is named after the company.
    void attributesVoicesOfAMix_data()
    {
        QTest::addColumn<int>("voices");
        QTest::newRow("user and two far-end voices") << 3;
        QTest::newRow("user and one far-end voice") << 2;
    }
    void attributesVoicesOfAMix()
    {
        QFETCH(int, voices);
        const ph::test::VoiceBank bank = ph::test::makeVoiceBank(m_home.filePath(QStringLiteral("voices")), voices, 6);
        QVERIFY(!bank.empty());
        const ph::test::VoiceMix mix = ph::test::mixVoices(bank, voices, 60'000, 5);
        QFile::remove(m_analysis);
        {
            // The scope ends the writer, so the WAV is complete before the step reads it.
            auto writer = speech::AudioFileWriter::create(m_analysis, speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(writer);
            writer->write(mix.samples.data(), mix.samples.size());
        }
        // One line per turn, as the recorder's windows would give them.
        QList<TranscriptLine> lines;
        // Remembers which voice really spoke each line, keyed by the line's id, to judge the
        // labels later. The text is the same in every line and could not tell them apart.
        std::map<QUuid, QString> voiceOfLine;
        for (const ph::test::MixTurn &turn : mix.turns) {
            const Speaker side = turn.speaker == u"voice0" ? Speaker::Me : Speaker::Them;
            lines.append(TranscriptLine::make(side, QStringLiteral("words"), QDateTime::currentDateTimeUtc(),
                                              turn.startMs, turn.endMs));
            voiceOfLine[lines.last().id] = turn.speaker;
        }
        OrvoHistoryStore store(m_meetings);
        const OrvoMeeting meeting
            = meetingWith(lines, OrvoCompany {QStringLiteral("acme.com"), QStringLiteral("Acme")});
        QVERIFY(store.save(meeting));
        setSwitches(false, false);
        // An empty function in place of a scripted one leaves the step to its real diarizer.
        OrvoDiarizationStep step({&store, nullptr, {}});
        finish(step, meeting.id);

        const OrvoMeeting updated = *store.meeting(meeting.id);
        // Collects the labels given to each true voice. A voice split over two labels shows as a
        // set of two, a voice never recognized as a missing entry.
        std::map<QString, std::set<QString>> labelsOfVoice;
        int attributed = 0;
        for (const TranscriptLine &line : updated.lines) {
            if (line.speaker == Speaker::Me) {
                QCOMPARE(line.speakerId, std::nullopt);
                continue;
            }
            if (line.speakerId) {
                labelsOfVoice[voiceOfLine[line.id]].insert(*line.speakerId);
                ++attributed;
            }
        }
        const int farEnd = int(std::count_if(updated.lines.cbegin(), updated.lines.cend(),
                                             [](const TranscriptLine &l) { return l.speaker == Speaker::Them; }));
        // One far-end line in ten may stay without a label, for instance where voices overlap. The
        // integer division rounds the demand down: of 15 lines, 13 must be attributed.
        QVERIFY2(attributed >= farEnd * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(attributed).arg(farEnd)));
        QCOMPARE(int(labelsOfVoice.size()), voices - 1);
        std::set<QString> all;
        for (const auto &[voice, labels] : labelsOfVoice) {
            QCOMPARE(int(labels.size()), 1);
            all.insert(*labels.begin());
        }
        // Each voice has one label by now, so a smaller union would mean that two voices share
        // one.
        QCOMPARE(int(all.size()), voices - 1);
        // With two voices there is a single far-end label, which takes the company's name; with
        // three, nothing tells which voice should have it, so no name is set.
        if (voices == 2) {
            QCOMPARE(updated.speakerNames, (SpeakerNames {{*all.begin(), QStringLiteral("Acme")}}));
        } else {
            QCOMPARE(updated.speakerNames, std::nullopt);
        }
        QVERIFY(!QFile::exists(m_analysis));
    }
};

QTEST_GUILESS_MAIN(TestDiarizationStep)
#include "tst_diarizationstep.moc"
