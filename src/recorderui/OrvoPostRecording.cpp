#include "recorderui/OrvoPostRecording.h"

#include "core/Clock.h"
#include "core/CompanyDomain.h"
#include "core/Diagnostics.h"
#include "core/TelemetryClient.h"
#include "intelligence/ExtractiveSummarizer.h"
#include "intelligence/MeetingSummarizer.h"
#include "intelligence/MeetingSyncUploader.h"
#include "intelligence/OrvoSignal.h"
#include "meetings/OrvoCalendarService.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "recorder/MeetingDate.h"
#include "recorder/MeetingPlatform.h"
#include "recorder/OrvoCompany.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoDiarizationStep.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoRecording.h"
#include "recorder/OrvoStores.h"
#include "recorder/OrvoThread.h"
#include "recorder/StoreFiles.h"
#include "recorder/TextRules.h"
#include "records/Wire.h"
#include "speech/AudioFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>

namespace ph::recorderui {

Q_LOGGING_CATEGORY(lcPostRecording, "com.Tarnwick.Mirel.recorderui.OrvoPostRecording", QtInfoMsg)

using recorder::OrvoMeeting;
using recorder::OrvoSummary;
using recorder::TranscriptLine;

namespace {

void noteSave(const QString &line)
{
    orvoDiagnosticsLog(QStringLiteral("save"), line);
}

std::optional<QString> optionalText(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

constexpr char kHeldSuffix[] = ".recording.json";

Json untranscribedJson(const recorder::OrvoRecording::UntranscribedWindow &window)
{
    return Json {{"speaker", recorder::TranscriptLine::speakerText(window.side).toStdString()},
                 {"startMs", window.startMs ? Json(*window.startMs) : Json(nullptr)},
                 {"endMs", window.endMs ? Json(*window.endMs) : Json(nullptr)}};
}

recorder::OrvoRecording::UntranscribedWindow untranscribedFrom(const Json &value)
{
    recorder::OrvoRecording::UntranscribedWindow window;
    window.side
        = recorder::TranscriptLine::speakerFromText(optionalText(value.value("speaker", Json())).value_or(QString()))
              .value_or(recorder::TranscriptLine::Speaker::Me);
    window.startMs = json::optionalMember<qint64>(value, "startMs");
    window.endMs = json::optionalMember<qint64>(value, "endMs");
    return window;
}

// The names known to be on the call: the company first, then each attendee's
// trimmed display name unless one equal to it ignoring case is already there.
QStringList knownNamesOf(const std::optional<recorder::OrvoCompany> &company,
                         const std::optional<QList<records::MeetingAttendee>> &attendees)
{
    QStringList names;
    if (company)
        names.append(company->name);
    for (const records::MeetingAttendee &attendee : attendees.value_or(QList<records::MeetingAttendee>())) {
        if (!attendee.name)
            continue;
        const QString name = attendee.name->trimmed();
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            continue;
        names.append(name);
    }
    return names;
}

} // namespace

struct OrvoPostRecording::NearEvent
{
    records::PredictedMeetingData meeting;
    QStringList attendeeEmails;
};

// What one run carries from the recording to the stored meeting.
struct OrvoPostRecording::Run
{
    std::shared_ptr<recorder::OrvoRecording> recording;
    qint64 durationSeconds = 0;
    Done done;
    QUuid meetingId;
    QDateTime now;
    QDateTime startedAt;
    QString sessionApp;
    QList<TranscriptLine> keptLines;
    qint64 competitorMentions = 0;
    std::optional<QString> keptAudio; // to move in once the meeting is written
    std::optional<recorder::OrvoCompany> company;
    std::optional<QList<records::MeetingAttendee>> attendees;
};

OrvoPostRecording::OrvoPostRecording(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_history(dependencies.history ? *dependencies.history : recorder::OrvoHistoryStore::shared())
    , m_threads(dependencies.threads ? *dependencies.threads : recorder::OrvoThreadStore::shared())
    , m_calendar(dependencies.calendar ? *dependencies.calendar : meetings::OrvoCalendarService::shared())
    , m_diarization(dependencies.diarization ? *dependencies.diarization : recorder::OrvoDiarizationStep::shared())
    , m_telemetry(dependencies.telemetry ? *dependencies.telemetry : TelemetryClient::shared())
    , m_uploader(dependencies.uploader)
    , m_defaults(dependencies.defaults ? *dependencies.defaults : platform::UserDefaults::standard())
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::shared())
    , m_keepAudio(std::move(dependencies.keepAudio))
    , m_summarize(std::move(dependencies.summarize))
    , m_publishSummary(std::move(dependencies.publishSummary))
    , m_transcribeLater(std::move(dependencies.transcribeLater))
    , m_recoveryDir(dependencies.recoveryDirectory.value_or(platform::Folders::logs()
                                                            + QStringLiteral("/Parleyhound/unsaved-meetings")))
    , m_workingAudioDir(dependencies.workingAudioDirectory.value_or(recorder::workingAudioDirectory()))
{
    if (!m_keepAudio) {
        platform::UserDefaults *defaults = &m_defaults;
        m_keepAudio = [defaults] {
            return recorder::keepAudioChosen(recorder::OrvoDeveloperSwitches::fromEnvironment(), *defaults);
        };
    }
    if (!m_summarize) {
        m_ownSummarizer = std::make_unique<intelligence::MeetingSummarizer>();
        m_summarize = [this](const OrvoMeeting &draft, const QStringList &knownNames,
                             std::function<void(const OrvoSummary &)> done) {
            m_ownSummarizer->summarize(draft, knownNames, this, std::move(done));
        };
    }
    m_calendarPool.setMaxThreadCount(1);
}

OrvoPostRecording::~OrvoPostRecording()
{
    m_calendarPool.waitForDone();
}

void OrvoPostRecording::process(std::shared_ptr<recorder::OrvoRecording> recording, qint64 durationSeconds, Done done)
{
    // Meetings an earlier run could not write get another chance first.
    recoverUnsaved();
    if (!done)
        done = [](const PostRecordingOutcome &) {
        };
    if (!recording)
        return done(PostRecordingOutcome {});
    hold(recording);
    auto run = std::make_shared<Run>();
    run->recording = recording;
    run->durationSeconds = recording->isFinished() ? recording->durationSeconds() : durationSeconds;
    // Whatever the outcome, the run is over: a meeting that could not be
    // written is kept as such by then.
    QPointer<OrvoPostRecording> owner(this);
    run->done = [owner, id = recording->id(), done = std::move(done)](const PostRecordingOutcome &outcome) {
        if (owner)
            owner->release(id);
        done(outcome);
    };
    QPointer<OrvoPostRecording> self(this);
    recording->drainPendingTranscriptions([self, run] {
        if (self)
            self->catchUp(run);
    });
}

void OrvoPostRecording::catchUp(const std::shared_ptr<Run> &run)
{
    if (m_closing)
        return;
    using Window = recorder::OrvoRecording::UntranscribedWindow;
    recorder::OrvoRecording &recording = *run->recording;
    QList<Window> windows;
    for (const Window &window : recording.untranscribedWindows()) {
        // Only a window whose place in the audio is known can be cut out of it.
        if (window.startMs && window.endMs && *window.endMs > *window.startMs)
            windows.append(window);
    }
    const std::optional<QString> audio = recording.analysisAudioPath();
    if (!m_transcribeLater || windows.isEmpty() || !audio)
        return transcriptReady(run);
    noteSave(QStringLiteral("catch-up: %1 windows given up during the recording").arg(windows.size()));
    QPointer<OrvoPostRecording> self(this);
    m_calendarPool.start([self, run, path = *audio, windows] {
        using Cut = std::pair<Window, std::vector<float>>;
        auto cuts = std::make_shared<std::deque<Cut>>();
        if (auto decoded = speech::readAudioFile(path, 16'000)) {
            const std::vector<float> &samples = decoded->samples;
            for (const Window &window : windows) {
                const auto first = size_t(std::min<qint64>(*window.startMs * 16, qint64(samples.size())));
                const auto last = size_t(std::min<qint64>(*window.endMs * 16, qint64(samples.size())));
                if (last > first)
                    cuts->emplace_back(
                        window,
                        std::vector<float>(samples.begin() + qsizetype(first), samples.begin() + qsizetype(last)));
            }
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, run, cuts] {
                if (self)
                    self->catchUpNext(run, cuts);
            },
            Qt::QueuedConnection);
    });
}

void OrvoPostRecording::catchUpNext(
    const std::shared_ptr<Run> &run,
    std::shared_ptr<std::deque<std::pair<recorder::OrvoRecording::UntranscribedWindow, std::vector<float>>>> windows)
{
    if (m_closing)
        return; // kept on disk with the windows still untranscribed
    if (windows->empty())
        return transcriptReady(run);
    auto [window, samples] = std::move(windows->front());
    windows->pop_front();
    m_transcribeLater(std::move(samples), this, [this, run, windows, window](const LaterText &text) {
        recorder::OrvoRecording &recording = *run->recording;
        if (!text) {
            noteSave(QStringLiteral("catch-up: a window stays untranscribed — ")
                     + speech::transcriptionErrorText(text.error()));
        } else {
            std::optional<TranscriptLine> line;
            if (!text->isEmpty()) {
                const QDateTime at
                    = recording.startedAt() ? recording.startedAt()->addMSecs(*window.startMs) : m_clock.now();
                line = TranscriptLine::make(window.side, *text, at, window.startMs, window.endMs);
            }
            recording.windowTranscribedLater(window, line);
            noteSave(QStringLiteral("catch-up: a window transcribed — %1 characters").arg(text->size()));
        }
        catchUpNext(run, windows);
    });
}

void OrvoPostRecording::transcriptReady(const std::shared_ptr<Run> &run)
{
    if (m_closing)
        return; // kept on disk; the next start finishes it
    recorder::OrvoRecording &recording = *run->recording;
    const QList<TranscriptLine> lines = recording.lines();
    QStringList texts;
    qint64 you = 0;
    for (const TranscriptLine &line : lines) {
        texts.append(line.text);
        if (line.speaker == TranscriptLine::Speaker::Me)
            ++you;
    }
    const qint64 duration = run->durationSeconds;
    if (const auto reason = recorder::insufficientTranscriptReason(duration, texts)) {
        noteSave(QStringLiteral("DISCARDED %1 — lines=%2 duration=%3s; no summary, no meeting, audio dropped")
                     .arg(*reason)
                     .arg(lines.size())
                     .arg(duration));
        recording.discardKeptAudio();
        recording.discardAnalysisAudio();
        PostRecordingOutcome outcome;
        outcome.kind = PostRecordingOutcome::Kind::Refused;
        return run->done(outcome);
    }
    noteSave(QStringLiteral("generate: lines=%1 you=%2 them=%3 duration=%4s willSave=%5")
                 .arg(lines.size())
                 .arg(you)
                 .arg(lines.size() - you)
                 .arg(duration)
                 .arg(lines.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));

    // A recording finished by a later process keeps its own times.
    run->now = recording.isRestored() && recording.endedAt() ? *recording.endedAt() : m_clock.now();
    run->sessionApp = recording.sessionApp();
    for (const TranscriptLine &line : lines) {
        if (!intelligence::isOnlySilenceArtifacts(line.text))
            run->keptLines.append(line);
    }
    if (run->keptLines.isEmpty()) {
        noteSave(QStringLiteral("skipped: transcript was silence artifacts only"));
        recording.discardKeptAudio();
        recording.discardAnalysisAudio();
        PostRecordingOutcome outcome;
        outcome.kind = PostRecordingOutcome::Kind::FillerOnly;
        return run->done(outcome);
    }
    run->competitorMentions = intelligence::totalCompetitorMentions(run->keptLines, recording.competitors());
    run->meetingId = QUuid::createUuid();
    if (m_keepAudio())
        run->keptAudio = recording.keptAudioPath();
    else
        recording.discardKeptAudio();
    run->startedAt = run->now.addSecs(-duration);

    // The calendar's files are read on the worker; the run goes on here.
    meetings::OrvoCalendarService *calendar = &m_calendar;
    const QDateTime startedAt = run->startedAt;
    m_calendarPool.start([this, calendar, startedAt, run = run]() mutable {
        std::optional<NearEvent> near;
        if (const auto event = calendar->nearestEvent(startedAt, std::chrono::seconds(kCalendarWindowSeconds))) {
            auto meeting = records::decode<records::PredictedMeetingData>(
                meetings::OrvoCalendarService::predictedMeeting(*event));
            if (meeting)
                near = NearEvent {meeting.value(), meetings::OrvoCalendarService::attendeeEmails(*event)};
        }
        QMetaObject::invokeMethod(
            this, [this, run = std::move(run), near] { eventFound(run, near); }, Qt::QueuedConnection);
    });
}

void OrvoPostRecording::eventFound(const std::shared_ptr<Run> &run, const std::optional<NearEvent> &found)
{
    if (m_closing)
        return;
    std::optional<NearEvent> event = found;
    if (event) {
        // The calendar writes whole seconds; meeting dates have fractions.
        const auto start = recorder::parseCalendarDate(event->meeting.startTime);
        const auto end = recorder::parseCalendarDate(event->meeting.endTime);
        if (!start || !end || !(run->startedAt < *end && *start < run->now)) {
            event.reset();
        } else if (const auto named = recorder::meetingTypeFromEventText(
                       event->meeting.joinUrl, event->meeting.location, event->meeting.description)) {
            // A link to another service: the recording is not this event.
            if (recorder::meetingTypeForApp(run->sessionApp) != named)
                event.reset();
        }
    }
    if (event) {
        const QSet<QString> own = ownEmailDomains(recorder::selfAttendeeDomain(event->meeting), m_defaults);
        run->company = recorder::OrvoCompany::fromAttendeeEmails(event->attendeeEmails, own);
        run->attendees = event->meeting.attendees;
    }
    const QStringList knownNames = knownNamesOf(run->company, run->attendees);

    const OrvoMeeting draft
        = OrvoMeeting::make(run->meetingId, run->startedAt, run->now, run->durationSeconds, QString(), run->keptLines);
    QPointer<OrvoPostRecording> self(this);
    m_summarize(draft, knownNames, [self, run](const OrvoSummary &summary) {
        if (self)
            self->store(run, summary);
    });
}

void OrvoPostRecording::store(const std::shared_ptr<Run> &run, const OrvoSummary &summary)
{
    if (m_closing)
        return;
    const QString source = run->sessionApp.trimmed().isEmpty() ? QStringLiteral("Meeting") : run->sessionApp;
    OrvoMeeting meeting
        = OrvoMeeting::make(run->meetingId, run->startedAt, run->now, run->durationSeconds, source, run->keptLines,
                            summary, run->competitorMentions, std::nullopt, run->company, run->attendees);
    const std::optional<QString> analysisAudio = run->recording->analysisAudioPath();
    PostRecordingOutcome outcome;
    if (saveMeeting(meeting, run->keptAudio, analysisAudio) == Saved::No) {
        outcome.kind = PostRecordingOutcome::Kind::SaveFailed;
        outcome.message = QString::fromLatin1(kSaveFailedMessage);
        return run->done(outcome);
    }
    if (m_publishSummary)
        m_publishSummary(summary);
    followUp(meeting, analysisAudio);
    outcome.kind = PostRecordingOutcome::Kind::Stored;
    outcome.meetingId = meeting.id;
    outcome.summary = summary;
    outcome.card = intelligence::SummaryCardContent::fromOrvoSummary(summary);
    run->done(outcome);
}

OrvoPostRecording::Saved OrvoPostRecording::saveMeeting(OrvoMeeting &meeting, std::optional<QString> &keptAudio,
                                                        const std::optional<QString> &analysisAudio)
{
    if (!m_history.save(meeting)) {
        qCWarning(lcPostRecording, "A recorded meeting could not be written");
        const bool kept = keepForRecovery(meeting, keptAudio, analysisAudio);
        noteSave(QStringLiteral("save FAILED: meeting %1 %2")
                     .arg(recorder::uuidText(meeting.id),
                          kept ? QStringLiteral("kept for another try") : QStringLiteral("could not be kept")));
        return Saved::No;
    }
    Saved saved = Saved::Yes;
    if (keptAudio) {
        // Moved in only now, so a meeting that was never written leaves its
        // audio where the recovery file says it is.
        const QString inPlace = m_history.audioFilePath(meeting.id);
        std::optional<QString> name;
        if (QFileInfo(*keptAudio) == QFileInfo(inPlace))
            name = QFileInfo(inPlace).fileName();
        else
            name = m_history.attachAudio(*keptAudio, meeting.id);
        if (name) {
            meeting.audioFileName = name;
            if (!m_history.save(meeting)) {
                // The meeting stays listed without its audio; the audio now
                // lies beside it and the next try names it.
                keepForRecovery(meeting, m_history.audioFilePath(meeting.id), std::nullopt);
                meeting.audioFileName.reset();
                saved = Saved::WithoutAudio;
            }
        } else {
            qCWarning(lcPostRecording, "The kept audio could not be moved in; the meeting is stored without it");
            QFile::remove(*keptAudio);
        }
        keptAudio.reset();
    }
    noteSave(QStringLiteral("saved: meeting %1 lines=%2 audio=%3")
                 .arg(recorder::uuidText(meeting.id))
                 .arg(meeting.lines.size())
                 .arg(meeting.audioFileName ? QStringLiteral("kept") : QStringLiteral("none")));
    return saved;
}

void OrvoPostRecording::followUp(const OrvoMeeting &meeting, const std::optional<QString> &analysisAudio)
{
    if (analysisAudio)
        m_diarization.processMeeting(*analysisAudio, meeting.id);
    if (meeting.company)
        m_threads.merge(recorder::OrvoThread::extract(meeting.lines, meeting.company->key, meeting.id, m_clock.now()));
    m_telemetry.track(QStringLiteral("meeting_saved"));
    // One upload run on a later turn; it uploads only when sync is on.
    QPointer<intelligence::MeetingSyncUploader> uploader(m_uploader ? m_uploader
                                                                    : &intelligence::MeetingSyncUploader::shared());
    QTimer::singleShot(0, this, [uploader] {
        if (uploader)
            uploader->syncNow();
    });
}

// Held recordings -------------------------------------------------------------

QString OrvoPostRecording::heldRecordingPath(const QUuid &recordingId) const
{
    return QDir(m_recoveryDir).filePath(recorder::uuidText(recordingId) + QLatin1String(kHeldSuffix));
}

void OrvoPostRecording::hold(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    if (!recording || m_held.count(recording->id()))
        return;
    m_held.emplace(recording->id(), recording);
    recorder::OrvoRecording *raw = recording.get();
    const auto rewrite = [this, raw] {
        writeHeld(*raw);
    };
    connect(raw, &recorder::OrvoRecording::linesChanged, this, rewrite);
    connect(raw, &recorder::OrvoRecording::windowGivenUpChanged, this, rewrite);
    connect(raw, &recorder::OrvoRecording::finished, this, rewrite);
    connect(raw, &recorder::OrvoRecording::drained, this, rewrite);
    writeHeld(*raw);
}

void OrvoPostRecording::writeHeld(const recorder::OrvoRecording &recording)
{
    Json lines = Json::array();
    for (const TranscriptLine &line : recording.lines())
        lines.push_back(line.toJson());
    Json untranscribed = Json::array();
    for (const auto &window : recording.untranscribedWindows())
        untranscribed.push_back(untranscribedJson(window));
    Json competitors = Json::array();
    for (const QString &name : recording.competitors())
        competitors.push_back(name.toStdString());
    const auto time = [](const std::optional<QDateTime> &at) {
        return at ? Json(json::formatIsoDate(*at).toStdString()) : Json(nullptr);
    };
    const Json record {{"recording",
                        {{"id", recorder::uuidText(recording.id()).toStdString()},
                         {"sessionApp", recording.sessionApp().toStdString()},
                         {"startedAt", time(recording.startedAt())},
                         {"endedAt", time(recording.endedAt())},
                         {"durationSeconds", recording.durationSeconds()},
                         {"competitors", competitors},
                         {"lines", lines},
                         {"untranscribed", untranscribed},
                         {"pendingWindows", recording.pendingTranscriptions()},
                         {"keptAudio", textOrNull(recording.keptAudioPath())},
                         {"analysisAudio", textOrNull(recording.analysisAudioPath())}}}};
    if (!platform::Folders::writePrivateFile(heldRecordingPath(recording.id()), json::dumpPretty(record)))
        qCWarning(lcPostRecording, "A stopped recording could not be kept on disk");
}

void OrvoPostRecording::release(const QUuid &recordingId)
{
    const auto it = m_held.find(recordingId);
    if (it == m_held.end())
        return;
    disconnect(it->second.get(), nullptr, this, nullptr);
    m_held.erase(it);
    QFile::remove(heldRecordingPath(recordingId));
}

void OrvoPostRecording::close()
{
    if (m_closing)
        return;
    m_closing = true;
    for (const auto &[id, recording] : m_held)
        writeHeld(*recording);
    qCInfo(lcPostRecording, "Closing with %d recordings kept for the next start", int(m_held.size()));
}

bool OrvoPostRecording::restartKept(const Json &value)
{
    const Json &kept = value.at("recording");
    const auto id = QUuid::fromString(optionalText(kept.value("id", Json())).value_or(QString()));
    if (id.isNull() || m_held.count(id))
        return false;
    QList<TranscriptLine> lines;
    for (const Json &line : kept.value("lines", Json::array())) {
        try {
            lines.append(TranscriptLine::fromJson(line));
        } catch (const std::exception &) { }
    }
    QList<recorder::OrvoRecording::UntranscribedWindow> untranscribed;
    for (const Json &window : kept.value("untranscribed", Json::array()))
        untranscribed.append(untranscribedFrom(window));
    // Windows that had not landed when the process ended were never
    // transcribed: their audio is what remains of them.
    const qint64 pending = json::optionalMember<qint64>(kept, "pendingWindows").value_or(0);
    for (qint64 i = 0; i < pending; ++i)
        untranscribed.append(recorder::OrvoRecording::UntranscribedWindow {});
    auto recording
        = std::make_shared<recorder::OrvoRecording>(optionalText(kept.value("sessionApp", Json())).value_or(QString()));
    recording->restore(id, lines, untranscribed);
    QStringList competitors;
    for (const Json &name : kept.value("competitors", Json::array())) {
        if (name.is_string())
            competitors.append(QString::fromStdString(name.get<std::string>()));
    }
    recording->setCompetitors(competitors);
    const auto time = [&](const char *key) {
        return json::parseIsoDate(optionalText(kept.value(key, Json())).value_or(QString()));
    };
    if (const auto started = time("startedAt"))
        recording->setStartedAt(*started);
    auto existing = [](std::optional<QString> path) {
        return path && QFileInfo::exists(*path) ? path : std::nullopt;
    };
    const qint64 duration = json::optionalMember<qint64>(kept, "durationSeconds").value_or(0);
    recording->finish(time("endedAt").value_or(m_clock.now()), duration,
                      existing(optionalText(kept.value("keptAudio", Json()))),
                      existing(optionalText(kept.value("analysisAudio", Json()))));
    noteSave(QStringLiteral("resumed: recording %1 kept by a process that ended mid-run — lines=%2 untranscribed=%3")
                 .arg(recorder::uuidText(id))
                 .arg(lines.size())
                 .arg(untranscribed.size()));
    QPointer<OrvoPostRecording> self(this);
    // Finished later on this turn's stack: recoverUnsaved may run inside a
    // run's own start.
    QTimer::singleShot(0, this, [self, recording, duration] {
        if (!self || self->m_closing)
            return;
        self->process(recording, duration, [self](const PostRecordingOutcome &outcome) {
            if (self)
                emit self->interruptedRecordingFinished(outcome);
        });
    });
    // Held at once, so a second recovery pass leaves it alone.
    hold(recording);
    return true;
}

QStringList OrvoPostRecording::namedAudioFiles() const
{
    QStringList named;
    const QDir dir(m_recoveryDir);
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const std::optional<Json> record = json::parse(in.readAll());
        if (!record || !record->is_object())
            continue;
        const Json &holder = record->contains("recording") ? record->at("recording") : *record;
        for (const char *key : {"keptAudio", "analysisAudio"}) {
            if (const auto path = optionalText(holder.value(key, Json())))
                named.append(QFileInfo(*path).absoluteFilePath());
        }
    }
    for (const auto &[id, recording] : m_held) {
        for (const auto &path : {recording->keptAudioPath(), recording->analysisAudioPath()}) {
            if (path)
                named.append(QFileInfo(*path).absoluteFilePath());
        }
    }
    return named;
}

int OrvoPostRecording::sweepWorkingAudio(const QDateTime &before)
{
    const QDir dir(m_workingAudioDir);
    if (!dir.exists())
        return 0;
    const QStringList named = namedAudioFiles();
    int removed = 0;
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
        if (named.contains(file.absoluteFilePath()) || file.lastModified() >= before)
            continue;
        if (QFile::remove(file.filePath()))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcPostRecording, "Removed %d audio files left by a recording that never stopped", removed);
    return removed;
}

