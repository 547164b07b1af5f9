// What follows a stopped recording, over temporary stores, an iCalendar
// folder, a manual clock and (for the upload and the usage event) the
// development backend: refused and filler-only transcripts, the calendar
// match, the names known to be on the call, the stored meeting, its
// follow-up work and card, recordings that overlap, and a meeting that could
// not be written until later.

#include "../core/SessionFixture.h"
#include "../support/ReadOnlyFolder.h"
#include "../support/RecordingRig.h"
#include "../support/ScriptedRecognizer.h"
#include "capture/PermissionService.h"
#include "core/AppConfig.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "core/TelemetryClient.h"
#include "devserver/SyncRoutes.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/audio/FakeAudioServer.h"
#include "platform/UserDefaults.h"
#include "ProcessingRig.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoDiarizationStep.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoTranscriptionCoordinator.h"
#include "recorder/StoreFiles.h"
#include "recorderui/OrvoPostRecording.h"
#include "speech/AudioFiles.h"
#include "speech/OrvoModelManager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace ph;
using namespace ph::recorder;
using namespace std::chrono_literals;
using ph::recorderui::LaterText;
using ph::recorderui::OrvoPostRecording;
using ph::recorderui::PostRecordingOutcome;
using Kind = PostRecordingOutcome::Kind;
using Speaker = TranscriptLine::Speaker;

namespace {

constexpr int kWait = 30'000;

const QDateTime kNow(QDate(2025, 1, 6), QTime(10, 30), QTimeZone::utc());

// Twelve words and more: a transcript the gate lets through.
const QString kPricing = QStringLiteral("Our team compared Zenith and your offer on price for the whole rollout.");
const QString kCommitment = QStringLiteral("I'll send the pricing sheet to your security team by Friday.");
const QString kZenith = QStringLiteral("Zenith quoted us less, but their onboarding took three months.");

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList texts(const QList<TranscriptLine> &lines)
{
    QStringList out;
    for (const TranscriptLine &line : lines)
        out << line.text;
    return out;
}

// One event of the user's calendar, in iCalendar form; `extra` holds
// LOCATION or DESCRIPTION lines.
QByteArray icsEvent(const QString &start, const QString &end, const QString &extra = {})
{
    QString text = QStringLiteral("BEGIN:VEVENT\r\nUID:call\r\nSUMMARY:Rollout call\r\n"
                                  "DTSTART:%1\r\nDTEND:%2\r\n%3"
                                  "ATTENDEE;CN=Ana Seller;PARTSTAT=ACCEPTED:mailto:ana@seller.example\r\n"
                                  "ATTENDEE;CN=Bob Buyer;PARTSTAT=ACCEPTED:mailto:bob@acme.example\r\n"
                                  "ATTENDEE;CN=\" BOB BUYER \";PARTSTAT=ACCEPTED:mailto:robert@acme.example\r\n"
                                  "ATTENDEE;PARTSTAT=ACCEPTED:mailto:carol@acme.example\r\n"
                                  "ATTENDEE;CN=Dee Diaz;PARTSTAT=ACCEPTED:mailto:dee@acme.example\r\n"
                                  "END:VEVENT\r\n")
                       .arg(start, end, extra);
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Parleyhound tests//EN\r\n" + text.toUtf8()
        + "END:VCALENDAR\r\n";
}

// The stores, calendar, clock and follow-up services of one case, each in a
// temporary folder; the processor over them is made on first use.
struct Pipeline : test::ProcessingRig
{
    Pipeline()
        : ProcessingRig(kNow)
    { }

    void setCalendar(const QByteArray &ics) { writeFile(calendarFolder() + QStringLiteral("/work.ics"), ics); }

    // Hands the recording over and waits for the outcome.
    std::optional<PostRecordingOutcome> run(std::shared_ptr<OrvoRecording> recording)
    {
        std::optional<PostRecordingOutcome> outcome;
        int calls = 0;
        make().process(recording, recording->durationSeconds(), [&](const PostRecordingOutcome &o) {
            outcome = o;
            ++calls;
        });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, kWait))
            return std::nullopt;
        QTest::qWait(20); // `done` runs once
        if (calls != 1)
            return std::nullopt;
        return outcome;
    }

    // A finished recording made by hand, with both audio files in tmp().
    std::shared_ptr<OrvoRecording> recording(const QList<std::pair<Speaker, QString>> &lines, qint64 duration,
                                             const QString &app = {}, const QStringList &competitors = {})
    {
        auto recording = std::make_shared<OrvoRecording>(app);
        recording->setStartedAt(clock.now().addSecs(-duration));
        qint64 at = 0;
        for (const auto &[speaker, text] : lines) {
            recording->appendLine(TranscriptLine::make(speaker, text, clock.now().addSecs(-duration + at).addMSecs(7),
                                                       at * 1000, at * 1000 + 4000));
            at += 5;
        }
        recording->setCompetitors(competitors);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString kept = tmp() + QStringLiteral("/orvo-capture-") + id + QStringLiteral(".m4a");
        const QString analysis = tmp() + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav");
        writeFile(kept, "kept audio " + id.toUtf8());
        writeFile(analysis, "analysis audio");
        recording->finish(clock.now(), duration, kept, analysis);
        return recording;
    }

    QStringList meetingFiles() const
    {
        return QDir(history.directory()).entryList({QStringLiteral("*.json")}, QDir::Files);
    }
};

QString diagnostics()
{
    flushOrvoDiagnosticsLog();
    return fileText(orvoDiagnosticsLogPath());
}

// A recording coordinator over a pipeline's clock and settings (audio kept):
// an in-memory sound server, a scripted recognizer, capture times the test
// gives; its prompt names "alpha" as a competitor.
struct LiveRecorder
{
    platform::audio::FakeAudioServer server;
    std::shared_ptr<test::ScriptedRecognizer> stt;
    std::unique_ptr<speech::OrvoModelManager> models;
    std::unique_ptr<OrvoDictionaryStore> dictionary;
    const CaptureTime t0 = std::chrono::steady_clock::now();
    std::unique_ptr<OrvoTranscriptionCoordinator> coordinator;

    LiveRecorder(test::ProcessingRig &p, const QStringList &script)
        : stt(std::make_shared<test::ScriptedRecognizer>(script))
    {
        server.setState(platform::audio::FakeAudioServer::desktopState());
        p.defaults.set(QString::fromLatin1(capture::PermissionService::kMicGrantedKey), true);
        p.defaults.set(QString::fromLatin1(kKeepAudioKey), true);
        QFile model(p.dir.filePath(QStringLiteral("tiny.bin")));
        if (model.open(QIODevice::WriteOnly))
            model.write("model");
        model.close();
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = model.fileName();
        settings.modelsFolder = p.dir.filePath(QStringLiteral("Models"));
        models = std::make_unique<speech::OrvoModelManager>(settings);
        dictionary = std::make_unique<OrvoDictionaryStore>(p.dir.path());
        OrvoTranscriptionCoordinator::Dependencies deps;
        deps.loader = test::ScriptedRecognizer::loader(stt);
        deps.audioServer = &server;
        deps.defaults = &p.defaults;
        deps.clock = &p.clock;
        deps.monotonicNow = [t0 = t0] {
            return t0;
        };
        deps.dictionary = dictionary.get();
        deps.temporaryFolder = p.tmp();
        QDir().mkpath(p.tmp());
        deps.switches = OrvoDeveloperSwitches();
        coordinator = std::make_unique<OrvoTranscriptionCoordinator>(*models, std::move(deps));
        coordinator->setPromptSourcesProvider([] {
            OrvoPromptBuilder::Sources sources;
            sources.competitors = {QStringLiteral("alpha")};
            return QtFuture::makeReadyFuture(sources);
        });
    }

    bool startAndWait()
    {
        coordinator->start(false);
        return QTest::qWaitFor([&] { return coordinator->isRunning() && !coordinator->isStarting(); }, kWait);
    }
    // `seconds` of a voiced tone from `at` seconds into the capture on.
    void speak(Speaker side, double at, qint64 seconds)
    {
        coordinator->ingest(
            side, tone(seconds * 16'000),
            t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(at)));
    }
    static std::vector<float> tone(qint64 count)
    {
        std::vector<float> samples(static_cast<size_t>(count));
        for (qint64 i = 0; i < count; ++i)
            samples[size_t(i)] = 0.1f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / 16'000.0));
        return samples;
    }
};

QList<std::pair<Speaker, QString>> salesCall()
{
    return {{Speaker::Them, kPricing}, {Speaker::Me, kCommitment}, {Speaker::Them, kZenith}};
}

} // namespace

