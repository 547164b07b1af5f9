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
// Bounds on what is read back from a kept file: a week of audio, windows of
// a week's recording, 64 MB of text.
constexpr qint64 kLongestRecordingMs = qint64(7) * 24 * 3600 * 1000;
constexpr qint64 kMostWindows = kLongestRecordingMs / 1000;
constexpr qint64 kLargestRecord = qint64(64) * 1024 * 1024;
// The windows the audio after a recording's last window is cut into.
constexpr qint64 kTailWindowMs = 5'000;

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
    // A place no recording has: the window is one whose place is not known.
    const auto sane = [](const std::optional<qint64> &ms) {
        return ms && *ms >= 0 && *ms <= kLongestRecordingMs;
    };
    if (!sane(window.startMs) || !sane(window.endMs)) {
        window.startMs.reset();
        window.endMs.reset();
    }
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
    // A window could not be transcribed for want of a speech model.
    bool noModel = false;
    // Neither audio file is there: what was transcribed is all there is.
    bool audioGone = false;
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
    if (m_waiting.erase(recording->id()) > 0)
        emit keptRecordingsChanged();
    auto run = std::make_shared<Run>();
    run->recording = recording;
    run->durationSeconds = recording->isFinished() ? recording->durationSeconds() : durationSeconds;
    // Whatever the outcome, the run is over: a meeting that could not be
    // written is kept as such by then.
    QPointer<OrvoPostRecording> owner(this);
    run->done = [owner, id = recording->id(), done = std::move(done)](const PostRecordingOutcome &outcome) {
        if (owner)
            owner->runEnded(id, outcome);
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
    // Cut from the analysis recording, else from the kept one; with neither
    // there is no audio left that a transcript could come from.
    std::optional<QString> audio = recording.analysisAudioPath();
    if (!audio)
        audio = recording.keptAudioPath();
    run->audioGone = !audio;
    if (!m_transcribeLater && !windows.isEmpty() && audio)
        run->noModel = true;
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
                // A window past the audio's end holds nothing to transcribe:
                // it goes through empty.
                cuts->emplace_back(window,
                                   last > first ? std::vector<float>(samples.begin() + qsizetype(first),
                                                                     samples.begin() + qsizetype(last))
                                                : std::vector<float>());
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
    if (samples.empty()) {
        run->recording->windowTranscribedLater(window, std::nullopt);
        return catchUpNext(run, windows);
    }
    m_transcribeLater(std::move(samples), this, [this, run, windows, window](const LaterText &text) {
        recorder::OrvoRecording &recording = *run->recording;
        if (!text && text.error() == speech::TranscriptionError::NoModel) {
            // No window after it can be transcribed either: the recording
            // waits for a model, its windows as they are.
            noteSave(QStringLiteral("catch-up: no speech model — %1 windows wait").arg(windows->size() + 1));
            run->noModel = true;
            windows->clear();
        } else if (!text) {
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
    const std::optional<QString> reason = recorder::insufficientTranscriptReason(duration, texts);
    // Judged on what was heard only once every window of the audio was
    // transcribed; a transcript that waits for a model waits whole.
    const bool whole = recording.untranscribedWindows().isEmpty() || run->audioGone;
    if (run->noModel)
        return wait(run, QStringLiteral("Waiting for the speech model"));
    if (reason && !whole)
        return wait(run, QStringLiteral("Not all of it could be transcribed yet"));
    if (reason) {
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
    const Saved saved = saveMeeting(meeting, run->keptAudio, analysisAudio);
    if (saved == Saved::No) {
        outcome.kind = PostRecordingOutcome::Kind::SaveFailed;
        outcome.message = saveFailureMessage();
        outcome.keptAt = m_recoveryDir;
        qCWarning(lcPostRecording).noquote() << outcome.message << "- it is kept with its audio in" << m_recoveryDir;
        // Not kept apart: the recording's own file keeps it, audio and all.
        if (!QFileInfo::exists(QDir(m_recoveryDir).filePath(recorder::uuidText(meeting.id) + QStringLiteral(".json"))))
            m_journalOnly.insert(run->recording->id());
        return run->done(outcome);
    }
    if (m_publishSummary)
        m_publishSummary(summary);
    followUp(meeting, analysisAudio);
    outcome.kind = PostRecordingOutcome::Kind::Stored;
    // Its audio could not be moved in: it stays where it lies until a later
    // try moves it.
    if (saved == Saved::WithoutAudio && run->keptAudio)
        outcome.keptAt = QFileInfo(*run->keptAudio).absolutePath();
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
        noteUnsaved(meeting, saveFailureMessage());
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
            keptAudio.reset();
        } else {
            // The audio stays where it lies, and the meeting is kept apart
            // with it so that the next try moves it in.
            qCWarning(lcPostRecording).noquote()
                << "The kept audio could not be moved in; the meeting is stored without it for now and its audio "
                   "stays at"
                << *keptAudio;
            keepForRecovery(meeting, keptAudio, std::nullopt);
            noteUnsaved(meeting, QStringLiteral("Saved without its audio for now"));
            saved = Saved::WithoutAudio;
        }
    }
    if (saved == Saved::Yes && m_unsaved.erase(meeting.id) > 0)
        emit keptRecordingsChanged();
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
    connect(raw, &recorder::OrvoRecording::windowsInFlightChanged, this, rewrite);
    connect(raw, &recorder::OrvoRecording::audioFilesOpened, this, rewrite);
    connect(raw, &recorder::OrvoRecording::finished, this, rewrite);
    connect(raw, &recorder::OrvoRecording::drained, this, rewrite);
    writeHeld(*raw);
}

void OrvoPostRecording::forget(const std::shared_ptr<recorder::OrvoRecording> &recording)
{
    if (recording)
        release(recording->id());
}

void OrvoPostRecording::writeHeld(const recorder::OrvoRecording &recording)
{
    Json lines = Json::array();
    for (const TranscriptLine &line : recording.lines())
        lines.push_back(line.toJson());
    Json untranscribed = Json::array();
    for (const auto &window : recording.untranscribedWindows())
        untranscribed.push_back(untranscribedJson(window));
    Json pending = Json::array();
    for (const auto &window : recording.inFlightWindows())
        pending.push_back(untranscribedJson(window));
    Json competitors = Json::array();
    for (const QString &name : recording.competitors())
        competitors.push_back(name.toStdString());
    const auto time = [](const std::optional<QDateTime> &at) {
        return at ? Json(json::formatIsoDate(*at).toStdString()) : Json(nullptr);
    };
    const Json record {{"recording",
                        {{"id", recorder::uuidText(recording.id()).toStdString()},
                         {"sessionApp", recording.sessionApp().toStdString()},
                         {"capturing", recording.isCapturing()},
                         {"startedAt", time(recording.startedAt())},
                         {"endedAt", time(recording.endedAt())},
                         {"writtenAt", time(m_clock.now())},
                         {"durationSeconds", recording.durationSeconds()},
                         {"competitors", competitors},
                         {"lines", lines},
                         {"untranscribed", untranscribed},
                         {"pending", pending},
                         {"pendingWindows", recording.pendingTranscriptions()},
                         {"keptAudio", textOrNull(recording.keptAudioPath())},
                         {"analysisAudio", textOrNull(recording.analysisAudioPath())}}}};
    if (const recorder::StoreWrite written
        = recorder::writeStoreFileChecked(heldRecordingPath(recording.id()), json::dumpPretty(record));
        !written)
        qCWarning(lcPostRecording).noquote() << "A recording could not be kept on disk:" << written.error;
}

void OrvoPostRecording::release(const QUuid &recordingId)
{
    const auto it = m_held.find(recordingId);
    if (it == m_held.end())
        return;
    disconnect(it->second.get(), nullptr, this, nullptr);
    m_held.erase(it);
    m_journalOnly.erase(recordingId);
    const bool listed = m_waiting.erase(recordingId) > 0;
    QFile::remove(heldRecordingPath(recordingId));
    if (listed)
        emit keptRecordingsChanged();
}

void OrvoPostRecording::runEnded(const QUuid &recordingId, const PostRecordingOutcome &outcome)
{
    using Kind = PostRecordingOutcome::Kind;
    if (outcome.kind == Kind::WaitingForModel
        || (outcome.kind == Kind::SaveFailed && m_journalOnly.count(recordingId))) {
        // Kept whole on disk until it can be finished.
        m_waiting[recordingId] = outcome.message;
        if (const auto it = m_held.find(recordingId); it != m_held.end())
            writeHeld(*it->second);
        emit keptRecordingsChanged();
        return;
    }
    release(recordingId);
}

void OrvoPostRecording::wait(const std::shared_ptr<Run> &run, const QString &why)
{
    recorder::OrvoRecording &recording = *run->recording;
    qCInfo(lcPostRecording).noquote() << "A recording is kept until it can be transcribed (" << why
                                      << "):" << heldRecordingPath(recording.id());
    noteSave(QStringLiteral("kept: recording %1 %2 — lines=%3 untranscribed=%4; audio kept")
                 .arg(recorder::uuidText(recording.id()), why)
                 .arg(recording.lines().size())
                 .arg(recording.untranscribedWindows().size()));
    PostRecordingOutcome outcome;
    outcome.kind = PostRecordingOutcome::Kind::WaitingForModel;
    outcome.message = why;
    outcome.keptAt = m_recoveryDir;
    run->done(outcome);
}

void OrvoPostRecording::retry()
{
    if (m_closing)
        return;
    recoverUnsaved();
    std::vector<std::shared_ptr<recorder::OrvoRecording>> again;
    for (const auto &[id, state] : m_waiting) {
        if (const auto it = m_held.find(id); it != m_held.end())
            again.push_back(it->second);
    }
    for (const auto &recording : again) {
        QPointer<OrvoPostRecording> self(this);
        process(recording, recording->durationSeconds(), [self](const PostRecordingOutcome &outcome) {
            if (self)
                emit self->interruptedRecordingFinished(outcome);
        });
    }
}

QString OrvoPostRecording::saveFailureMessage() const
{
    return QString::fromLatin1(m_history.lastWrite().diskFull ? kDiskFullMessage : kSaveFailedMessage);
}

void OrvoPostRecording::noteUnsaved(const OrvoMeeting &meeting, const QString &state)
{
    m_unsaved[meeting.id] = {meeting.id, meeting.startedAt, meeting.durationSeconds, state};
    emit keptRecordingsChanged();
}

QList<KeptRecording> OrvoPostRecording::keptRecordings() const
{
    QList<KeptRecording> kept;
    for (const auto &[id, meeting] : m_unsaved)
        kept.append(meeting);
    for (const auto &[id, state] : m_waiting) {
        const auto it = m_held.find(id);
        if (it == m_held.end())
            continue;
        kept.append({id, it->second->startedAt(), it->second->durationSeconds(), state});
    }
    return kept;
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

std::optional<QString> OrvoPostRecording::ownPath(const std::optional<QString> &path, bool &refused) const
{
    if (!path)
        return std::nullopt;
    if (recorder::isInsideFolder(*path, m_workingAudioDir) || recorder::isInsideFolder(*path, m_history.directory()))
        return path;
    qCWarning(lcPostRecording).noquote() << "Refused a path outside the application's folders:" << *path;
    refused = true;
    return std::nullopt;
}

void OrvoPostRecording::refuse(const QString &file, const QString &why)
{
    const QString aside = recorder::setAsideUnreadable(file);
    qCWarning(lcPostRecording).noquote() << "Refused" << QFileInfo(file).fileName() << "among the unsaved meetings ("
                                         << why << "); set aside as"
                                         << (aside.isEmpty() ? QStringLiteral("(it stays)")
                                                             : QFileInfo(aside).fileName());
    noteSave(QStringLiteral("refused: %1 (%2)").arg(QFileInfo(file).fileName(), why));
}

namespace {

// Where the audio of a recording that was still capturing ends, in ms: the
// 16-bit, 16 kHz analysis file's length (its header was never completed).
std::optional<qint64> capturedAudioMs(const std::optional<QString> &analysisAudio)
{
    if (!analysisAudio)
        return std::nullopt;
    const qint64 bytes = QFileInfo(*analysisAudio).size() - 44;
    if (bytes <= 0)
        return std::nullopt;
    return bytes / 32; // 32 bytes a millisecond
}

} // namespace

bool OrvoPostRecording::restartKept(const Json &value)
{
    const Json &kept = value.at("recording");
    if (!kept.is_object())
        throw std::runtime_error("not a recording");
    const auto id = QUuid::fromString(optionalText(kept.value("id", Json())).value_or(QString()));
    if (id.isNull())
        throw std::runtime_error("no id");
    if (m_held.count(id))
        return false;
    bool refused = false;
    const std::optional<QString> keptAudio = ownPath(optionalText(kept.value("keptAudio", Json())), refused);
    const std::optional<QString> analysisAudio = ownPath(optionalText(kept.value("analysisAudio", Json())), refused);
    if (refused)
        throw std::runtime_error("names a file outside the application's folders");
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
    // transcribed: their place in the audio is what remains of them.
    qint64 untimed = json::optionalMember<qint64>(kept, "pendingWindows").value_or(0);
    for (const Json &window : kept.value("pending", Json::array())) {
        untranscribed.append(untranscribedFrom(window));
        --untimed;
    }
    for (qint64 i = 0; i < std::min(untimed, kMostWindows); ++i)
        untranscribed.append(recorder::OrvoRecording::UntranscribedWindow {});
    const auto time = [&](const char *key) {
        return json::parseIsoDate(optionalText(kept.value(key, Json())).value_or(QString()));
    };
    const std::optional<QDateTime> startedAt = time("startedAt");
    std::optional<QDateTime> endedAt = time("endedAt");
    qint64 duration = json::optionalMember<qint64>(kept, "durationSeconds").value_or(0);
    if (kept.value("capturing", false) || !endedAt) {
        // Ended while it was still recording: it lasts as long as its audio,
        // and the audio after the last window sent to the recognizer is
        // transcribed in windows of its own.
        const std::optional<qint64> audioMs = capturedAudioMs(analysisAudio);
        qint64 covered = 0;
        for (const TranscriptLine &line : lines)
            covered = std::max(covered, line.endMs.value_or(0));
        for (const auto &window : untranscribed)
            covered = std::max(covered, window.endMs.value_or(0));
        if (audioMs && *audioMs <= kLongestRecordingMs) {
            for (qint64 from = covered; *audioMs - from >= 1'000; from += kTailWindowMs)
                untranscribed.append({TranscriptLine::Speaker::Me, from, std::min(*audioMs, from + kTailWindowMs)});
            duration = *audioMs / 1000;
        }
        if (!endedAt)
            endedAt = startedAt ? startedAt->addSecs(duration) : time("writtenAt");
    }
    auto recording
        = std::make_shared<recorder::OrvoRecording>(optionalText(kept.value("sessionApp", Json())).value_or(QString()));
    recording->restore(id, lines, untranscribed);
    QStringList competitors;
    for (const Json &name : kept.value("competitors", Json::array())) {
        if (name.is_string())
            competitors.append(QString::fromStdString(name.get<std::string>()));
    }
    recording->setCompetitors(competitors);
    if (startedAt)
        recording->setStartedAt(*startedAt);
    auto existing = [](std::optional<QString> path) {
        return path && QFileInfo::exists(*path) ? path : std::nullopt;
    };
    recording->finish(endedAt.value_or(m_clock.now()), duration, existing(keptAudio), existing(analysisAudio));
    qCInfo(lcPostRecording).noquote() << "Finishing a recording kept by an earlier process:" << recorder::uuidText(id);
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
        if (!holder.is_object())
            continue;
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

QStringList OrvoPostRecording::unclaimedWorkingAudio(const QDateTime &before) const
{
    const QDir dir(m_workingAudioDir);
    if (!dir.exists())
        return {};
    const QStringList named = namedAudioFiles();
    QStringList unclaimed;
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files)) {
        if (named.contains(file.absoluteFilePath()) || file.lastModified() >= before)
            continue;
        unclaimed.append(file.absoluteFilePath());
    }
    if (!unclaimed.isEmpty())
        qCWarning(lcPostRecording).noquote()
            << "Audio no kept recording names stays in" << m_workingAudioDir << ":" << unclaimed.size() << "files";
    return unclaimed;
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
    if (const recorder::StoreWrite written
        = recorder::writeStoreFileChecked(path, QByteArray::fromStdString(record.dump(2)));
        !written) {
        qCWarning(lcPostRecording).noquote()
            << "An unsaved meeting could not be kept for recovery either:" << written.error;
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
        OrvoMeeting meeting;
        std::optional<QString> keptAudio;
        std::optional<QString> analysisAudio;
        if (file.size() > kLargestRecord) {
            refuse(file.filePath(), QStringLiteral("larger than any record the application writes"));
            continue;
        }
        const recorder::StoreFileRead read = recorder::readJsonFile(file.filePath());
        if (read.status == recorder::StoreFileRead::Status::Missing)
            continue;
        try {
            if (read.status != recorder::StoreFileRead::Status::Parsed || !read.json.is_object())
                throw std::runtime_error("not a JSON object");
            const Json &record = read.json;
            if (record.contains("recording")) {
                if (restartKept(record))
                    ++stored;
                continue;
            }
            meeting = OrvoMeeting::fromJson(record.at("meeting"));
            bool refused = false;
            keptAudio = ownPath(optionalText(record.value("keptAudio", Json())), refused);
            analysisAudio = ownPath(optionalText(record.value("analysisAudio", Json())), refused);
            if (refused)
                throw std::runtime_error("names a file outside the application's folders");
        } catch (const std::exception &error) {
            refuse(file.filePath(), QString::fromUtf8(error.what()));
            continue;
        }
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

RecoveryNotice recoveryNotice(const PostRecordingOutcome &outcome)
{
    using Kind = PostRecordingOutcome::Kind;
    const QString interrupted = QStringLiteral("A recording interrupted when Parleyhound last closed ");
    switch (outcome.kind) {
    case Kind::Stored:
        if (!outcome.keptAt.isEmpty())
            return {QStringLiteral("Recording recovered"),
                    interrupted
                        + QStringLiteral("has been finished and saved with your meetings, without its audio for now: "
                                         "the audio could not be moved in. It stays in %1 and is tried again.")
                              .arg(outcome.keptAt)};
        return {QStringLiteral("Recording recovered"),
                interrupted + QStringLiteral("has been finished and saved with your meetings.")};
    case Kind::WaitingForModel:
        return {QStringLiteral("Recording kept"),
                interrupted
                    + QStringLiteral("is kept and waits for the speech model; it is transcribed and saved as soon as "
                                     "the model is ready.")};
    case Kind::SaveFailed:
        return {QStringLiteral("Recording not saved yet"),
                interrupted + QStringLiteral("could not be saved")
                    + (outcome.message.startsWith(QLatin1String(OrvoPostRecording::kSaveFailedMessage))
                           ? outcome.message.mid(qsizetype(sizeof(OrvoPostRecording::kSaveFailedMessage) - 1))
                           : QString())
                    + QStringLiteral(". It is kept with its audio in %1 and tried again.").arg(outcome.keptAt)};
    case Kind::Refused:
        return {QStringLiteral("Recording discarded"),
                interrupted + QStringLiteral("was transcribed in full and held too little speech to keep.")};
    case Kind::FillerOnly:
        return {QStringLiteral("Recording discarded"),
                interrupted + QStringLiteral("was transcribed in full and held no speech, only noise.")};
    }
    return {};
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
        made->unclaimedWorkingAudio(launched);
    });
    return processor;
}

} // namespace ph::recorderui
