// The recorder under faults, on the real application (the user build) as a
// child process over a private home: a process killed or told to quit while
// a recording is transcribed, or killed while it records; a disk that is
// full, or nearly, when the meeting is stored; records among the unsaved
// meetings that lead outside the application's folders. What counts is what
// lies on disk afterwards: the recording's audio is never deleted, a meeting
// is stored whole or kept to be stored, and nothing outside is touched.

#include "../harness/HarnessChild.h"
#include "core/Json.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/TranscriptLine.h"
#include "speech/AudioFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>

using namespace ph;
using recorder::TranscriptLine;
using Speaker = TranscriptLine::Speaker;

namespace {

constexpr int kWait = 180'000;

// What the recording's windows heard before the fault: twelve words and more.
const QStringList kSpoken {QStringLiteral("Our team compared Zenith and your offer on price for the whole rollout."),
                           QStringLiteral("I'll send the pricing sheet to your security team by Friday."),
                           QStringLiteral("Zenith quoted us less, but their onboarding took three months.")};
const QDateTime kStarted(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
constexpr qint64 kSeconds = 30;

// Log lines the application writes.
const QString kResumed = QStringLiteral("Finishing a recording kept by an earlier process");
const QString kKept = QStringLiteral("kept until it can be transcribed");

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::vector<float> tone(qint64 seconds)
{
    std::vector<float> samples(size_t(seconds * 16'000));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * float(std::sin(double(i) * 2 * M_PI * 220 / 16'000));
    return samples;
}

// One home of the application: its folders, what a fault left in them, and
// the application run over them.
class AppHome
{
public:
    AppHome() { QVERIFY(m_dir.isValid()); }
    ~AppHome()
    {
        stop();
        for (const QString &mount : std::as_const(m_mounts))
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mount});
    }

    QString home(const QString &name = {}) const { return name.isEmpty() ? m_dir.path() : m_dir.filePath(name); }
    QString data() const { return home(QStringLiteral("XDG_DATA_HOME/Parleyhound")); }
    QString state() const { return home(QStringLiteral("XDG_STATE_HOME/Parleyhound")); }
    QString meetings() const { return data() + QStringLiteral("/Meetings"); }
    QString working() const { return state() + QStringLiteral("/working-audio"); }
    QString unsaved() const { return state() + QStringLiteral("/unsaved-meetings"); }

    // The user keeps audio recordings (the kept file goes with the meeting).
    bool keepAudio() const
    {
        return writeBytes(home(QStringLiteral("XDG_CONFIG_HOME/Parleyhound/settings.json")),
                          R"({"orvoKeepAudio": true})");
    }

    bool installModel() const
    {
        const QString model = qEnvironmentVariable("PH_WHISPER_TEST_MODEL");
        QDir().mkpath(data() + QStringLiteral("/Models"));
        return !model.isEmpty() && QFile::copy(model, data() + QStringLiteral("/Models/ggml-base.en.bin"));
    }