class TestPostRecording : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() { QVERIFY(test::useTemporaryHome(m_home)); }

    void init()
    {
        flushOrvoDiagnosticsLog();
        QFile::remove(orvoDiagnosticsLogPath());
    }

    // A transcript too thin to summarise, or one of recogniser filler only:
    // nothing stored, both audio files gone, the reason in the diagnostics.
    void thinTranscriptsLeaveNothing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("too short") << QStringList {kPricing, kCommitment} << qint64(7) << Kind::Refused
                                   << QStringLiteral("DISCARDED too short: 7s < 20s — lines=2 duration=7s; no "
                                                     "summary, no meeting, audio dropped");
        QTest::newRow("nothing transcribed")
            << QStringList() << qint64(300) << Kind::Refused
            << QStringLiteral("DISCARDED nothing was transcribed — lines=0 duration=300s");
        QTest::newRow("too little speech")
            << QStringList {QStringLiteral("Yes that works"), QStringLiteral("Sounds good")} << qint64(60)
            << Kind::Refused << QStringLiteral("DISCARDED too little speech: 5 words < 12 — lines=2 duration=60s");
        QTest::newRow("filler only") << QStringList(8, QStringLiteral("Thank you.")) + QStringList {"Bye bye!!"}
                                     << qint64(120) << Kind::FillerOnly
                                     << QStringLiteral("skipped: transcript was silence artifacts only");
    }
    void thinTranscriptsLeaveNothing()
    {
        QFETCH(QStringList, lines);
        QFETCH(qint64, duration);
        QFETCH(Kind, kind);
        QFETCH(QString, logLine);
        Pipeline p;
        QList<std::pair<Speaker, QString>> spoken;
        for (const QString &text : lines)
            spoken.append({Speaker::Them, text});
        const auto recording = p.recording(spoken, duration, QStringLiteral("Zoom"));
        const QString kept = *recording->keptAudioPath();
        const QString analysis = *recording->analysisAudioPath();

        const auto outcome = p.run(recording);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, kind);
        QVERIFY(!outcome->meetingId);
        QVERIFY(p.history.meetings().isEmpty());
        QVERIFY(p.meetingFiles().isEmpty());
        QVERIFY(!QFile::exists(kept));
        QVERIFY(!QFile::exists(analysis));
        QVERIFY(p.knownNames.isEmpty()); // no summary was asked for
        QVERIFY(p.telemetry.queue().isEmpty());
        QVERIFY2(diagnostics().contains(logLine), qPrintable(diagnostics()));
    }

    // The calendar event that overlaps the recording gives the company and
    // the attendees; one that ended before, starts after, or whose link
    // names another meeting service than the recording's is left out.
    void calendarMatch_data()
    {
        QTest::addColumn<QByteArray>("ics");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("matched");
        const QString zoomLink = QStringLiteral("LOCATION:https://acme.zoom.us/j/812345\r\n");
        // The recording runs 10:00-10:30 (UTC), or 10:29-10:30 when it is a minute.
        QTest::newRow("overlaps, no service named")
            << icsEvent("20250106T100000Z", "20250106T103000Z") << qint64(1800) << QStringLiteral("Zoom") << true;
        QTest::newRow("overlaps, no service named, no app")
            << icsEvent("20250106T094500Z", "20250106T101500Z") << qint64(1800) << QString() << true;
        QTest::newRow("link of the recording's service") << icsEvent("20250106T100000Z", "20250106T103000Z", zoomLink)
                                                         << qint64(1800) << QStringLiteral("Zoom") << true;
        QTest::newRow("link naming another service")
            << icsEvent("20250106T100000Z", "20250106T103000Z",
                        QStringLiteral("DESCRIPTION:Join at https://meet.google.com/abc-defg-hij\r\n"))
            << qint64(1800) << QStringLiteral("Zoom") << false;
        QTest::newRow("link, recorded without an app")
            << icsEvent("20250106T100000Z", "20250106T103000Z", zoomLink) << qint64(1800) << QString() << false;
        QTest::newRow("ended before the recording started")
            << icsEvent("20250106T091000Z", "20250106T095500Z") << qint64(1800) << QStringLiteral("Zoom") << false;
        QTest::newRow("starts after the recording stopped")
            << icsEvent("20250106T103500Z", "20250106T110000Z") << qint64(60) << QStringLiteral("Zoom") << false;
        QTest::newRow("no event") << QByteArray() << qint64(1800) << QStringLiteral("Zoom") << false;
    }
    void calendarMatch()
    {
        QFETCH(QByteArray, ics);
        QFETCH(qint64, duration);
        QFETCH(QString, app);
        QFETCH(bool, matched);
        Pipeline p;
        if (!ics.isEmpty())
            p.setCalendar(ics);
        const auto outcome = p.run(p.recording(salesCall(), duration, app));
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::Stored);
        const OrvoMeeting meeting = *p.history.meeting(*outcome->meetingId);
        QCOMPARE(meeting.source, app.isEmpty() ? QStringLiteral("Meeting") : app);
        QCOMPARE(p.knownNames.size(), 1);
        if (!matched) {
            QVERIFY(!meeting.company);
            QVERIFY(!meeting.attendees);
            QVERIFY(p.knownNames.first().isEmpty());
            QVERIFY(p.threads.threads().isEmpty());
            return;
        }
        QCOMPARE(meeting.company, std::optional(OrvoCompany {QStringLiteral("acme.example"), QStringLiteral("Acme")}));
        QVERIFY(meeting.attendees);
        QStringList emails;
        for (const auto &attendee : *meeting.attendees)
            emails << attendee.email;
        QCOMPARE(emails,
                 (QStringList {"ana@seller.example", "bob@acme.example", "robert@acme.example", "carol@acme.example",
                               "dee@acme.example"}));
        // The company first; names trimmed, once whatever their case, and
        // attendees without a name left out.
        QCOMPARE(p.knownNames.first(), (QStringList {"Acme", "Ana Seller", "Bob Buyer", "Dee Diaz"}));
        // The commitment becomes an open thread of the company.
        QCOMPARE(p.threads.openThreads(QStringLiteral("acme.example")).size(), 1);
        const OrvoThread thread = p.threads.openThreads(QStringLiteral("acme.example")).first();
        QCOMPARE(thread.sourceMeetingId, meeting.id);
        QVERIFY(thread.text.contains(QStringLiteral("pricing sheet")));
    }

    // The stored meeting: its fields from the recording handed over, the
    // meeting file the same as the list, the audio moved in (or deleted when
    // audio is not kept), the analysis recording handed to the speaker step,
    // the usage event, the summary published and the card of that summary.
    void storedMeeting_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("audio kept") << true;
        QTest::newRow("audio not kept") << false;
    }
    void storedMeeting()
    {
        QFETCH(bool, keep);
        Pipeline p;
        p.keepAudio = keep;
        p.setCalendar(icsEvent("20250106T100000Z", "20250106T103000Z"));
        QList<std::pair<Speaker, QString>> lines = salesCall();
        lines.insert(1, {Speaker::Them, QStringLiteral("Thank you.")});
        const auto recording
            = p.recording(lines, 1800, QStringLiteral("Microsoft Teams"), {QStringLiteral("Zenith"), "Globex"});
        const QString kept = *recording->keptAudioPath();
        const QByteArray keptBytes = fileText(kept).toUtf8();
        const QString analysis = *recording->analysisAudioPath();

        const auto outcome = p.run(recording);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::Stored);
        QVERIFY(outcome->meetingId && outcome->summary);
        const auto stored = p.history.meeting(*outcome->meetingId);
        QVERIFY(stored);
        const OrvoMeeting &meeting = *stored;
        QCOMPARE(meeting.source, QStringLiteral("Microsoft Teams"));
        QCOMPARE(meeting.startedAt, normalizeMeetingDate(kNow.addSecs(-1800)));
        QCOMPARE(meeting.endedAt, normalizeMeetingDate(kNow));
        QCOMPARE(meeting.durationSeconds, 1800);
        // The filler line is left out; the others keep their ids and spans,
        // their dates as the meeting file writes them.
        QCOMPARE(texts(meeting.lines), (QStringList {kPricing, kCommitment, kZenith}));
        for (qsizetype i = 0; i < meeting.lines.size(); ++i) {
            const TranscriptLine &original = recording->lines().at(i == 0 ? 0 : i + 1);
            QCOMPARE(meeting.lines.at(i).id, original.id);
            QCOMPARE(meeting.lines.at(i).speaker, original.speaker);
            QCOMPARE(meeting.lines.at(i).startMs, original.startMs);
            QCOMPARE(meeting.lines.at(i).at, normalizeMeetingDate(original.at));
        }
        QCOMPARE(meeting.competitorMentions, std::optional<qint64>(2));
        QCOMPARE(meeting.company->key, QStringLiteral("acme.example"));
        QCOMPARE(meeting.attendees->size(), 5);
        QVERIFY(!meeting.speakerNames);
        QCOMPARE(meeting.summary, outcome->summary);
        QCOMPARE(p.published, QList<OrvoSummary> {*outcome->summary});
        QCOMPARE(outcome->card, intelligence::SummaryCardContent::fromOrvoSummary(*outcome->summary));
        // What the meeting file reads back is what was listed.
        OrvoHistoryStore reread(p.history.directory());
        QCOMPARE(reread.meeting(meeting.id), std::optional(meeting));

        QVERIFY(!QFile::exists(kept));
        if (keep) {
            QCOMPARE(meeting.audioFileName, uuidText(meeting.id) + QStringLiteral(".m4a"));
            QCOMPARE(fileText(*p.history.audioPath(meeting)).toUtf8(), keptBytes);
        } else {
            QVERIFY(!meeting.audioFileName);
            QVERIFY(!QFile::exists(p.history.audioFilePath(meeting.id)));
        }
        // The speaker step took the analysis recording (and, audio kept but
        // diagnostics off in these settings, deleted it).
        QTRY_COMPARE_WITH_TIMEOUT(p.diarized, QList<QUuid> {meeting.id}, kWait);
        QVERIFY(!QFile::exists(analysis));

        QCOMPARE(p.telemetry.queue().size(), 1);
        QCOMPARE(p.telemetry.queue().first().name, QStringLiteral("meeting_saved"));
        QVERIFY(diagnostics().contains(QStringLiteral("generate: lines=4 you=1 them=3 duration=1800s willSave=true")));
    }

    // Windows given up again because the computer was too busy: the
    // recording is kept and said to be for that reason (not as waiting for
    // the speech model), tried again by itself a minute later, and stored.
    void windowsGivenUpUnderLoadAreTriedAgain()
    {
        using Window = OrvoRecording::UntranscribedWindow;
        Pipeline p;
        const QString opening = QStringLiteral("Shall we start?");
        const auto recording = p.recording({{Speaker::Them, opening}}, 60);
        {
            auto wav = speech::AudioFileWriter::create(*recording->analysisAudioPath(),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> quiet(16'000 * 20, 0.05f);
            QVERIFY(wav->write(quiet.data(), quiet.size()));
        }
        recording->windowStarted();
        recording->windowGivenUp(Window {Speaker::Me, qint64(5'000), qint64(10'000)});
        QList<LaterText> answers {LaterText(speech::TranscriptionError::GivenUp), kPricing};
        p.transcribeLater = [&](std::vector<float>, QObject *, std::function<void(const LaterText &)> done) {
            done(answers.takeFirst());
        };
        QList<PostRecordingOutcome> later;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { later << o; });

        const auto outcome = p.run(recording);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::NotAllTranscribed);
        QCOMPARE(outcome->message,
                 QStringLiteral("Parts of it could not be transcribed yet: this computer was too busy. They are tried "
                                "again in 1 min."));
        QCOMPARE(p.make().keptRecordings().size(), 1);
        QCOMPARE(p.make().keptRecordings().first().state, outcome->message);
        QVERIFY(!recorderui::recoveryNotice(*outcome).sentence.contains(QStringLiteral("speech model")));
        QVERIFY(p.history.meetings().isEmpty());

        p.clock.advance(1min);
        QTRY_COMPARE_WITH_TIMEOUT(later.size(), 1, kWait);
        QCOMPARE(later.first().kind, Kind::Stored);
        QCOMPARE(texts(p.history.meeting(*later.first().meetingId)->lines), (QStringList {opening, kPricing}));
        QVERIFY(p.make().keptRecordings().isEmpty());
    }

    // Windows given up during the recording are cut out of the analysis
    // audio and transcribed before the meeting is stored: a line takes its
    // place by time, a window with no speech leaves none, and one that fails
    // again stays untranscribed while the meeting goes on.
    void windowsGivenUpAreTranscribedFromTheirAudio()
    {
        using Window = OrvoRecording::UntranscribedWindow;
        Pipeline p;
        const auto recording = p.recording(salesCall(), 1800);
        {
            auto wav = speech::AudioFileWriter::create(*recording->analysisAudioPath(),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> quiet(16'000 * 20, 0.05f);
            QVERIFY(wav->write(quiet.data(), quiet.size()));
        }
        const Window between {Speaker::Me, qint64(4'100), qint64(4'900)};
        const Window silent {Speaker::Them, qint64(15'000), qint64(15'500)};
        const Window failing {Speaker::Them, qint64(16'000), qint64(17'000)};
        const Window untimed {Speaker::Me, std::nullopt, std::nullopt};
        for (const Window &window : {between, silent, failing, untimed}) {
            recording->windowStarted();
            recording->windowGivenUp(window);
        }
        QList<size_t> asked;
        QList<LaterText> answers {QStringLiteral("We can start in March."), QString(),
                                  LaterText(speech::TranscriptionError::DecodeFailed)};
        p.transcribeLater = [&](std::vector<float> samples, QObject *, std::function<void(const LaterText &)> done) {
            asked << samples.size();
            done(answers.takeFirst());
        };

        const auto outcome = p.run(recording);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::Stored);
        QCOMPARE(asked, (QList<size_t> {800 * 16, 500 * 16, 1'000 * 16}));
        const auto stored = p.history.meeting(*outcome->meetingId);
        QVERIFY(stored);
        QCOMPARE(texts(stored->lines),
                 (QStringList {kPricing, QStringLiteral("We can start in March."), kCommitment, kZenith}));
        QCOMPARE(stored->lines.at(1).speaker, Speaker::Me);
        QCOMPARE(stored->lines.at(1).startMs, std::optional<qint64>(4'100));
        QCOMPARE(recording->untranscribedWindows(), (QList<Window> {failing, untimed}));
    }

    // The usage event and one upload run reach the backend.
    void uploadAndUsageEventReachTheBackend()
    {
        test::SessionFixture session;
        session.signIn();
        AppConfig::setInfoDictionary(Json {{"API_BASE_URL", session.server.baseUrl().toString()}});
        Pipeline p;
        p.telemetry.attach(&session.auth);
        p.defaults.set(QString::fromLatin1(intelligence::kMeetingSyncEnabledKey), true);
        QSignalSpy runs(&p.uploader, &intelligence::MeetingSyncUploader::runFinished);
        p.uploader.start(session.auth, session.server.baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(runs.size(), 1, kWait); // nothing stored yet

        const auto outcome = p.run(p.recording(salesCall(), 600, QStringLiteral("Zoom")));
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::Stored);
        const QString id = uuidText(*outcome->meetingId);
        QTRY_VERIFY_WITH_TIMEOUT(session.backend.sync().meetings().contains(id), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const Json &event : session.backend.telemetryEvents()) {
                    if (event.value("name", std::string()) == "meeting_saved")
                        return true;
                }
                return false;
            }(),
            kWait);
    }

    // The fault: a meeting that could not be written was announced all the
    // same, with a card opening nothing, and its audio was gone. Now the
    // failure is reported, the meeting waits with its transcript and audio,
    // and is stored at the next run or at the next launch.
    void failedSaveIsKeptAndStoredLater_data()
    {
        QTest::addColumn<bool>("atLaunch");
        QTest::newRow("at the next run") << false;
        QTest::newRow("at launch") << true;
    }
    void failedSaveIsKeptAndStoredLater()
    {
        QFETCH(bool, atLaunch);
        Pipeline p;
        const auto recording = p.recording(salesCall(), 900, QStringLiteral("Zoom"));
        const QString kept = *recording->keptAudioPath();
        const QByteArray keptBytes = fileText(kept).toUtf8();
        const QString analysis = *recording->analysisAudioPath();
        std::optional<PostRecordingOutcome> failed;
        {
            test::ReadOnlyFolder readOnly(p.history.directory());
            failed = p.run(recording);
        }
        QVERIFY(failed);
        QCOMPARE(failed->kind, Kind::SaveFailed);
        QCOMPARE(failed->message, QStringLiteral("Couldn't save the meeting"));
        QVERIFY(!failed->meetingId);
        QVERIFY(p.history.meetings().isEmpty());
        QVERIFY(p.meetingFiles().isEmpty());
        QVERIFY(p.telemetry.queue().isEmpty());
        QVERIFY(p.published.isEmpty());
        QVERIFY(p.diarized.isEmpty());
        // Transcript and audio are recoverable.
        QVERIFY(QFile::exists(kept));
        QVERIFY(QFile::exists(analysis));
        const QStringList waiting = QDir(p.recoveryFolder()).entryList({QStringLiteral("*.json")}, QDir::Files);
        QCOMPARE(waiting.size(), 1);
        QVERIFY(fileText(p.recoveryFolder() + u'/' + waiting.first()).contains(kCommitment));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QVERIFY(!(QFileInfo(p.recoveryFolder() + u'/' + waiting.first()).permissions() & others));

        QUuid recoveredId;
        int savedLater = 0;
        const auto count = [&](const PostRecordingOutcome &outcome) {
            savedLater += outcome.kind == Kind::SavedLater ? 1 : 0;
        };
        if (atLaunch) {
            // The next launch's processing, over the same folders.
            p.processor.reset();
            connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this, count);
            QCOMPARE(p.make().recoverUnsaved(), 1);
        } else {
            connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this, count);
            const auto next = p.run(p.recording(salesCall(), 600, QStringLiteral("Zoom")));
            QVERIFY(next);
            QCOMPARE(next->kind, Kind::Stored);
        }
        QCOMPARE(p.history.meetings().size(), atLaunch ? 1 : 2);
        for (const OrvoMeeting &meeting : p.history.meetings()) {
            if (meeting.durationSeconds == 900)
                recoveredId = meeting.id;
        }
        QVERIFY(!recoveredId.isNull());
        const OrvoMeeting recovered = *p.history.meeting(recoveredId);
        QCOMPARE(texts(recovered.lines), (QStringList {kPricing, kCommitment, kZenith}));
        QVERIFY(recovered.summary);
        QCOMPARE(recovered.audioFileName, uuidText(recoveredId) + QStringLiteral(".m4a"));
        QCOMPARE(fileText(*p.history.audioPath(recovered)).toUtf8(), keptBytes);
        QVERIFY(!QFile::exists(kept));
        QTRY_VERIFY_WITH_TIMEOUT(p.diarized.contains(recoveredId), kWait);
        QVERIFY(QDir(p.recoveryFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
        QCOMPARE(p.telemetry.queue().size(), atLaunch ? 1 : 2);
        QVERIFY(diagnostics().contains(QStringLiteral("recovered: meeting ") + uuidText(recoveredId)));
        // Said once that it is saved now.
        p.make().recoverUnsaved();
        QCOMPARE(savedLater, 1);
    }

    // A stopped recording is kept on disk from its stop until its run ends,
    // rewritten as its windows land: a process killed meanwhile (or one that
    // quits mid-run) loses nothing. The next start finishes it from that file
    // with its own lines, times and audio, and says so.
    void aStoppedRecordingOutlivesItsProcess_data()
    {
        QTest::addColumn<bool>("quitMidRun");
        QTest::newRow("killed while its windows were transcribed") << false;
        QTest::newRow("quit while its summary was written") << true;
    }
    void aStoppedRecordingOutlivesItsProcess()
    {
        QFETCH(bool, quitMidRun);
        Pipeline p;
        const auto recording = p.recording(salesCall(), 900, QStringLiteral("Zoom"));
        const QDateTime endedAt = *recording->endedAt();
        const QString kept = *recording->keptAudioPath();
        const QString held = p.make().heldRecordingPath(recording->id());
        if (quitMidRun) {
            p.holdSummaries = true;
            bool done = false;
            p.make().process(recording, 900, [&](const PostRecordingOutcome &) { done = true; });
            QTRY_COMPARE_WITH_TIMEOUT(p.heldSummaries.size(), 1, kWait);
            QVERIFY(QFile::exists(held));
            p.make().close();
            for (const auto &write : std::exchange(p.heldSummaries, {}))
                write();
            QTest::qWait(200);
            QVERIFY(!done);
            QVERIFY(p.history.meetings().isEmpty());
        } else {
            // A window still being transcribed, with its place in the audio.
            {
                auto wav = speech::AudioFileWriter::create(*recording->analysisAudioPath(),
                                                           speech::AudioFileWriter::Format::Wav16, 16'000);
                QVERIFY(wav);
                const std::vector<float> quiet(16'000 * 10, 0.05f);
                QVERIFY(wav->write(quiet.data(), quiet.size()));
            }
            recording->windowStarted(OrvoRecording::UntranscribedWindow {Speaker::Me, qint64(5'000), qint64(10'000)});
            p.make().hold(recording);
            QVERIFY(fileText(held).contains(kZenith));
            recording->appendLine(
                TranscriptLine::make(Speaker::Me, kCommitment + QStringLiteral(" Again."), p.clock.now()));
            QVERIFY(fileText(held).contains(QStringLiteral("Again.")));
        }
        QVERIFY(!(QFileInfo(held).permissions() & (QFile::ReadGroup | QFile::ReadOther)));

        // The next start, over the same folders, a day later: the window
        // still being transcribed held no speech.
        p.processor.reset();
        p.transcribeLater = [](std::vector<float>, QObject *, std::function<void(const LaterText &)> done) {
            done(QString());
        };
        p.holdSummaries = false;
        p.clock.advance(std::chrono::hours(24));
        std::optional<PostRecordingOutcome> outcome;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { outcome = o; });
        QCOMPARE(p.make().recoverUnsaved(), 1);
        QCOMPARE(p.make().recoverUnsaved(), 0); // already under way
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kWait);
        QCOMPARE(outcome->kind, Kind::Stored);
        const auto meeting = p.history.meeting(*outcome->meetingId);
        QVERIFY(meeting);
        QCOMPARE(meeting->lines.size(), quitMidRun ? 3 : 4);
        QCOMPARE(meeting->durationSeconds, 900);
        QCOMPARE(meeting->endedAt, endedAt);
        QVERIFY(meeting->audioFileName);
        QVERIFY(!QFile::exists(kept));
        QVERIFY(!QFile::exists(held));
        QVERIFY(diagnostics().contains(QStringLiteral("resumed: recording ") + uuidText(recording->id())));
    }

    // A recording the user stopped that was kept for want of a speech model
    // (the widget said so then) is no interrupted recording at the next
    // start: it waits on without a word, listed as kept, and once stored it
    // is told as the kept recording it was, with the length its audio files
    // hold (20 s written of a recording that ran 15 min: the rest was let go
    // on a full disk).
    void aKeptRecordingIsToldAsKeptNotInterrupted()
    {
        Pipeline p;
        const auto recording = p.recording(salesCall(), 900, QStringLiteral("Zoom"));
        {
            auto wav = speech::AudioFileWriter::create(*recording->analysisAudioPath(),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> quiet(16'000 * 20, 0.05f);
            QVERIFY(wav->write(quiet.data(), quiet.size()));
        }
        recording->windowStarted();
        recording->windowGivenUp({Speaker::Me, qint64(15'000), qint64(20'000)});
        bool haveModel = false;
        p.transcribeLater = [&](std::vector<float>, QObject *, std::function<void(const LaterText &)> done) {
            done(haveModel ? LaterText(QStringLiteral("We can start in March."))
                           : LaterText(speech::TranscriptionError::NoModel));
        };
        const auto first = p.run(recording);
        QVERIFY(first);
        QCOMPARE(first->kind, Kind::WaitingForModel);
        QVERIFY(!first->waited);

        // The next start, still without a model, then with one.
        for (const bool model : {false, true}) {
            p.processor.reset();
            haveModel = model;
            std::optional<PostRecordingOutcome> outcome;
            connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                    [&](const PostRecordingOutcome &o) { outcome = o; });
            QCOMPARE(p.make().recoverUnsaved(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kWait);
            QVERIFY(outcome->waited);
            const recorderui::RecoveryNotice notice = recorderui::recoveryNotice(*outcome);
            if (!model) {
                QCOMPARE(outcome->kind, Kind::WaitingForModel);
                QVERIFY2(notice.title.isEmpty() && notice.sentence.isEmpty(), qPrintable(notice.sentence));
                QCOMPARE(p.make().keptRecordings().size(), 1);
                continue;
            }
            QCOMPARE(outcome->kind, Kind::Stored);
            QCOMPARE(notice.title, QStringLiteral("Recording saved"));
            QCOMPARE(notice.sentence,
                     QStringLiteral("A kept recording has been finished and saved with your meetings. It holds 20 s "
                                    "of audio, kept with it."));
        }
    }

    // The application quits while a recording waits for its windows (no
    // speech model): one the user had stopped is told at the next start as
    // the user's stopped recording, kept and waiting; one still recording
    // when the quit began (the quit stopped it) is told as interrupted.
    void aRecordingStoppedBeforeTheQuitIsNotToldAsInterrupted_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("stopped, then quit") << true;
        QTest::newRow("recording when the quit began") << false;
    }
    void aRecordingStoppedBeforeTheQuitIsNotToldAsInterrupted()
    {
        QFETCH(bool, stoppedFirst);
        Pipeline p;
        p.transcribeLater = [](std::vector<float>, QObject *, std::function<void(const LaterText &)> done) {
            done(LaterText(speech::TranscriptionError::NoModel));
        };
        auto recording = std::make_shared<OrvoRecording>(QStringLiteral("Zoom"));
        recording->setStartedAt(p.clock.now().addSecs(-20));
        const QString analysis = p.tmp() + QStringLiteral("/orvo-analysis-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".wav");
        {
            auto wav = speech::AudioFileWriter::create(analysis, speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> quiet(16'000 * 20, 0.05f);
            QVERIFY(wav->write(quiet.data(), quiet.size()));
        }
        p.make().hold(recording);
        // A window held for the model, given up when the quit ends the
        // recognizers.
        recording->windowStarted();
        const auto finish = [&] {
            recording->finish(p.clock.now(), 20, std::nullopt, analysis);
        };
        if (stoppedFirst)
            finish();
        p.make().quitting();
        if (!stoppedFirst)
            finish();
        recording->windowGivenUp({Speaker::Me, qint64(0), qint64(20'000)});
        p.make().close();

        p.processor.reset();
        std::optional<PostRecordingOutcome> outcome;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { outcome = o; });
        QCOMPARE(p.make().recoverUnsaved(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kWait);
        QCOMPARE(outcome->kind, Kind::WaitingForModel);
        QVERIFY(!outcome->waited);
        QCOMPARE(outcome->stoppedBeforeQuit, stoppedFirst);
        const recorderui::RecoveryNotice notice = recorderui::recoveryNotice(*outcome);
        QCOMPARE(notice.title, QStringLiteral("Recording kept"));
        const QString opening = stoppedFirst ? QStringLiteral("A recording you stopped before Parleyhound last closed ")
                                             : QStringLiteral("A recording interrupted when Parleyhound last closed ");
        QVERIFY2(notice.sentence.startsWith(opening + QStringLiteral("is kept and waits for the speech model")),
                 qPrintable(notice.sentence));
        QCOMPARE(p.make().keptRecordings().size(), 1);
    }

    // Audio files in the working folder that no kept recording or meeting
    // names (a recording that never reached its stop) are noted at the next
    // start and left where they are: they may be the only copy of something
    // recorded.
    void unclaimedWorkingAudioStays()
    {
        Pipeline p;
        const QString folder = p.tmp();
        const QString named = folder + QStringLiteral("/orvo-analysis-named.wav");
        const QString orphan = folder + QStringLiteral("/orvo-analysis-orphan.wav");
        writeFile(named, "named");
        writeFile(orphan, "orphan");
        auto recording = p.recording(salesCall(), 900);
        const QStringList own {*recording->keptAudioPath(), *recording->analysisAudioPath()};
        recording->finish(p.clock.now(), 900, std::nullopt, named);
        recording->windowStarted();
        p.make().hold(recording);
        p.processor.reset();
        const QDateTime later = QDateTime::currentDateTime().addSecs(60);
        QStringList unclaimed = p.make().unclaimedWorkingAudio(later);
        unclaimed.sort();
        QStringList expected = own + QStringList {QFileInfo(orphan).absoluteFilePath()};
        for (QString &path : expected)
            path = QFileInfo(path).absoluteFilePath();
        expected.sort();
        QCOMPARE(unclaimed, expected);
        QVERIFY(QFile::exists(named));
        QCOMPARE(fileText(orphan), QStringLiteral("orphan"));
        // Files written since the launch are a running recording's.
        QVERIFY(p.make().unclaimedWorkingAudio(QDateTime::currentDateTime().addSecs(-60)).isEmpty());
    }

    // A recording is kept on disk from its first sample, with the windows
    // still with the recognizer and their places in the audio: a process
    // killed while it records loses nothing. The next start transcribes
    // those windows, and the audio after the last of them, from the audio;
    // without a speech model the recording waits whole (its transcript,
    // thin so far, is not judged) and is stored once a model is there.
    void aRecordingIsKeptFromItsFirstSample_data()
    {
        QTest::addColumn<bool>("model");
        QTest::newRow("a speech model") << true;
        QTest::newRow("no speech model yet") << false;
    }
    void aRecordingIsKeptFromItsFirstSample()
    {
        using Window = OrvoRecording::UntranscribedWindow;
        QFETCH(bool, model);
        Pipeline p;
        p.keepAudio = true;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString kept = p.tmp() + QStringLiteral("/orvo-capture-") + id + QStringLiteral(".m4a");
        const QString analysis = p.tmp() + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav");
        writeFile(kept, "kept audio");
        // 23 s of audio whose header was never completed: the WAV as its
        // writer leaves it while still open.
        std::unique_ptr<speech::AudioFileWriter> open = speech::AudioFileWriter::create(
            analysis + QStringLiteral(".open"), speech::AudioFileWriter::Format::Wav16, 16'000);
        QVERIFY(open);
        const std::vector<float> quiet(16'000 * 23, 0.05f);
        QVERIFY(open->write(quiet.data(), quiet.size()));
        QVERIFY(QFile::copy(analysis + QStringLiteral(".open"), analysis));

        auto recording = std::make_shared<OrvoRecording>(QStringLiteral("Zoom"));
        recording->setStartedAt(p.clock.now());
        recording->audioOpened(kept, analysis);
        p.make().hold(recording);
        const QString held = p.make().heldRecordingPath(recording->id());
        QVERIFY(fileText(held).contains(QStringLiteral("\"capturing\": true")));
        recording->appendLine(
            TranscriptLine::make(Speaker::Them, QStringLiteral("Shall we start?"), p.clock.now(), 0, 4'000));
        const Window me {Speaker::Me, qint64(5'000), qint64(10'000)};
        const Window them {Speaker::Them, qint64(10'000), qint64(15'000)};
        recording->windowStarted(me);
        recording->windowStarted(them);
        QVERIFY(fileText(held).contains(QStringLiteral("\"startMs\": 10000")));

        // Killed: the next start, over the same folders.
        p.processor.reset();
        bool haveModel = model;
        QList<size_t> asked;
        QStringList answers {kPricing, kCommitment, kZenith, QString()};
        p.transcribeLater = [&](std::vector<float> samples, QObject *, std::function<void(const LaterText &)> done) {
            if (!haveModel)
                return done(speech::TranscriptionError::NoModel);
            asked << samples.size();
            done(answers.takeFirst());
        };
        QList<PostRecordingOutcome> outcomes;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { outcomes << o; });
        QCOMPARE(p.make().recoverUnsaved(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, kWait);
        if (!model) {
            QCOMPARE(outcomes.first().kind, Kind::WaitingForModel);
            QCOMPARE(outcomes.first().keptAt, p.recoveryFolder());
            QVERIFY(p.history.meetings().isEmpty());
            QVERIFY(QFile::exists(held));
            QCOMPARE(fileText(kept), QStringLiteral("kept audio"));
            QVERIFY(QFile::exists(analysis));
            QCOMPARE(p.make().keptRecordings().size(), 1);
            QCOMPARE(p.make().keptRecordings().first().state, QStringLiteral("Waiting for the speech model"));
            QVERIFY(!diagnostics().contains(QStringLiteral("DISCARDED")));
            // The model arrives.
            haveModel = true;
            p.make().retry();
            QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, kWait);
        }
        QCOMPARE(outcomes.last().kind, Kind::Stored);
        // The two windows in flight, then the audio after them: 15-20 s and
        // 20-23 s (the audio's end, which held no speech).
        QCOMPARE(asked, (QList<size_t> {5'000 * 16, 5'000 * 16, 5'000 * 16, 3'000 * 16}));
        const OrvoMeeting meeting = *p.history.meeting(*outcomes.last().meetingId);
        QCOMPARE(texts(meeting.lines),
                 (QStringList {QStringLiteral("Shall we start?"), kPricing, kCommitment, kZenith}));
        QCOMPARE(meeting.durationSeconds, 23);
        QCOMPARE(fileText(*p.history.audioPath(meeting)), QStringLiteral("kept audio"));
        QVERIFY(!QFile::exists(held));
        QVERIFY(p.make().keptRecordings().isEmpty());
    }

    // Records among the unsaved meetings that name files outside the
    // application's folders, or that cannot be read: refused and set aside,
    // never followed; the files they name stay as they were.
    void hostileRecordsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("record");
        const QString meeting = QStringLiteral(R"({"meeting": %1, "keptAudio": %2, "analysisAudio": null})");
        QTest::newRow("meeting, audio outside") << QStringLiteral("m.json") << meeting;
        QTest::newRow("meeting, analysis outside")
            << QStringLiteral("m.json") << QStringLiteral(R"({"meeting": %1, "keptAudio": null, "analysisAudio": %2})");
        QTest::newRow("recording, audio outside")
            << QStringLiteral("r.recording.json")
            << QStringLiteral(R"({"recording": {"id": "%3", "lines": [], "durationSeconds": 900,)"
                              R"( "endedAt": "2025-01-06T10:30:00.000Z", "keptAudio": %2, "analysisAudio": %2}})");
        QTest::newRow("recording, a link in the working folder")
            << QStringLiteral("r.recording.json")
            << QStringLiteral(R"({"recording": {"id": "%3", "lines": [], "keptAudio": %4, "analysisAudio": null}})");
        QTest::newRow("truncated") << QStringLiteral("t.recording.json") << QStringLiteral(R"({"recording": {"id": )");
        QTest::newRow("not an object") << QStringLiteral("n.json") << QStringLiteral(R"([[[[{"recording": 1}]]]])");
        QTest::newRow("recording of the wrong type")
            << QStringLiteral("w.json") << QStringLiteral(R"({"recording": [[[[]]]]})");
    }
    void hostileRecordsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, record);
        Pipeline p;
        const QString canary = p.dir.filePath(QStringLiteral("Documents/thesis.m4a"));
        writeFile(canary, "the user's own");
        const QString link = p.tmp() + QStringLiteral("/orvo-capture-link.m4a");
        QVERIFY(QFile::link(canary, link));
        const auto quoted = [](const QString &text) {
            return QString::fromStdString(Json(text.toStdString()).dump());
        };
        const QString meeting = QString::fromStdString(
            OrvoMeeting::make(QUuid::createUuid(), kNow.addSecs(-900), kNow, 900, QStringLiteral("Zoom"),
                              {TranscriptLine::make(Speaker::Them, kPricing, kNow, 0, 4'000)})
                .toJson()
                .dump());
        writeFile(p.recoveryFolder() + u'/' + name,
                  record.arg(meeting, quoted(canary), uuidText(QUuid::createUuid()), quoted(link)).toUtf8());

        QCOMPARE(p.make().recoverUnsaved(), 0);
        QTest::qWait(50);
        QVERIFY(QDir(p.recoveryFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).isEmpty());
        QCOMPARE(QDir(p.recoveryFolder()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).size(), 1);
        QCOMPARE(fileText(canary), QStringLiteral("the user's own"));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(p.history.meetings().isEmpty());
        QVERIFY(QDir(p.history.directory()).entryList(QDir::Files).isEmpty());
        QVERIFY(p.diarized.isEmpty());
        QVERIFY(diagnostics().contains(QStringLiteral("refused: ") + name));
    }

    // A record names only its own files. One that names another meeting's
    // files, or is a link, is refused and set aside (the user told); the
    // other meeting stays listed with its files, and what a link leads to is
    // neither read for a record nor written through.
    void recordsNameOnlyTheirOwnFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("recording naming another meeting's file as its audio") << QStringLiteral("meeting json");
        QTest::newRow("recording naming another meeting's analysis audio") << QStringLiteral("meeting wav");
        QTest::newRow("meeting record naming another meeting's audio") << QStringLiteral("meeting record");
        QTest::newRow("a record that is a link out of the folder") << QStringLiteral("link");
    }
    void recordsNameOnlyTheirOwnFiles()
    {
        QFETCH(QString, kind);
        Pipeline p;
        // A meeting stored earlier, with its audio and analysis audio.
        const OrvoMeeting other = OrvoMeeting::make(QUuid::createUuid(), kNow.addSecs(-7200), kNow.addSecs(-6300), 900,
                                                    QStringLiteral("Zoom"),
                                                    {TranscriptLine::make(Speaker::Them, kPricing, kNow, 0, 4'000)});
        QVERIFY(p.history.save(other));
        const QString otherJson = p.history.meetingFilePath(other.id);
        const QString otherAudio = p.history.audioFilePath(other.id);
        const QString otherAnalysis = p.history.analysisAudioFilePath(other.id);
        writeFile(otherAudio, "the other meeting's audio");
        writeFile(otherAnalysis, "the other meeting's analysis audio");
        const QString outside = p.dir.filePath(QStringLiteral("Documents/victim.recording.json"));
        const auto quoted = [](const QString &text) {
            return QString::fromStdString(Json(text.toStdString()).dump());
        };
        const QUuid id = QUuid::createUuid();
        const QString journal = p.recoveryFolder() + u'/' + uuidText(id) + QStringLiteral(".recording.json");
        const QString recording
            = QStringLiteral(R"({"recording": {"id": "%1", "lines": [%4], "durationSeconds": 900,)"
                             R"( "endedAt": "2025-01-06T10:30:00.000Z", "keptAudio": %2, "analysisAudio": %3}})")
                  .arg(uuidText(id));
        const QString line
            = QString::fromStdString(TranscriptLine::make(Speaker::Them, kZenith, kNow, 0, 4'000).toJson().dump());
        if (kind == u"meeting json") {
            writeFile(journal, recording.arg(quoted(otherJson), QStringLiteral("null"), line).toUtf8());
        } else if (kind == u"meeting wav") {
            writeFile(journal, recording.arg(QStringLiteral("null"), quoted(otherAnalysis), line).toUtf8());
        } else if (kind == u"meeting record") {
            const OrvoMeeting mine
                = OrvoMeeting::make(QUuid::createUuid(), kNow.addSecs(-900), kNow, 900, QStringLiteral("Zoom"),
                                    {TranscriptLine::make(Speaker::Them, kZenith, kNow, 0, 4'000)});
            writeFile(p.recoveryFolder() + u'/' + uuidText(mine.id) + QStringLiteral(".json"),
                      QStringLiteral(R"({"meeting": %1, "keptAudio": %2, "analysisAudio": null})")
                          .arg(QString::fromStdString(mine.toJson().dump()), quoted(otherAudio))
                          .toUtf8());
        } else {
            writeFile(outside, recording.arg(QStringLiteral("null"), QStringLiteral("null"), line).toUtf8());
            QDir().mkpath(p.recoveryFolder());
            QVERIFY(QFile::link(outside, journal));
        }
        const QByteArray outsideBytes = fileText(outside).toUtf8();
        QList<PostRecordingOutcome> outcomes;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { outcomes << o; });

        QCOMPARE(p.make().recoverUnsaved(), 0);
        QTest::qWait(50);
        QCOMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().kind, Kind::SetAside);
        QVERIFY(outcomes.first().keptAt.contains(QStringLiteral(".unreadable-")));
        QVERIFY(recorderui::recoveryNotice(outcomes.first()).sentence.contains(outcomes.first().keptAt));
        QVERIFY(QDir(p.recoveryFolder()).entryList({QStringLiteral("*.json")}, QDir::Files | QDir::System).isEmpty());
        QCOMPARE(
            QDir(p.recoveryFolder()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files | QDir::System).size(),
            1);
        // The other meeting is as it was, and nothing else was stored.
        QCOMPARE(p.history.meetings().size(), 1);
        QVERIFY(p.history.meeting(other.id));
        QVERIFY(QFile::exists(otherJson));
        QCOMPARE(fileText(otherAudio), QStringLiteral("the other meeting's audio"));
        QCOMPARE(fileText(otherAnalysis), QStringLiteral("the other meeting's analysis audio"));
        QCOMPARE(QDir(p.history.directory()).entryList(QDir::Files).size(), 3);
        QCOMPARE(fileText(outside).toUtf8(), outsideBytes);
        QVERIFY(p.diarized.isEmpty());
        if (kind == u"link") {
            // Later writes of the same recording land in the folder, never out.
            auto same = std::make_shared<OrvoRecording>();
            same->restore(id, {}, {});
            p.make().hold(same);
            QVERIFY(QFileInfo(journal).isFile() && !QFileInfo(journal).isSymLink());
            QCOMPARE(fileText(outside).toUtf8(), outsideBytes);
            p.make().forget(same);
        }
    }

    // A recording's record is read tolerantly and never turns into a
    // deletion: times without milliseconds are read; a line that cannot be
    // read has the recording transcribed again from its audio, whole; a
    // record that cannot be read at all, or whose id is not its name's, is
    // set aside and its recording, found by the id of its name, transcribed
    // from its audio. Only a transcript of the
    // whole audio is judged.
    void recordsAreReadTolerantly_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("transcribed"); // parts asked for
        QTest::addColumn<bool>("setAside");
        const QString lines = QStringLiteral(
            R"([{"id": "%1", "speaker": "Them", "text": "%2", "at": "2025-01-06T10:00:00Z", "startMs": 0, "endMs": 4000},)"
            R"( {"id": "%3", "speaker": "You", "text": "%4", "at": "2025-01-06T11:00:05+01:00", "startMs": 5000, "endMs": 9000}])");
        const QString record = QStringLiteral(
            R"({"recording": {"id": "%ID", "capturing": false, "startedAt": "2025-01-06T10:00:00Z",)"
            R"( "endedAt": "2025-01-06T10:00:20Z", "durationSeconds": 20, "lines": %LINES, "untranscribed": [],)"
            R"( "pending": [], "keptAudio": "%KEPT", "analysisAudio": "%WAV"}})");
        const QString good
            = lines.arg(uuidText(QUuid::createUuid()), kPricing, uuidText(QUuid::createUuid()), kCommitment);
        QTest::newRow("times in whole seconds") << QString(record).replace(QStringLiteral("%LINES"), good)
                                                << QStringList {kPricing, kCommitment} << 0 << false;
        const QString unreadable
            = QStringLiteral(R"([{"id": "%1", "speaker": "Nobody", "text": "lost", "at": "2025-01-06T10:00:00.000Z"}])")
                  .arg(uuidText(QUuid::createUuid()));
        QTest::newRow("a line that cannot be read")
            << QString(record).replace(QStringLiteral("%LINES"), unreadable) << QStringList {kPricing} << 1 << false;
        QTest::newRow("a list that is not one")
            << QString(record).replace(QStringLiteral("%LINES"), QStringLiteral("\"lines\"")) << QStringList {kPricing}
            << 1 << false;
        // A window whose place no recording has, or a count of windows that
        // does not match those listed: what is missing is not known, and
        // the whole audio is heard again (as long as the audio is, whatever
        // the count says).
        QTest::newRow("a window at an impossible place")
            << QString(record)
                   .replace(QStringLiteral("%LINES"), good)
                   .replace(QStringLiteral(R"("untranscribed": [])"),
                            QStringLiteral(R"("untranscribed": [{"speaker": "Them", "startMs": -5, "endMs": 1e15}])"))
            << QStringList {kPricing} << 1 << false;
        QTest::newRow("more windows counted than listed")
            << QString(record)
                   .replace(QStringLiteral("%LINES"), good)
                   .replace(QStringLiteral(R"("pending": [])"), QStringLiteral(R"("pending": [], "pendingWindows": 2)"))
            << QStringList {kPricing} << 1 << false;
        QTest::newRow("a count of 10^15 windows")
            << QString(record)
                   .replace(QStringLiteral("%LINES"), good)
                   .replace(QStringLiteral(R"("pending": [])"),
                            QStringLiteral(R"("pending": [], "pendingWindows": 1000000000000000)"))
            << QStringList {kPricing} << 1 << false;
        QTest::newRow("cut off mid-write")
            << QString(record).replace(QStringLiteral("%LINES"), good).left(180) << QStringList {kPricing} << 1 << true;
        // Its audio is named by the id its file name carries.
        QTest::newRow("an id that is not its file name's")
            << QString(record)
                   .replace(QStringLiteral("%LINES"), good)
                   .replace(QStringLiteral("%ID"), uuidText(QUuid::createUuid()))
            << QStringList {kPricing} << 1 << true;
    }
    void recordsAreReadTolerantly()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, stored);
        QFETCH(int, transcribed);
        QFETCH(bool, setAside);
        Pipeline p;
        p.keepAudio = true;
        const QString id = uuidText(QUuid::createUuid());
        const QString kept = p.tmp() + QStringLiteral("/orvo-capture-") + id + QStringLiteral(".m4a");
        const QString analysis = p.tmp() + QStringLiteral("/orvo-analysis-") + id + QStringLiteral(".wav");
        {
            const std::vector<float> quiet(16'000 * 20, 0.05f);
            for (const auto &[path, format] : {std::pair(kept, speech::AudioFileWriter::Format::Aac),
                                               std::pair(analysis, speech::AudioFileWriter::Format::Wav16)}) {
                auto writer = speech::AudioFileWriter::create(path, format, 16'000);
                QVERIFY(writer);
                QVERIFY(writer->write(quiet.data(), quiet.size()));
            }
        }
        const QByteArray keptBytes = fileBytes(kept);
        record.replace(QStringLiteral("%ID"), id)
            .replace(QStringLiteral("%KEPT"), kept)
            .replace(QStringLiteral("%WAV"), analysis);
        writeFile(p.recoveryFolder() + u'/' + id + QStringLiteral(".recording.json"), record.toUtf8());
        QList<size_t> asked;
        p.transcribeLater = [&](std::vector<float> samples, QObject *, std::function<void(const LaterText &)> done) {
            asked << samples.size();
            done(kPricing);
        };
        QList<PostRecordingOutcome> outcomes;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { outcomes << o; });
        QCOMPARE(p.make().recoverUnsaved(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!outcomes.isEmpty() && outcomes.last().kind == Kind::Stored, kWait);
        QCOMPARE(outcomes.size(), setAside ? 2 : 1);
        if (setAside) {
            QCOMPARE(outcomes.first().kind, Kind::SetAside);
            QVERIFY(outcomes.first().heardAgain);
            QVERIFY(recorderui::recoveryNotice(outcomes.first())
                        .sentence.endsWith(QStringLiteral("the recording is transcribed again from its audio.")));
        }
        // The whole audio, heard again in one part.
        QCOMPARE(asked.size(), transcribed);
        if (transcribed > 0)
            QCOMPARE(asked.first(), size_t(16'000 * 20));
        const OrvoMeeting meeting = *p.history.meeting(*outcomes.last().meetingId);
        QCOMPARE(texts(meeting.lines), stored);
        QCOMPARE(meeting.durationSeconds, 20);
        QCOMPARE(outcomes.last().audioSeconds, std::optional<qint64>(20));
        QVERIFY(recorderui::recoveryNotice(outcomes.last())
                    .sentence.endsWith(QStringLiteral("It holds 20 s of audio, kept with it.")));
        QCOMPARE(fileBytes(*p.history.audioPath(meeting)), keptBytes);
        QVERIFY(!diagnostics().contains(QStringLiteral("DISCARDED")));
        QCOMPARE(QDir(p.recoveryFolder()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).size(),
                 setAside ? 1 : 0);
    }

    // Windows left to transcribe that overlap are one stretch, read from the
    // audio part by part as each is transcribed; what lies past the audio's
    // end holds nothing (the recording lasted longer than its audio: it is
    // lost). Two hundred windows over the same 20 s are one part.
    void overlappingWindowsAreReadOnce()
    {
        using Window = OrvoRecording::UntranscribedWindow;
        Pipeline p;
        const auto recording = p.recording(salesCall(), 80);
        {
            auto wav = speech::AudioFileWriter::create(*recording->analysisAudioPath(),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> quiet(16'000 * 70, 0.05f);
            QVERIFY(wav->write(quiet.data(), quiet.size()));
        }
        for (int i = 0; i < 200; ++i) {
            recording->windowStarted();
            recording->windowGivenUp(Window {Speaker::Them, qint64(i * 50), qint64(i * 50 + 10'000)});
        }
        // 40 s to 75 s: a part of 30 s, then nothing (the audio ends at 70 s).
        recording->windowStarted();
        recording->windowGivenUp(Window {Speaker::Me, qint64(40'000), qint64(75'000)});
        recording->windowStarted();
        recording->windowGivenUp(Window {Speaker::Me, qint64(90'000), qint64(95'000)});
        QList<std::pair<size_t, qsizetype>> asked;
        p.transcribeLater = [&](std::vector<float> samples, QObject *, std::function<void(const LaterText &)> done) {
            asked << std::pair(samples.size(), recording->untranscribedWindows().size());
            done(QStringLiteral("Part %1.").arg(asked.size()));
        };
        const auto outcome = p.run(recording);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::Stored);
        QCOMPARE(asked, (QList<std::pair<size_t, qsizetype>> {{size_t(19'950 * 16), 202}, {size_t(30'000 * 16), 2}}));
        QVERIFY(recording->untranscribedWindows().isEmpty());
        const OrvoMeeting meeting = *p.history.meeting(*outcome->meetingId);
        QCOMPARE(meeting.lines.size(), 5);
        QCOMPARE(meeting.lines.at(1).startMs, std::optional<qint64>(0));
        QCOMPARE(meeting.lines.at(1).endMs, std::optional<qint64>(19'950));
    }

    // The disk was full as the application closed during a call of 38 s:
    // its files keep its first 10 s, and nine windows reaching 38.7 s were
    // not transcribed. Those past the audio's end are lost, never counted
    // as transcribed (seven of them once vanished untold, and a thin
    // transcript was said to be "transcribed in full"); those within it are
    // transcribed from it. Whether the recording knows where its audio was
    // cut (its record says so) or only its files show it, the user is told
    // which part of the call has no transcript and why, without a model and
    // at the next start with one; never "in full".
    void aLostEndIsToldNotTranscribed_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("thin");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("finished");
        const QString lost = QStringLiteral(": the disk was full when Parleyhound closed, and the rest could not be "
                                            "kept. The call from 10 s on has no transcript.");
        const QString waits = QStringLiteral("A recording interrupted when Parleyhound last closed is kept and waits "
                                             "for the speech model; it is transcribed and saved as soon as the model "
                                             "is ready.");
        QTest::newRow("cut at the close")
            << true << false
            << waits + QStringLiteral(" It holds only the first 10 s of the recording's 38 s of audio, kept with it")
                + lost
            << Kind::Stored
            << QStringLiteral("A kept recording has been finished and saved with your meetings. It holds only the "
                              "first 10 s of the recording's 38 s of audio, kept with it")
                + lost;
        QTest::newRow("cut at the close, too little speech")
            << true << true
            << waits + QStringLiteral(" It holds only the first 10 s of the recording's 38 s of audio, kept with it")
                + lost
            << Kind::Refused
            << QStringLiteral("A kept recording was transcribed as far as its audio was kept and held too little "
                              "speech to keep. It held only the first 10 s of the recording's 38 s of audio")
                + lost;
        QTest::newRow("only its files show it")
            << false << false << waits + QStringLiteral(" It holds 10 s of audio, kept with it.") << Kind::Stored
            << QStringLiteral("A kept recording has been finished and saved with your meetings. It holds 10 s of "
                              "audio, kept with it. The call from 10 s on has no transcript. Its audio could not be "
                              "kept.");
    }
    void aLostEndIsToldNotTranscribed()
    {
        QFETCH(bool, cut);
        QFETCH(bool, thin);
        QFETCH(QString, waiting);
        QFETCH(Kind, kind);
        QFETCH(QString, finished);
        using Window = OrvoRecording::UntranscribedWindow;
        Pipeline p;
        const auto recording = thin ? p.recording({{Speaker::Me, QStringLiteral("Hello.")}}, 38, QStringLiteral("Zoom"))
                                    : p.recording(salesCall(), 38, QStringLiteral("Zoom"));
        {
            auto wav = speech::AudioFileWriter::create(*recording->analysisAudioPath(),
                                                       speech::AudioFileWriter::Format::Wav16, 16'000);
            QVERIFY(wav);
            const std::vector<float> quiet(16'000 * 10, 0.05f);
            QVERIFY(wav->write(quiet.data(), quiet.size()));
        }
        if (cut)
            recording->cutAudio({10'000, 38'000});
        for (int i = 0; i < 9; ++i) {
            recording->windowStarted();
            recording->windowGivenUp(Window {i % 2 ? Speaker::Me : Speaker::Them, i * 4'300LL, (i + 1) * 4'300LL});
        }
        bool haveModel = false;
        qint64 asked = 0;
        p.transcribeLater = [&](std::vector<float> samples, QObject *, std::function<void(const LaterText &)> done) {
            asked += qint64(samples.size());
            done(haveModel ? LaterText(thin ? QStringLiteral("Yes.") : QStringLiteral("We can start in March."))
                           : LaterText(speech::TranscriptionError::NoModel));
        };
        const auto first = p.run(recording);
        QVERIFY(first);
        QCOMPARE(first->kind, Kind::WaitingForModel);
        QCOMPARE(recorderui::recoveryNotice(*first).sentence, waiting);

        // The next start, with a model, from the recording's record.
        p.processor.reset();
        haveModel = true;
        asked = 0;
        std::optional<PostRecordingOutcome> outcome;
        connect(&p.make(), &OrvoPostRecording::interruptedRecordingFinished, this,
                [&](const PostRecordingOutcome &o) { outcome = o; });
        QCOMPARE(p.make().recoverUnsaved(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), kWait);
        QCOMPARE(outcome->kind, kind);
        QCOMPARE(recorderui::recoveryNotice(*outcome).sentence, finished);
        // Only the audio there is was transcribed.
        QVERIFY2(asked > 0 && asked <= 10 * 16'000, qPrintable(QString::number(asked)));
    }

    // The notice of a recording an earlier process left says what became of it.
    void recoveryNoticeSaysWhatHappened_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("keptAt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentence");
        const QString interrupted = QStringLiteral("A recording interrupted when Parleyhound last closed ");
        QTest::newRow("stored") << Kind::Stored << QString() << QString() << QStringLiteral("Recording recovered")
                                << interrupted + QStringLiteral("has been finished and saved with your meetings.");
        QTest::newRow("stored, audio not moved in")
            << Kind::Stored << QString() << QStringLiteral("/kept") << QStringLiteral("Recording recovered")
            << interrupted
                + QStringLiteral("has been finished and saved with your meetings, without its audio for now: the "
                                 "audio could not be moved in. It stays in /kept and is tried again.");
        QTest::newRow("waiting") << Kind::WaitingForModel << QString() << QStringLiteral("/kept")
                                 << QStringLiteral("Recording kept")
                                 << interrupted
                + QStringLiteral("is kept and waits for the speech model; it is transcribed and saved as soon as the "
                                 "model is ready.");
        QTest::newRow("parts not transcribed")
            << Kind::NotAllTranscribed
            << QStringLiteral("Parts of it could not be transcribed yet: this computer was too busy. They are tried "
                              "again in 1 min.")
            << QStringLiteral("/kept") << QStringLiteral("Recording kept")
            << interrupted
                + QStringLiteral("is kept. Parts of it could not be transcribed yet: this computer was too busy. They "
                                 "are tried again in 1 min.");
        QTest::newRow("disk full") << Kind::SaveFailed << QStringLiteral("Couldn't save the meeting: the disk is full")
                                   << QStringLiteral("/kept") << QStringLiteral("Recording not saved yet")
                                   << interrupted
                + QStringLiteral("could not be saved: the disk is full. It is kept with its audio in /kept and tried "
                                 "again.");
        QTest::newRow("not written") << Kind::SaveFailed << QStringLiteral("Couldn't save the meeting")
                                     << QStringLiteral("/kept") << QStringLiteral("Recording not saved yet")
                                     << interrupted
                + QStringLiteral("could not be saved. It is kept with its audio in /kept and tried again.");
        QTest::newRow("too little speech")
            << Kind::Refused << QString() << QStringLiteral("/kept") << QStringLiteral("Recording discarded")
            << interrupted + QStringLiteral("was transcribed in full and held too little speech to keep.");
        QTest::newRow("filler") << Kind::FillerOnly << QString() << QStringLiteral("/kept")
                                << QStringLiteral("Recording discarded")
                                << interrupted
                + QStringLiteral("was transcribed in full and held no speech, only noise.");
    }
    void recoveryNoticeSaysWhatHappened()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, keptAt);
        QFETCH(QString, title);
        QFETCH(QString, sentence);
        PostRecordingOutcome outcome;
        outcome.kind = kind;
        outcome.message = message;
        outcome.keptAt = keptAt;
        const recorderui::RecoveryNotice notice = recorderui::recoveryNotice(outcome);
        QCOMPARE(notice.title, title);
        QCOMPARE(notice.sentence, sentence);
    }

    // End to end on the recording coordinator, its recognizer slow: a stored
    // meeting's times are the recording's own. Each line is dated when it
    // was said (the recording's start and the line's place in the audio),
    // the meeting runs from its start to its stop, however long after the
    // stop its last windows came back.
    void timesAreWhenItWasSaid()
    {
        Pipeline p;
        const QString opening
            = QStringLiteral("alpha pricing words at the very start of the call, over twelve words in all of them");
        const QString closing
            = QStringLiteral("closing words near the end of the call, and again well over twelve words in all");
        LiveRecorder live(p, {opening, closing});
        live.stt->hold = true;
        const QDateTime started = p.clock.now();
        QVERIFY(live.startAndWait());
        live.speak(Speaker::Them, 0, 5);
        p.clock.advance(20s);
        live.speak(Speaker::Them, 20, 5);
        p.clock.advance(5s);
        live.coordinator->stop();
        const std::shared_ptr<OrvoRecording> recording = live.coordinator->lastRecording();
        // The windows come back 20 s after the stop (still short of being
        // given up as too slow).
        p.clock.advance(20s);
        live.stt->release();
        const auto outcome = p.run(recording);
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, Kind::Stored);
        const OrvoMeeting meeting = *p.history.meeting(*outcome->meetingId);
        QCOMPARE(texts(meeting.lines), (QStringList {opening, closing}));
        QCOMPARE(meeting.lines.at(0).startMs, std::optional<qint64>(0));
        QCOMPARE(meeting.lines.at(1).startMs, std::optional<qint64>(20'000));
        QCOMPARE(meeting.lines.at(0).at, normalizeMeetingDate(started));
        QCOMPARE(meeting.lines.at(1).at, normalizeMeetingDate(started.addSecs(20)));
        QCOMPARE(meeting.startedAt, normalizeMeetingDate(started));
        QCOMPARE(meeting.endedAt, normalizeMeetingDate(started.addSecs(25)));
        QCOMPARE(meeting.durationSeconds, 25);
    }

    // End to end on the recording coordinator: the recording is stored once
    // its last windows have landed; a second recording, started while the
    // first one's summary is being written, changes nothing of the first,
    // and both are stored with their own lines and audio.
    void overlappingRecordingsKeepTheirOwn()
    {
        Pipeline p;
        const QString alpha
            = QStringLiteral("alpha pricing words for the first call, well over twelve words and more here");
        const QString bravo
            = QStringLiteral("bravo rollout words for the second call, well over twelve words and more too");
        LiveRecorder live(p, {alpha, bravo});
        OrvoTranscriptionCoordinator &coordinator = *live.coordinator;
        const std::shared_ptr<test::ScriptedRecognizer> &stt = live.stt;
        const CaptureTime t0 = live.t0;
        const auto tone = &LiveRecorder::tone;
        const auto startAndWait = [&] {
            return live.startAndWait();
        };
        QList<PostRecordingOutcome> outcomes;

        // Each recording is kept on disk from its first sample on, with the
        // windows the recognizer holds and their places in the audio.
        connect(&coordinator, &OrvoTranscriptionCoordinator::recordingBegan, &p.make(),
                [&](const std::shared_ptr<OrvoRecording> &recording) { p.make().hold(recording); });

        // The first recording stops with its windows still being transcribed.
        stt->hold = true;
        p.holdSummaries = true;
        QVERIFY(startAndWait());
        coordinator.ingest(Speaker::Them, tone(80'000), t0);
        const QString held = p.make().heldRecordingPath(coordinator.currentRecording()->id());
        QTRY_VERIFY_WITH_TIMEOUT(fileText(held).contains(QStringLiteral("\"endMs\": 5000")), kWait);
        QVERIFY(fileText(held).contains(QStringLiteral("\"capturing\": true")));
        QVERIFY(fileText(held).contains(*coordinator.currentRecording()->analysisAudioPath()));
        p.clock.advance(30s);
        coordinator.stop();
        const std::shared_ptr<OrvoRecording> first = coordinator.lastRecording();
        const QString firstKept = *first->keptAudioPath();
        p.make().process(first, coordinator.lastDurationSeconds(),
                         [&](const PostRecordingOutcome &outcome) { outcomes << outcome; });
        QTest::qWait(100);
        QVERIFY(p.history.meetings().isEmpty()); // its windows have not landed
        QVERIFY(p.heldSummaries.isEmpty());
        stt->release();
        QTRY_COMPARE_WITH_TIMEOUT(p.heldSummaries.size(), 1, kWait);

        // The second one starts while the first one's summary is written.
        stt->hold = false;
        QVERIFY(startAndWait());
        coordinator.ingest(Speaker::Them, tone(80'000), t0);
        QTRY_COMPARE_WITH_TIMEOUT(coordinator.lines().size(), 1, kWait);
        p.heldSummaries.takeFirst()();
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, kWait);
        p.clock.advance(40s);
        coordinator.stop();
        const std::shared_ptr<OrvoRecording> second = coordinator.lastRecording();
        QVERIFY(second != first);
        const QString secondKept = *second->keptAudioPath();
        p.make().process(second, coordinator.lastDurationSeconds(),
                         [&](const PostRecordingOutcome &outcome) { outcomes << outcome; });
        QTRY_COMPARE_WITH_TIMEOUT(p.heldSummaries.size(), 1, kWait);
        p.heldSummaries.takeFirst()();
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, kWait);

        QCOMPARE(outcomes.at(0).kind, Kind::Stored);
        QCOMPARE(outcomes.at(1).kind, Kind::Stored);
        const OrvoMeeting one = *p.history.meeting(*outcomes.at(0).meetingId);
        const OrvoMeeting two = *p.history.meeting(*outcomes.at(1).meetingId);
        QCOMPARE(texts(one.lines), (QStringList {alpha}));
        QCOMPARE(one.durationSeconds, 30);
        QCOMPARE(one.competitorMentions, std::optional<qint64>(1));
        QCOMPARE(texts(two.lines), (QStringList {bravo}));
        QCOMPARE(two.durationSeconds, 40);
        QCOMPARE(two.competitorMentions, std::optional<qint64>(0));
        // Each meeting has its own recording's audio; nothing stays behind.
        QVERIFY(one.audioFileName && two.audioFileName && *one.audioFileName != *two.audioFileName);
        QVERIFY(p.history.audioPath(one) && p.history.audioPath(two));
        QVERIFY(!QFile::exists(firstKept) && !QFile::exists(secondKept));
        QVERIFY(QDir(p.tmp()).entryList({QStringLiteral("orvo-capture-*")}, QDir::Files).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(p.diarized.size(), 2, kWait);
        QVERIFY(!QFile::exists(held));
    }
};

QTEST_GUILESS_MAIN(TestPostRecording)
#include "tst_postrecording.moc"