// Recovery ------------------------------------------------------------------

bool OrvoPostRecording::keepForRecovery(const OrvoMeeting &meeting, const std::optional<QString> &keptAudio,
                                        const std::optional<QString> &analysisAudio)
{
    Json record;
    try {
        record = Json {{"meeting", meeting.toJson()},
                       {"keptAudio", textOrNull(keptAudio)},
                       {"analysisAudio", textOrNull(analysisAudio)}};
    } catch (const Json::exception &) {
        return false;
    }
    const QString path = QDir(m_recoveryDir).filePath(recorder::uuidText(meeting.id) + QStringLiteral(".json"));
    if (!platform::Folders::writePrivateFile(path, QByteArray::fromStdString(record.dump(2)))) {
        qCWarning(lcPostRecording, "An unsaved meeting could not be kept for recovery either");
        return false;
    }
    return true;
}

void OrvoPostRecording::forgetRecovery(const QUuid &id)
{
    QFile::remove(QDir(m_recoveryDir).filePath(recorder::uuidText(id) + QStringLiteral(".json")));
}

int OrvoPostRecording::recoverUnsaved()
{
    const QDir dir(m_recoveryDir);
    if (!dir.exists())
        return 0;
    int stored = 0;
    for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        OrvoMeeting meeting;
        std::optional<QString> keptAudio;
        std::optional<QString> analysisAudio;
        try {
            const std::optional<Json> parsed = json::parse(in.readAll());
            if (!parsed)
                throw std::runtime_error("not JSON");
            const Json &record = *parsed;
            if (record.contains("recording")) {
                if (restartKept(record))
                    ++stored;
                continue;
            }
            meeting = OrvoMeeting::fromJson(record.at("meeting"));
            keptAudio = optionalText(record.value("keptAudio", Json()));
            analysisAudio = optionalText(record.value("analysisAudio", Json()));
        } catch (const std::exception &) {
            qCWarning(lcPostRecording, "An unreadable file among the unsaved meetings was left alone");
            continue;
        }
        in.close();
        if (keptAudio && !QFileInfo::exists(*keptAudio))
            keptAudio.reset();
        if (analysisAudio && !QFileInfo::exists(*analysisAudio))
            analysisAudio.reset();
        // A meeting already listed had its follow-up when it was stored.
        const bool listed = m_history.meeting(meeting.id).has_value();
        // A try that fails again writes the file afresh.
        const Saved saved = saveMeeting(meeting, keptAudio, analysisAudio);
        if (saved == Saved::No)
            continue;
        if (saved == Saved::Yes)
            forgetRecovery(meeting.id);
        noteSave(QStringLiteral("recovered: meeting %1").arg(recorder::uuidText(meeting.id)));
        if (!listed)
            followUp(meeting, analysisAudio);
        ++stored;
    }
    return stored;
}

// The application's processing --------------------------------------------

std::unique_ptr<PostRecordingProcessor>
makePostRecording(std::function<void(const recorder::OrvoSummary &)> publishSummary,
                  OrvoPostRecording::TranscribeLater transcribeLater)
{
    OrvoPostRecording::Dependencies dependencies;
    dependencies.publishSummary = std::move(publishSummary);
    dependencies.transcribeLater = std::move(transcribeLater);
    auto processor = std::make_unique<OrvoPostRecording>(std::move(dependencies));
    // Made once at launch: what an earlier run could not write is stored
    // now, on the first turn of the event loop.
    OrvoPostRecording *made = processor.get();
    const QDateTime launched = QDateTime::currentDateTime();
    QTimer::singleShot(0, made, [made, launched] {
        made->recoverUnsaved();
        made->sweepWorkingAudio(launched);
    });
    return processor;
}

} // namespace ph::recorderui