    // A tmpfs of `bytes` over the application's data folder, filled up to
    // `leave` free bytes.
    bool mountSmallDisk(qint64 bytes, qint64 leave)
    {
        QDir().mkpath(data());
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), data()})
            != 0)
            return false;
        m_mounts << data();
        QDir().mkpath(meetings());
        QFile filler(data() + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (QStorageInfo(data()).bytesAvailable() > leave + qint64(block.size())) {
            if (filler.write(block) != block.size())
                break;
        }
        while (QStorageInfo(data()).bytesAvailable() > leave) {
            if (filler.write("x", 1) != 1)
                break;
        }
        return true;
    }
    void freeSmallDisk() const { QFile::remove(data() + QStringLiteral("/filler")); }

    // The two audio files of a recording in the working-audio folder. A
    // recording still running has its WAV header unfinished: the file is
    // copied while its writer is still open, as a killed process leaves it.
    struct Audio
    {
        QString analysis;
        QString kept;
    };
    Audio writeAudio(bool running) const
    {
        QDir().mkpath(working());
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        Audio audio {working() + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav"),
                     working() + QStringLiteral("/orvo-capture-") + id + QStringLiteral(".m4a")};
        const std::vector<float> samples = tone(kSeconds);
        {
            auto wav = speech::AudioFileWriter::create(audio.analysis + QStringLiteral(".open"),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            auto aac = speech::AudioFileWriter::create(audio.kept + QStringLiteral(".open"),
                                                       speech::AudioFileWriter::Format::Aac, 16'000);
            if (!wav || !aac || !wav->write(samples.data(), samples.size())
                || !aac->write(samples.data(), samples.size()))
                return {};
            if (running)
                QFile::copy(audio.analysis + QStringLiteral(".open"), audio.analysis);
        }
        if (!running)
            QFile::rename(audio.analysis + QStringLiteral(".open"), audio.analysis);
        QFile::remove(audio.analysis + QStringLiteral(".open"));
        QFile::rename(audio.kept + QStringLiteral(".open"), audio.kept);
        return audio;
    }

    // The record the application keeps of a recording from its first sample:
    // its lines so far and the windows still with the recognizer.
    QString writeJournal(const Audio &audio, bool running) const
    {
        const QUuid id = QUuid::createUuid();
        Json lines = Json::array();
        for (qsizetype i = 0; i < kSpoken.size(); ++i) {
            const Speaker side = i % 2 ? Speaker::Me : Speaker::Them;
            lines.push_back(
                TranscriptLine::make(side, kSpoken.at(i), kStarted.addSecs(5 * i), 5'000 * i, 5'000 * i + 4'000)
                    .toJson());
        }
        const auto window = [](Speaker side, qint64 from) {
            return Json {{"speaker", TranscriptLine::speakerText(side).toStdString()},
                         {"startMs", from},
                         {"endMs", from + 5'000}};
        };
        const Json pending = Json::array({window(Speaker::Them, 15'000), window(Speaker::Me, 20'000)});
        const Json record {
            {"recording",
             {{"id", recorder::uuidText(id).toStdString()},
              {"sessionApp", "Zoom"},
              {"capturing", running},
              {"startedAt", json::formatIsoDate(kStarted).toStdString()},
              {"endedAt",
               running ? Json(nullptr) : Json(json::formatIsoDate(kStarted.addSecs(kSeconds)).toStdString())},
              {"writtenAt", json::formatIsoDate(kStarted.addSecs(kSeconds)).toStdString()},
              {"durationSeconds", running ? 0 : kSeconds},
              {"competitors", Json::array({"Zenith"})},
              {"lines", lines},
              {"untranscribed", Json::array()},
              {"pending", pending},
              {"pendingWindows", 2},
              {"keptAudio", audio.kept.toStdString()},
              {"analysisAudio", audio.analysis.toStdString()}}}};
        const QString path = unsaved() + u'/' + recorder::uuidText(id) + QStringLiteral(".recording.json");
        return writeBytes(path, QByteArray::fromStdString(record.dump(2))) ? path : QString();
    }

    void start()
    {
        stop();
        m_log.clear();
        m_app = std::make_unique<QProcess>();
        m_app->setProcessEnvironment(test::harnessEnvironment(QDir(home()), {}));
        m_app->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(m_app.get(), &QProcess::readyRead, m_app.get(), [this] { m_log += m_app->readAll(); });
        m_app->start(QStringLiteral(PH_APP_BINARY), {});
        QVERIFY2(m_app->waitForStarted(), qPrintable(m_app->errorString()));
    }
    bool waitForLog(const QString &line)
    {
        return QTest::qWaitFor([&] { return log().contains(line) || !running(); }, kWait) && log().contains(line);
    }
    QString log() const { return QString::fromUtf8(m_log); }
    bool running() const { return m_app && m_app->state() == QProcess::Running; }
    void signal(int number) const
    {
        if (running())
            ::kill(pid_t(m_app->processId()), number);
    }
    void stop()
    {
        if (!running())
            return;
        signal(SIGTERM);
        if (!m_app->waitForFinished(60'000)) {
            signal(SIGKILL);
            m_app->waitForFinished(10'000);
        }
    }
    void waitForEnd()
    {
        QVERIFY(QTest::qWaitFor([&] { return !running(); }, kWait));
    }

    QStringList files(const QString &folder, const QString &pattern) const
    {
        return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden);
    }
    // The stored meetings' files, none of them empty.
    QStringList storedMeetings() const
    {
        QStringList stored;
        for (const QString &name : files(meetings(), QStringLiteral("*.json"))) {
            const QByteArray bytes = bytesOf(meetings() + u'/' + name);
            if (bytes.isEmpty())
                return {QStringLiteral("empty: ") + name};
            stored << QString::fromUtf8(bytes);
        }
        return stored;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_app;
    QByteArray m_log;
    QStringList m_mounts;
};

// The one stored meeting holds what was heard and the kept audio, byte for byte.
void verifyStored(const AppHome &app, const QByteArray &keptAudio)
{
    const QStringList stored = app.storedMeetings();
    QCOMPARE(stored.size(), 1);
    for (const QString &line : kSpoken)
        QVERIFY2(stored.first().contains(line), qPrintable(stored.first()));
    const std::optional<Json> meeting = json::parse(stored.first().toUtf8());
    QVERIFY(meeting);
    const QString audio = QString::fromStdString(meeting->value("audioFileName", std::string()));
    QVERIFY(!audio.isEmpty());
    QCOMPARE(bytesOf(app.meetings() + u'/' + audio), keptAudio);
}

} // namespace

class TestRecorderFaults : public QObject
{
    Q_OBJECT

private slots:
    // A recording interrupted while its windows were transcribed, or while
    // it was still recording: the next start finishes and stores it when a
    // speech model is there, and keeps it waiting, whole, when none is;
    // a model that comes later finishes it. Its audio is never deleted.
    void interruptedRecordingIsFinishedOrKept_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("model");
        QTest::newRow("stopped, killed during transcription, model") << false << SIGKILL << true;
        QTest::newRow("stopped, killed during transcription, no model") << false << SIGKILL << false;
        QTest::newRow("stopped, quit during transcription, model") << false << SIGTERM << true;
        QTest::newRow("killed while recording, model") << true << SIGKILL << true;
        QTest::newRow("killed while recording, no model") << true << SIGKILL << false;
    }
    void interruptedRecordingIsFinishedOrKept()
    {
        QFETCH(bool, running);
        QFETCH(int, fault);
        QFETCH(bool, model);
        AppHome app;
        QVERIFY(app.keepAudio());
        const AppHome::Audio audio = app.writeAudio(running);
        QVERIFY(!audio.kept.isEmpty());
        const QByteArray keptBytes = bytesOf(audio.kept);
        const QByteArray analysisBytes = bytesOf(audio.analysis);
        const QString journal = app.writeJournal(audio, running);
        QVERIFY(!journal.isEmpty());
        if (model)
            QVERIFY(app.installModel());

        // The first start takes the recording up, and the fault strikes
        // while it transcribes what the recording lacks.
        app.start();
        QVERIFY2(app.waitForLog(kResumed), qPrintable(app.log()));
        if (!model)
            QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
        app.signal(fault);
        app.waitForEnd();
        // Nothing is lost: the audio lies where it was, or beside its meeting.
        QVERIFY(QFile::exists(journal) || app.storedMeetings().size() == 1);
        if (QFile::exists(journal)) {
            QCOMPARE(bytesOf(audio.kept), keptBytes);
            QCOMPARE(bytesOf(audio.analysis), analysisBytes);
        }

        if (!model) {
            // Started again without a model: still waiting, still whole.
            app.start();
            QVERIFY2(app.waitForLog(kKept), qPrintable(app.log()));
            app.stop();
            QVERIFY(QFile::exists(journal));
            QVERIFY(app.storedMeetings().isEmpty());
            QCOMPARE(bytesOf(audio.kept), keptBytes);
            QCOMPARE(bytesOf(audio.analysis), analysisBytes);
            QVERIFY(app.installModel());
        }
        // The next start with a model stores it.
        app.start();
        QVERIFY2(QTest::qWaitFor([&] { return app.storedMeetings().size() == 1; }, kWait), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(journal), kWait);
        app.stop();
        verifyStored(app, keptBytes);
        QVERIFY(!app.log().contains(QStringLiteral("too little speech")));
    }

    // The disk that holds the meetings is full, or has 64 KB left: no
    // meeting file is stored empty, the audio stays where it was (kept
    // apart with its meeting), the user is told, and once there is room the
    // next start stores the meeting with its audio.
    void fullDiskKeepsTheMeeting_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QString>("said");
        QTest::newRow("full") << qint64(0) << QStringLiteral("Couldn't save the meeting: the disk is full");
        QTest::newRow("64 KB left") << qint64(
            64 * 1024) << QStringLiteral("the meeting is stored without it for now and its audio stays at");
    }
    void fullDiskKeepsTheMeeting()
    {
        QFETCH(qint64, left);
        QFETCH(QString, said);
        AppHome app;
        QVERIFY(app.keepAudio());
        const AppHome::Audio audio = app.writeAudio(false);
        QVERIFY(QFileInfo(audio.kept).size() > 2 * 64 * 1024);
        const QByteArray keptBytes = bytesOf(audio.kept);
        const QString journal = app.writeJournal(audio, false);
        QVERIFY(app.installModel());
        QVERIFY(app.mountSmallDisk(4 * 1024 * 1024, left));

        app.start();
        QVERIFY2(app.waitForLog(said), qPrintable(app.log()));
        app.stop();
        for (const QString &name : app.files(app.meetings(), QStringLiteral("*")))
            QVERIFY2(QFileInfo(app.meetings() + u'/' + name).size() > 0, qPrintable(name));
        QCOMPARE(bytesOf(audio.kept), keptBytes);
        QVERIFY(!app.files(app.unsaved(), QStringLiteral("*.json")).isEmpty());

        app.freeSmallDisk();
        app.start();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList stored = app.storedMeetings();
                         return stored.size() == 1 && stored.first().contains(QStringLiteral(".m4a"));
                     },
                     kWait),
                 qPrintable(app.log()));
        app.stop();
        verifyStored(app, keptBytes);
        QVERIFY(!QFile::exists(journal));
    }

    // Records among the unsaved meetings that name files outside the
    // application's folders, or cannot be read at all: refused and set
    // aside; the files they name are neither moved, changed nor removed.
    void hostileRecordsAreRefused()
    {
        AppHome app;
        QVERIFY(app.keepAudio());
        const QString outside = app.home(QStringLiteral("Documents"));
        const QStringList canaries {outside + QStringLiteral("/interview.m4a"), outside + QStringLiteral("/notes.wav"),
                                    outside + QStringLiteral("/thesis.m4a")};
        for (const QString &canary : canaries)
            QVERIFY(writeBytes(canary, "the user's own " + canary.toUtf8()));
        // A working-audio name that is a link out of the folder.
        QDir().mkpath(app.working());
        const QString link = app.working() + QStringLiteral("/orvo-capture-LINK.m4a");
        QVERIFY(QFile::link(canaries.at(2), link));

        const auto meeting = recorder::OrvoMeeting::make(
            QUuid::createUuid(), kStarted, kStarted.addSecs(kSeconds), kSeconds, QStringLiteral("Zoom"),
            {TranscriptLine::make(Speaker::Them, kSpoken.first(), kStarted, 0, 4'000)});
        const Json unsaved {{"meeting", meeting.toJson()},
                            {"keptAudio", canaries.at(0).toStdString()},
                            {"analysisAudio", canaries.at(1).toStdString()}};
        QVERIFY(writeBytes(app.unsaved() + u'/' + recorder::uuidText(meeting.id) + QStringLiteral(".json"),
                           QByteArray::fromStdString(unsaved.dump())));
        const AppHome::Audio audio {canaries.at(1), link};
        QVERIFY(!app.writeJournal(audio, false).isEmpty());
        QVERIFY(writeBytes(app.unsaved() + QStringLiteral("/truncated.recording.json"), R"({"recording": {"id": ")"));
        QVERIFY(writeBytes(app.unsaved() + QStringLiteral("/nested.json"), R"({"recording": [[[[[]]]]]})"));

        app.start();
        QVERIFY2(QTest::qWaitFor([&] { return app.files(app.unsaved(), QStringLiteral("*.json")).isEmpty(); }, kWait),
                 qPrintable(app.log() + app.files(app.unsaved(), QStringLiteral("*")).join(u' ')));
        app.stop();
        QCOMPARE(app.files(app.unsaved(), QStringLiteral("*.unreadable-*")).size(), 4);
        for (const QString &canary : canaries)
            QCOMPARE(bytesOf(canary), "the user's own " + canary.toUtf8());
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(app.storedMeetings().isEmpty());
        QVERIFY(app.files(app.meetings(), QStringLiteral("*.m4a")).isEmpty());
        QVERIFY(app.log().contains(QStringLiteral("Refused a path outside the application's folders")));
    }
};

QTEST_GUILESS_MAIN(TestRecorderFaults)
#include "tst_recorderfaults.moc"
