// The harnesses as a developer starts them: the application binary launched
// with a switch, offscreen, in a private home, judged by its exit status, its
// lines and its pictures.

#include "../speech/VoiceMixes.h"
#include "HarnessChild.h"
#include "speech/AudioFiles.h"
#include "support/WindowPictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace ph;

namespace {

using Run = test::HarnessRun;

} // namespace

// Runs the built application as a child process and judges it by what it leaves behind: exit
// status, output lines, pictures and files. initTestCase() fills the shared m_dir with synthetic
// voices and two recordings, which the diarizer, scoring and feed-file tests then hand to the
// child. Every start goes through launch(), which turns switches into the child's environment and
// returns a Run with its status and lines. Picture tests name their target file in
// PH_SURFACE_SHOT, find the child's answer with shotLine() and pass the file on to checkPicture().
class HarnessLaunchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Indexed by voice, then by sentence; each entry holds the float samples of one spoken
    // sentence. Filled once in initTestCase() and only read afterwards.
    test::VoiceBank m_bank;
    QString m_mixA;
    QString m_mixB;

    // Starts the developer build with `switches` ("NAME=value") in a private
    // home (`keptHome` when the test reads it after) and waits for it to end.
    Run launch(const QStringList &switches, const QStringList &arguments = {}, const QTemporaryDir *keptHome = nullptr)
    {
        // Deleted with everything in it when launch() returns, so a test that inspects the child's
        // files has to pass its own keptHome. It is declared before the process and therefore
        // outlives it.
        QTemporaryDir ownHome;
        const QTemporaryDir &home = keptHome ? *keptHome : ownHome;
        const QProcessEnvironment env = test::harnessEnvironment(QDir(home.path()), switches);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(PH_APP_BINARY), arguments);
        // The limit is four minutes, where Qt's default would be 30 seconds. The wait also returns
        // false when the binary could not be started, so that case ends in this branch too.
        if (!app.waitForFinished(240'000)) {
            app.kill();
            // kill() only sends the request; this second wait lets the child really end before its
            // home folder is removed.
            app.waitForFinished();
            qWarning("the harness did not end: %s", app.readAllStandardError().constData());
            // The caller gets a Run without any of the child's lines, so its own checks on the
            // output fail; the child's stderr is in the warning above.
            return {};
        }
        return test::finishedRun(app);
    }

    // Writes a 16 kHz WAV mix into m_dir and returns its path, or an empty string when the file
    // cannot be created or written. initTestCase() checks for the empty string.
    QString writeMix(const QString &name, unsigned seed, int voices)
    {
        const test::VoiceMix mix = test::mixVoices(m_bank, voices, 40'000, seed);
        const QString path = m_dir.filePath(name);
        auto writer = speech::AudioFileWriter::create(path, speech::AudioFileWriter::Format::Wav16, 16'000);
        if (!writer || !writer->write(mix.samples.data(), mix.samples.size()))
            return {};
        return path;
    }

    // Two voices taking turns, the first one speaking first and last (so
    // the first and the last five seconds are the same speaker's).
    QString writeTurns(const QString &name)
    {
        // Collects the whole conversation in memory first, so that the file is written in one
        // call.
        std::vector<float> samples;
        // 16,000 * 2 / 5 is evaluated from the left and gives 6,400 zero samples, 0.4 s of silence
        // at 16 kHz. Writing 2 / 5 first would give an empty gap in integer arithmetic.
        const std::vector<float> gap(16'000 * 2 / 5, 0.0f);
        int sentence = 0;
        // Five turns of two sentences. The sentence counter runs on across turns: voice 0 gets
        // numbers 0, 1, 4, 5, 8 and 9, voice 1 gets 2, 3, 6 and 7.
        for (const int voice : {0, 1, 0, 1, 0}) {
            for (int i = 0; i < 2; ++i, ++sentence) {
                // The remainder wraps the running number into the voice's own list: with six
                // sentences, numbers 8 and 9 become 2 and 3, so voice 0 still never repeats
                // itself. Each voice needs at least one sentence here.
                const std::vector<float> &said
                    = m_bank.at(size_t(voice)).at(size_t(sentence) % m_bank.at(size_t(voice)).size());
                samples.insert(samples.end(), said.begin(), said.end());
                // A gap follows every sentence, including the last, so the recording ends in
                // silence.
                samples.insert(samples.end(), gap.begin(), gap.end());
            }
        }
        const QString path = m_dir.filePath(name);
        auto writer = speech::AudioFileWriter::create(path, speech::AudioFileWriter::Format::Wav16, 16'000);
        if (!writer || !writer->write(samples.data(), samples.size()))
            return {};
        return path;
    }

    // Finds the first picture report on stderr. Without one it returns an empty string, which
    // fails the callers' comparisons.
    static QString shotLine(const Run &run)
    {
        for (const QString &line : run.err) {
            if (line.startsWith(QLatin1String("PH_SURFACE_SHOT: ")))
                return line;
        }
        return {};
    }

    // Checks the picture and keeps a copy with the other screenshots.
    static void checkPicture(const QString &path, QSize pixels, const QString &keptAs)
    {
        // A file that is missing or unreadable gives a null image of size 0x0, so the size
        // comparison below also catches a picture that was never written.
        const QImage image(path);
        // A failed check leaves only this helper; the calling test is marked failed but runs on. A
        // picture that fails here is not copied.
        QCOMPARE(image.size(), pixels);
        QVERIFY(test::hasContent(image));
        // QFile::copy() refuses to overwrite, so a copy kept from an earlier run has to go first.
        // The result is ignored because there may be none.
        QFile::remove(QDir(test::screenshotDir()).filePath(keptAs));
        QVERIFY(QFile::copy(path, QDir(test::screenshotDir()).filePath(keptAs)));
    }

private slots:
    // Qt Test calls this before the other tests and runs none of them if a check here fails, so
    // they can rely on the bank and on both recordings.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bank = test::makeVoiceBank(m_dir.path(), 2, 6);
        QVERIFY2(!m_bank.empty(), "espeak-ng made no voices");
        m_mixA = writeTurns(QStringLiteral("two-voices.wav"));
        m_mixB = writeMix(QStringLiteral("other-mix.wav"), 11, 2);
        QVERIFY(!m_mixA.isEmpty() && !m_mixB.isEmpty());
    }

    void recorderSelfTestPasses()
    {
        const Run run = launch({QStringLiteral("PH_ORVO_SELFTEST=1")});
        QVERIFY2(!run.crashed, qPrintable(run.err.join(u'\n')));
        // Compares the complete stdout, so one extra line fails the test as well as a missing
        // PASS.
        QCOMPARE(run.out, QStringList {QStringLiteral("PH_ORVO_SELFTEST: PASS")});
        QCOMPARE(run.status, 0);
    }

    // A feed file lets the coordinator's start skip the record gate.
    void recorderSelfTestFailsWhenTheGateIsSkipped()
    {
        const Run run = launch({QStringLiteral("PH_ORVO_SELFTEST=1"), QStringLiteral("PH_ORVO_FEED_FILE=") + m_mixA});
        QCOMPARE(run.status, 1);
        // value(0) yields an empty string when nothing was printed, where at(0) would be out of
        // range.
        QVERIFY2(run.out.value(0).startsWith(QLatin1String("PH_ORVO_SELFTEST: FAIL (")),
                 qPrintable(run.out.join(u'\n')));
        // Pins the check that failed: the run must fail because of the gate, not for some other
        // reason.
        QVERIFY(run.out.contains(QStringLiteral("  ✗ a gated start names the reason ('Sign in to record')")));
    }

    void diarizerEndToEndPassesOnTwoVoices()
    {
        const Run run = launch({QStringLiteral("PH_DIARIZE_SELFTEST=") + m_mixA});
        // Checked before the single lines and the status, so that a failure shows the child's
        // complete output.
        QVERIFY2(run.out.contains(QStringLiteral("[diarize-e2e] ALL PASSED")), qPrintable(run.out.join(u'\n')));
        QCOMPARE(run.out.value(0), QStringLiteral("[diarize-e2e] file: ") + m_mixA);
        QCOMPARE(run.out.value(1), QStringLiteral("[diarize-e2e] isSupported: true"));
        QCOMPARE(run.status, 0);
    }

    void diarizerEndToEndOnAMissingFile()
    {
        // Nothing creates this file. The child is still expected to print its usual report, with
        // zero counts, and to end with status 1.
        const QString missing = m_dir.filePath(QStringLiteral("missing.wav"));
        const Run run = launch({QStringLiteral("PH_DIARIZE_SELFTEST=") + missing});
        QCOMPARE(run.status, 1);
        // The elapsed time differs from run to run, so this line is matched by pattern, with one
        // decimal as in "elapsed=0.3s"; the lines after it are compared word for word.
        QRegularExpression elapsed(
            QStringLiteral("^\\[diarize-e2e\\] turns=0 speakers=0 embeddings=0 elapsed=\\d+\\.\\ds$"));
        QVERIFY(elapsed.match(run.out.value(2)).hasMatch());
        // Skips the file, support and elapsed lines. The two embedding checks pass because there
        // are no speakers to contradict them (0 of 0), which leaves five failed checks, the number
        // in the last line.
        QCOMPARE(run.out.mid(3),
                 (QStringList {
                     QStringLiteral("[diarize-e2e] ❌ the diarizer produced turns"),
                     QStringLiteral("[diarize-e2e] ❌ two distinct voices separate into ≥2 speakers (got 0)"),
                     QStringLiteral("[diarize-e2e] ✅ every speaker carries a voice embedding (0 of 0)"),
                     QStringLiteral("[diarize-e2e] ✅ no embedding is empty"),
                     QStringLiteral("[diarize-e2e] windows=0 attributed=0 contested=0"),
                     QStringLiteral("[diarize-e2e] ❌ windows are attributed to speakers"),
                     QStringLiteral("[diarize-e2e] ❌ attribution yields more than one speaker across the conversation"),
                     QStringLiteral("[diarize-e2e] ❌ first and last windows are both attributed"),
                     QStringLiteral("[diarize-e2e] 5 FAILURE(S)"),
                 }));
    }

    // Empty items are skipped; the comparison runs before the self-test.
    void diarizerComparison()
    {
        // The double comma puts an empty item between the two paths.
        const Run run = launch({QStringLiteral("PH_DIARIZE_COMPARE=") + m_mixA + QStringLiteral(",,") + m_mixB,
                                QStringLiteral("PH_DIARIZE_SELFTEST=") + m_mixA});
        QCOMPARE(run.status, 0);
        // One line for each of the two recordings, one for their single pair and the closing line.
        // With the self-test switch set as well, this count also shows that the self-test printed
        // nothing.
        QCOMPARE(run.out.size(), 4);
        QVERIFY(run.out.at(0).startsWith(QStringLiteral("[diarize-cmp] ") + m_mixA + QStringLiteral(": speakers=")));
        QVERIFY(run.out.at(1).startsWith(QStringLiteral("[diarize-cmp] ") + m_mixB + QStringLiteral(": speakers=")));
        // The paths are escaped because characters such as the dot in ".wav" have a meaning in a
        // pattern. The cosine distance may carry a minus sign, the euclidean one may not.
        const QRegularExpression pair(
            QStringLiteral("^\\[diarize-cmp\\] %1 vs %2  euclid=\\d+\\.\\d{4}  cosineDist=-?\\d+\\.\\d{4}$")
                .arg(QRegularExpression::escape(m_mixA), QRegularExpression::escape(m_mixB)));
        QVERIFY2(pair.match(run.out.at(2)).hasMatch(), qPrintable(run.out.at(2)));
        QCOMPARE(run.out.at(3),
                 QStringLiteral("[diarize-cmp] DONE — compare euclid against the clustering threshold (default 0.6)"));
    }

    // In these rows "ID" stands for the meeting's id and "MEETING" for the path of its JSON file;
    // meetingScoring() fills in both.
    void meetingScoring_data()
    {
        QTest::addColumn<QString>("audio"); // what lies beside the meeting file
        QTest::addColumn<QString>("audioFileName");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // a line the run prints
        // The meeting names ID.m4a, but only the analysis WAV exists, and that is the one the run
        // must pick.
        QTest::newRow("analysis wav") << "ID.analysis.wav"
                                      << "ID.m4a" << true << 0 << "[diarize-score] meeting=ID audio=ID.analysis.wav";
        // Status -1 means that the exit status is not checked; this row only pins which audio is
        // chosen and how it is announced.
        QTest::newRow("kept aac")
            << "ID.m4a"
            << "ID.m4a" << true << -1
            << "[diarize-score] meeting=ID audio=ID.m4a  (AAC replay copy — measured comparable to "
               "PCM, see above)";
        // Audio is present, so the missing times alone have to end the run with status 1.
        QTest::newRow("untimed") << "ID.analysis.wav"
                                 << "" << false << 1
                                 << "[diarize-score] every line is untimed — nothing to align against";
        // Seen from the row's folder, this name leads to the recording that initTestCase() wrote
        // one level up. The file exists, so the expected message shows that the name was not
        // followed out of the folder.
        QTest::newRow("name outside the folder")
            << ""
            << "../two-voices.wav" << true << 1
            << "[diarize-score] no audio beside MEETING (looked for [\"ID.analysis.wav\", \"ID.farend.wav\"])";
    }

    void meetingScoring()
    {
        QFETCH(QString, audio);
        QFETCH(QString, audioFileName);
        QFETCH(bool, timed);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // A folder for each row, such as "meetings-kept-aac", so that no row finds the audio of
        // another.
        const QString folder = m_dir.filePath(QStringLiteral("meetings-")
                                              + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QVERIFY(QDir().mkpath(folder));
        if (audio.endsWith(QLatin1String(".wav"))) {
            // replace() changes the string in place, hence the copy of the fetched value.
            QVERIFY(QFile::copy(m_mixA, QDir(folder).filePath(QString(audio).replace(QLatin1String("ID"), id))));
        } else if (audio.endsWith(QLatin1String(".m4a"))) {
            // The writer belongs to this block and goes out of scope before the child is started
            // on the file.
            auto writer = speech::AudioFileWriter::create(
                QDir(folder).filePath(QString(audio).replace(QLatin1String("ID"), id)),
                speech::AudioFileWriter::Format::Aac, 16'000);
            const test::VoiceMix mix = test::mixVoices(m_bank, 2, 20'000, 3);
            QVERIFY(writer && writer->write(mix.samples.data(), mix.samples.size()));
        }
        // Both sides in turns of 4 s, timed or not, and one line that does not decode.
        QString lines;
        for (int i = 0; i < 8; ++i) {
            const QString speaker
                = i % 2 == 0 ? QStringLiteral("You") : (i == 3 ? QStringLiteral("you") : QStringLiteral("Them"));
            lines
                += QStringLiteral("{\"speaker\": \"%1\", \"text\": \"line %2\"%3},")
                       .arg(speaker)
                       .arg(i)
                       .arg(timed
                                ? QStringLiteral(", \"startMs\": %1, \"endMs\": %2").arg(i * 4000).arg(i * 4000 + 3800)
                                : QString());
        }
        // The speaker is a number instead of a string. The summary expects lines=8, so this ninth
        // entry must be dropped without spoiling the rest. It also ends the list without a comma,
        // which keeps the array valid JSON.
        lines += QStringLiteral("{\"speaker\": 7}");
        // With an empty audioFileName the key is left out altogether instead of being written as
        // an empty string.
        const QString json
            = QStringLiteral("{\"id\": \"%1\", %2\"lines\": [%3]}")
                  .arg(id,
                       audioFileName.isEmpty() ? QString()
                                               : QStringLiteral("\"audioFileName\": \"%1\", ")
                                                     .arg(QString(audioFileName).replace(QLatin1String("ID"), id)),
                       lines);
        const QString meetingPath = QDir(folder).filePath(id + QStringLiteral(".json"));
        QFile file(meetingPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(json.toUtf8());
        // Closing flushes the buffered text to disk before the child reads it.
        file.close();

        const Run run = launch({QStringLiteral("PH_DIARIZE_MEETING=") + meetingPath});
        QFETCH(QString, expected);
        // The id goes in first. The other way round, a meeting path that happened to contain the
        // letters "ID" would be altered too.
        const QString line
            = QString(expected).replace(QLatin1String("ID"), id).replace(QLatin1String("MEETING"), meetingPath);
        QVERIFY2(run.out.contains(line), qPrintable(run.out.join(u'\n')));
        QFETCH(int, status);
        if (status >= 0)
            QCOMPARE(run.status, status);
        // A run that stops early may print a single line, so the summary is checked only where a
        // second line exists. The JSON carries no duration, which the summary shows as -1s.
        if (timed && run.out.size() > 1)
            QCOMPARE(run.out.at(1), QStringLiteral("[diarize-score] duration=-1s lines=8 You=4 Them=4 timed=8"));
        if (status == 0)
            QCOMPARE(run.out.last(), QStringLiteral("[diarize-score] DONE"));
    }

    // Each row gives the switches, the arguments and the exact size of the picture in pixels. The
    // row's name also becomes the picture's file name.
    void previewShots_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("aide") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=aide")} << QStringList()
                              << QSize(1360, 460);
        QTest::newRow("accounts") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=accounts")} << QStringList()
                                  << QSize(1180, 820);
        QTest::newRow("ask") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=ask")} << QStringList()
                             << QSize(1980, 760);
        QTest::newRow("orvo") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=orvo")} << QStringList()
                              << QSize(1120, 1620);
        QTest::newRow("motion") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=motion")} << QStringList()
                                << QSize(1360, 720);
        QTest::newRow("paperc") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=paperc")} << QStringList()
                                << QSize(1580, 1500);
        QTest::newRow("grounds") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=grounds")} << QStringList()
                                 << QSize(1140, 660);
        QTest::newRow("charts") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=charts")} << QStringList()
                                << QSize(1000, 780);
        QTest::newRow("root") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1")} << QStringList()
                              << QSize(460, 3050);
        // The size is in device pixels: the 1360x460 board doubles to 2720x920.
        QTest::newRow("aide at scale 2") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=aide"),
                                                         QStringLiteral("QT_SCALE_FACTOR=2")}
                                         << QStringList() << QSize(2720, 920);
        // Brings its own delay, so previewShots() does not add the short default one.
        QTest::newRow("delay 2.5") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=aide"),
                                                   QStringLiteral("PH_SURFACE_SHOT_DELAY=2.5")}
                                   << QStringList() << QSize(1360, 460);
        // The live canvas window opens beside the board; the board is pictured.
        QTest::newRow("aide beside the perf40 canvas")
            << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=aide"),
                            QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=perf40"),
                            QStringLiteral("PH_SURFACE_PREVIEW_EXPANDED=1")}
            << QStringList() << QSize(1360, 460);
        // Chooses the board by command line instead of by switch; the picture is still requested
        // through the environment.
        QTest::newRow("preview argument")
            << QStringList() << QStringList {QStringLiteral("--preview"), QStringLiteral("aide")} << QSize(1360, 460);
        QTest::newRow("dashboard route") << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                                         QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=dashboard-regular")}
                                         << QStringList() << QSize(1200, 760);
        // The pairs hold the fixture's name and its picture size. The name is used twice: with "
        // route" added as the row's name, and as it stands in the fixture switch.
        for (const auto &[route, pixels] :
             {std::pair {"chat", QSize(900, 980)}, std::pair {"chat-streaming-fence", QSize(900, 620)},
              std::pair {"orvo-detail", QSize(900, 900)}, std::pair {"auth", QSize(1200, 760)},
              std::pair {"contentview-restored", QSize(1200, 760)}})
            QTest::newRow((QByteArray(route) + " route").constData())
                << QStringList {QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=") + QString::fromLatin1(route)}
                << QStringList() << pixels;
    }

    void previewShots()
    {
        QFETCH(QStringList, switches);
        // Spaces become hyphens, so "aide at scale 2" is written to aide-at-scale-2.png.
        const QString path
            = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".png"));
        QFile::remove(path);
        switches << QStringLiteral("PH_SURFACE_SHOT=") + path;
        // The search is case-sensitive. By now the list also holds the picture's path, and the
        // lower-case "delay" in delay-2.5.png must not count as a delay switch.
        if (!switches.join(u' ').contains(QLatin1String("DELAY")))
            switches << QStringLiteral("PH_SURFACE_SHOT_DELAY=0.3");
        QFETCH(QStringList, arguments);
        const Run run = launch(switches, arguments);
        QFETCH(QSize, pixels);
        // The child's report has to match in full, path and size included, as in "wrote
        // .../aide.png (1360x460)". checkPicture() then measures the file itself.
        QCOMPARE(
            shotLine(run),
            QStringLiteral("PH_SURFACE_SHOT: wrote %1 (%2x%3)").arg(path).arg(pixels.width()).arg(pixels.height()));
        QCOMPARE(run.status, 0);
        checkPicture(path, pixels, QStringLiteral("harness-") + QFileInfo(path).fileName());
    }

    // A board starts no request: nothing even connects to the development
    // backend the build talks to while the board is up and pictured.
    void previewShotFailures()
    {
        // An empty path still counts as a request for a picture: the child must report a failed
        // write instead of staying silent.
        Run run = launch({QStringLiteral("PH_SURFACE_PREVIEW=aide"), QStringLiteral("PH_SURFACE_SHOT="),
                          QStringLiteral("PH_SURFACE_SHOT_DELAY=0")});
        QVERIFY2(shotLine(run).startsWith(QStringLiteral("PH_SURFACE_SHOT: write failed — ")),
                 qPrintable(run.err.join(u'\n')));
        // A failed picture does not change the exit status, so the report line is the only sign of
        // it.
        QCOMPARE(run.status, 0);
        run = launch({QStringLiteral("PH_SURFACE_PREVIEW=aide"),
                      QStringLiteral("PH_SURFACE_SHOT=") + m_dir.filePath(QStringLiteral("no-such-folder/a.png")),
                      QStringLiteral("PH_SURFACE_SHOT_DELAY=0")});
        QVERIFY(shotLine(run).startsWith(QStringLiteral("PH_SURFACE_SHOT: write failed — ")));
        // The child must not create the missing folder to make the write succeed.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("no-such-folder"))));
        QCOMPARE(run.status, 0);
    }

    // The work-memory route: the stores move to a new folder in the temporary
    // folder, which holds the CRM page and the chat (240 and 80 nodes) and
    // their search rows; the user's settings file keeps every byte.
    void workMemoryRoute()
    {
        // Owned by the test, because the stores and the settings file are read after launch() has
        // returned.
        const QTemporaryDir home;
        const QString settingsPath = home.filePath(QStringLiteral("XDG_CONFIG_HOME/Parleyhound/settings.json"));
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath).absolutePath()));
        // The odd layout and the false value matter: the bytes are compared at the end, so even a
        // rewrite with the same meaning would show.
        const QByteArray settings = "{\n  \"workMemoryEnabled\": false\n}\n";
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        const QString shot = m_dir.filePath(QStringLiteral("workmemory.png"));
        const Run run = launch({QStringLiteral("PH_SURFACE_PREVIEW=1"),
                                QStringLiteral("PH_SURFACE_PREVIEW_FIXTURE=dashboard-wide-workmemory"),
                                QStringLiteral("PH_SURFACE_PREVIEW_WM=paused"),
                                QStringLiteral("PH_SURFACE_SHOT=") + shot, QStringLiteral("PH_SURFACE_SHOT_DELAY=1.5")},
                               {}, &home);
        QCOMPARE(run.status, 0);
        QVERIFY2(shotLine(run).startsWith(QStringLiteral("PH_SURFACE_SHOT: wrote ")), qPrintable(run.err.join(u'\n')));
        // The size is taken from the picture itself, as this route has no fixed one to compare
        // with; what counts here is that the picture has content.
        checkPicture(shot, QImage(shot).size(), QStringLiteral("harness-workmemory.png"));

        const QFileInfoList roots = QDir(home.filePath(QStringLiteral("tmp")))
                                        .entryInfoList({QStringLiteral("ph-workmemory-fixture-*")}, QDir::Dirs);
        // Exactly one fixture folder may exist. The check also has to come before roots.first(),
        // which needs a non-empty list.
        QCOMPARE(roots.size(), 1);
        QList<qint64> nodes;
        QStringList indexes;
        QDirIterator files(QDir(roots.first().absoluteFilePath()).filePath(QStringLiteral("WorkMemory")), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // Everything in the store that is not JSON is counted as a search index.
            if (!path.endsWith(QLatin1String(".json"))) {
                indexes.append(QFileInfo(path).fileName());
                continue;
            }
            QFile record(path);
            QVERIFY(record.open(QIODevice::ReadOnly));
            // A file that does not parse, or has no "nodes" number, yields 0 and so fails the
            // comparison below.
            nodes.append(QJsonDocument::fromJson(record.readAll()).object().value(QStringLiteral("nodes")).toInteger());
        }
        // The directory walk promises no order, so the counts are sorted before they are compared.
        // The comparison also fixes the number of records at two.
        std::sort(nodes.begin(), nodes.end());
        QCOMPARE(nodes, (QList<qint64> {80, 240}));
        QVERIFY(!indexes.isEmpty());

        // Opens the same file again now that the child has ended, to read what it left there.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), settings);
    }

    void unknownPreviewArgument()
    {
        const Run run = launch({}, {QStringLiteral("--preview"), QStringLiteral("nothing")});
        QCOMPARE(run.status, 2);
        // The expected text stops after "ask", so boards listed later can change without touching
        // this test.
        QVERIFY2(run.err.join(u'\n').contains(
                     QStringLiteral("No preview board named \"nothing\" (known: accounts, aide, ask")),
                 qPrintable(run.err.join(u'\n')));
    }

    void menuBarProbe()
    {
        const Run run = launch({QStringLiteral("PH_MENUBAR_PROBE=1")});
        QCOMPARE(run.status, 0);
        // Must precede first() and last(), which need at least one line; on failure it shows
        // stderr instead.
        QVERIFY2(!run.out.isEmpty(), qPrintable(run.err.join(u'\n')));
        QVERIFY(run.out.first().startsWith(QLatin1String("PROBE status-window: QSystemTrayIcon visible=")));
        // Asks for at least one window in total and for one or two status item windows; a total of
        // 0 does not match.
        const QRegularExpression total(QStringLiteral("^PROBE total windows=[1-9]\\d* statusItemWindows=[12]$"));
        QVERIFY2(total.match(run.out.last()).hasMatch(), qPrintable(run.out.last()));
    }
};

// The test needs an event loop but no display of its own: the windows belong to the child, and
// QImage works without a GUI application.
QTEST_GUILESS_MAIN(HarnessLaunchTest)
#include "tst_harnesslaunch.moc"
