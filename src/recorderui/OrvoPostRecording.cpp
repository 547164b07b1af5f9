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

// The one meeting a recording is stored as: a name-based id from the
// recording's own, the same in every process.
QUuid meetingIdOf(const QUuid &recordingId)
{
    return QUuid::createUuidV5(recordingId, QStringLiteral("meeting"));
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

void OrvoPostRecording::noteSave(const QString &line)
{
    orvoDiagnosticsLog(QStringLiteral("save"), line);
}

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
    // A window was given up again: the computer was too busy for it.
    bool fellBehind = false;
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

void OrvoPostRecording::tellLoss(PostRecordingOutcome &outcome, const recorder::OrvoRecording &recording)
{
    if (const auto cut = recording.audioCut()) {
        outcome.audioSeconds = writtenAudioSeconds(recording).value_or(cut->keptMs / 1000);
        outcome.recordedSeconds = cut->recordedMs / 1000;
    }
    if (const auto from = recording.noTranscriptFromMs())
        outcome.noTranscriptFromSeconds = *from / 1000;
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
    const bool waited = m_waiting.erase(recording->id()) > 0;
    if (waited)
        emit keptRecordingsChanged();
    const bool stoppedBeforeQuit = m_stoppedBeforeQuit.count(recording->id()) > 0;
    auto run = std::make_shared<Run>();
    run->recording = recording;
    run->durationSeconds = recording->isFinished() ? recording->durationSeconds() : durationSeconds;
    // Whatever the outcome, the run is over: a meeting that could not be
    // written is kept as such by then.
    QPointer<OrvoPostRecording> owner(this);
    run->done = [owner, id = recording->id(), waited, stoppedBeforeQuit,
                 done = std::move(done)](PostRecordingOutcome outcome) {
        outcome.waited = waited;
        outcome.stoppedBeforeQuit = stoppedBeforeQuit;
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

// The windows a recording lacks, read from its audio file one part at a
// time as each is transcribed: windows that overlap are one stretch, a
// stretch is transcribed in parts of at most kCatchUpPartMs, and what lies
// past the audio's end holds nothing: it is lost, with no transcript, when
// the recording lasted longer than its audio (the disk was full). Parts are read on the worker, one at a
// time, so no more than one part's samples is ever held.
struct OrvoPostRecording::CatchUpPart
{
    using Window = recorder::OrvoRecording::UntranscribedWindow;
    qint64 startMs = 0;
    qint64 endMs = 0;
    TranscriptLine::Speaker side = TranscriptLine::Speaker::Me;
    std::vector<float> samples;
    QList<Window> windows; // they go once this part is transcribed
    std::optional<Window> rest; // and this takes their place
    // The audio ended within the part: from here on it holds nothing.
    std::optional<qint64> audioEndMs;
};

struct OrvoPostRecording::CatchUp
{
    using Window = recorder::OrvoRecording::UntranscribedWindow;
    struct Stretch
    {
        qint64 startMs = 0;
        qint64 endMs = 0;
        TranscriptLine::Speaker side = TranscriptLine::Speaker::Me;
        QList<Window> windows; // what the recording lists for it now
    };
    static constexpr qint64 kRate = 16; // samples a millisecond
    static constexpr qint64 kPartMs = 30'000;

    QString path;
    std::deque<Stretch> stretches;
    std::unique_ptr<speech::AudioFileReader> reader;
    qint64 position = 0; // samples read so far
    bool ended = false; // the audio is read to its end
    std::optional<QString> failure; // the audio cannot be read (further)

    static std::deque<Stretch> stretchesOf(QList<Window> windows)
    {
        std::sort(windows.begin(), windows.end(),
                  [](const Window &a, const Window &b) { return *a.startMs < *b.startMs; });
        std::deque<Stretch> stretches;
        for (const Window &window : windows) {
            if (!stretches.empty() && *window.startMs < stretches.back().endMs) {
                stretches.back().endMs = std::max(stretches.back().endMs, *window.endMs);
                stretches.back().windows.append(window);
                continue;
            }
            stretches.push_back({*window.startMs, *window.endMs, window.side, {window}});
        }
        return stretches;
    }

    // Reads `count` samples into `into` (none: skipped); false once the
    // audio has ended or failed.
    bool take(qint64 count, std::vector<float> *into)
    {
        std::vector<float> scratch;
        while (count > 0 && !ended) {
            std::vector<float> &buffer = into ? *into : scratch;
            const size_t at = into ? buffer.size() : 0;
            const size_t chunk = size_t(std::min<qint64>(count, 1 << 16));
            buffer.resize(at + chunk);
            const auto got = reader->read(buffer.data() + at, chunk);
            if (!got) {
                failure = got.error();
                ended = true;
                buffer.resize(at);
                return false;
            }
            buffer.resize(at + *got);
            ended = *got == 0;
            position += qint64(*got);
            count -= qint64(*got);
        }
        return !ended;
    }

    // The next part, or none when every stretch is done or the audio
    // cannot be read.
    std::shared_ptr<CatchUpPart> next()
    {
        if (stretches.empty() || failure)
            return nullptr;
        if (!reader && !ended) {
            auto opened = speech::AudioFileReader::open(path, int(kRate * 1000));
            if (!opened) {
                failure = opened.error();
                return nullptr;
            }
            reader = std::move(opened.value());
        }
        Stretch &stretch = stretches.front();
        auto made = std::make_shared<CatchUpPart>();
        CatchUpPart &part = *made;
        part.side = stretch.side;
        part.startMs = std::max(stretch.startMs, position / kRate);
        part.endMs = std::min(stretch.endMs, part.startMs + kPartMs);
        if (!ended && position < part.startMs * kRate)
            take(part.startMs * kRate - position, nullptr);
        if (!ended && position < part.endMs * kRate)
            take(part.endMs * kRate - position, &part.samples);
        if (failure)
            return nullptr;
        if (ended && qint64(part.samples.size()) < (part.endMs - part.startMs) * kRate)
            part.audioEndMs = part.startMs + qint64(part.samples.size()) / kRate;
        part.windows = stretch.windows;
        if (part.endMs < stretch.endMs && !ended) {
            part.rest = Window {stretch.side, part.endMs, stretch.endMs};
            stretch.windows = {*part.rest};
        } else {
            stretches.pop_front();
        }
        return made;
    }
};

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
    auto state = std::make_shared<CatchUp>();
    state->path = *audio;
    state->stretches = CatchUp::stretchesOf(windows);
    catchUpNext(run, state);
}

void OrvoPostRecording::catchUpNext(const std::shared_ptr<Run> &run, const std::shared_ptr<CatchUp> &state)
{
    QPointer<OrvoPostRecording> self(this);
    m_calendarPool.start([self, run, state] {
        const std::shared_ptr<CatchUpPart> part = state->next();
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, run, state, part] {
                if (self)
                    self->catchUpPart(run, state, part);
            },
            Qt::QueuedConnection);
    });
}

void OrvoPostRecording::catchUpPart(const std::shared_ptr<Run> &run, const std::shared_ptr<CatchUp> &state,
                                    const std::shared_ptr<CatchUpPart> &part)
{
    if (m_closing)
        return; // kept on disk with the windows still untranscribed
    recorder::OrvoRecording &recording = *run->recording;
    if (!part) {
        if (state->failure)
            noteSave(QStringLiteral("catch-up: the audio could not be read — ") + *state->failure);
        // A recording whose length was not known lasts as long as its audio.
        if (state->ended && !state->failure && run->durationSeconds == 0)
            run->durationSeconds = state->position / (CatchUp::kRate * 1000);
        return transcriptReady(run);
    }
    // Where the audio ends before the recording did (the disk was full as
    // it closed), what lies past it has no transcript: lost, not transcribed.
    const qint64 recordedMs = recording.audioCut() ? recording.audioCut()->recordedMs : run->durationSeconds * 1000;
    const auto lostPast = [recordedMs](const std::optional<qint64> &endMs) {
        return endMs && *endMs + kAudioEndSlackMs < recordedMs;
    };
    if (part->samples.empty()) {
        if (lostPast(part->audioEndMs.value_or(part->startMs))) {
            noteSave(QStringLiteral("catch-up: %1 windows lie past the end of the audio written: no transcript")
                         .arg(part->windows.size()));
            recording.windowsLost(part->windows, part->audioEndMs.value_or(part->startMs));
        } else {
            // Past the audio's end of a recording that lasted as long as its
            // audio: nothing there to transcribe.
            recording.windowsTranscribedLater(part->windows, std::nullopt);
        }
        return catchUpNext(run, state);
    }
    if (!lostPast(part->audioEndMs))
        part->audioEndMs.reset();
    std::vector<float> samples = std::move(part->samples);
    part->samples = {};
    m_transcribeLater(std::move(samples), this, [this, run, state, part = *part](const LaterText &text) {
        recorder::OrvoRecording &recording = *run->recording;
        if (!text && text.error() == speech::TranscriptionError::NoModel) {
            // No part after it can be transcribed either: the
            // recording waits for a model, its windows as they are.
            noteSave(QStringLiteral("catch-up: no speech model — the windows wait"));
            run->noModel = true;
            return transcriptReady(run);
        }
        if (!text) {
            run->fellBehind = run->fellBehind || text.error() == speech::TranscriptionError::GivenUp;
            noteSave(QStringLiteral("catch-up: a window stays untranscribed — ")
                     + speech::transcriptionErrorText(text.error()));
        } else {
            std::optional<TranscriptLine> line;
            if (!text->isEmpty()) {
                const QDateTime at
                    = recording.startedAt() ? recording.startedAt()->addMSecs(part.startMs) : m_clock.now();
                line = TranscriptLine::make(part.side, *text, at, part.startMs, part.endMs);
            }
            recording.windowsTranscribedLater(part.windows, line, part.rest);
            if (part.audioEndMs)
                recording.transcriptLostFrom(*part.audioEndMs);
            noteSave(QStringLiteral("catch-up: a window transcribed — %1 characters").arg(text->size()));
        }
        catchUpNext(run, state);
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
        return wait(run, PostRecordingOutcome::Kind::WaitingForModel, QStringLiteral("Waiting for the speech model"));
    if (reason && !whole) {
        // Said as it is: the computer was too busy (it is tried again by
        // itself for a while), or a part failed (the user's Retry).
        const int tries = m_laterTries.count(recording.id()) ? m_laterTries.at(recording.id()).tries : 0;
        const QString why = !run->fellBehind
            ? QStringLiteral("Parts of it could not be transcribed. Retry to try again.")
            : tries < kMostLaterTries
            ? QStringLiteral("Parts of it could not be transcribed yet: this computer was too busy. They are tried "
                             "again in %1 min.")
                  .arg(kFirstLaterTry.count() << tries)
            : QStringLiteral("Parts of it could not be transcribed yet: this computer was too busy. Retry when it "
                             "is less busy.");
        return wait(run, PostRecordingOutcome::Kind::NotAllTranscribed, why);
    }
    if (reason) {
        noteSave(QStringLiteral("DISCARDED %1 — lines=%2 duration=%3s; no summary, no meeting, audio dropped")
                     .arg(*reason)
                     .arg(lines.size())
                     .arg(duration));
        PostRecordingOutcome outcome;
        outcome.kind = PostRecordingOutcome::Kind::Refused;
        tellLoss(outcome, recording); // read before its audio goes
        recording.discardKeptAudio();
        recording.discardAnalysisAudio();
        return run->done(outcome);
    }
    noteSave(QStringLiteral("generate: lines=%1 you=%2 them=%3 duration=%4s willSave=%5")
                 .arg(lines.size())
                 .arg(you)
                 .arg(lines.size() - you)
                 .arg(duration)
                 .arg(lines.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));

    // The recording's own times: when it stopped and when it began, not when
    // its last windows were transcribed (later on a busy computer).
    run->now = recording.endedAt().value_or(m_clock.now());
    run->sessionApp = recording.sessionApp();
    for (const TranscriptLine &line : lines) {
        if (!intelligence::isOnlySilenceArtifacts(line.text))
            run->keptLines.append(line);
    }
    if (run->keptLines.isEmpty()) {
        noteSave(QStringLiteral("skipped: transcript was silence artifacts only"));
        PostRecordingOutcome outcome;
        outcome.kind = PostRecordingOutcome::Kind::FillerOnly;
        tellLoss(outcome, recording);
        recording.discardKeptAudio();
        recording.discardAnalysisAudio();
        return run->done(outcome);
    }
    run->competitorMentions = intelligence::totalCompetitorMentions(run->keptLines, recording.competitors());
    // The meeting's id follows from its recording's: a store that a process
    // did not live to finish (the meeting written, the recording not yet let
    // go) is done again over the same meeting at the next start, never as a
    // second one beside it.
    run->meetingId = meetingIdOf(recording.id());
    if (m_keepAudio())
        run->keptAudio = recording.keptAudioPath();
    else
        recording.discardKeptAudio();
    run->startedAt = recording.startedAt().value_or(run->now.addSecs(-duration));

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
    // Read before the analysis audio goes on to the speaker step.
    outcome.audioSeconds = writtenAudioSeconds(*run->recording);
    tellLoss(outcome, *run->recording);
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
    outcome.audioKept = meeting.audioFileName.has_value();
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
        // A file its writer never closed (the process killed mid-recording,
        // or no room left for the rewrite at its close) is made plain first,
        // as a clean close makes it, so every player reads its whole length.
        speech::makeAudioFileWhole(*keptAudio);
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

void OrvoPostRecording::wait(const std::shared_ptr<Run> &run, PostRecordingOutcome::Kind kind, const QString &why)
{
    recorder::OrvoRecording &recording = *run->recording;
    qCInfo(lcPostRecording).noquote() << "A recording is kept until it can be transcribed (" << why
                                      << "):" << heldRecordingPath(recording.id());
    noteSave(QStringLiteral("kept: recording %1 %2 — lines=%3 untranscribed=%4; audio kept")
                 .arg(recorder::uuidText(recording.id()), why)
                 .arg(recording.lines().size())
                 .arg(recording.untranscribedWindows().size()));
    if (kind == PostRecordingOutcome::Kind::NotAllTranscribed && run->fellBehind) {
        LaterTry &later = m_laterTries[recording.id()];
        if (later.tries < kMostLaterTries) {
            if (later.timer)
                later.timer.release()->deleteLater(); // it may be what runs this
            later.timer = m_clock.createTimer();
            later.timer->setSingleShot(true);
            connect(later.timer.get(), &Timer::timeout, this, [this, id = recording.id()] {
                const auto held = m_held.find(id);
                if (m_closing || held == m_held.end() || !m_waiting.count(id))
                    return;
                qCInfo(lcPostRecording).noquote() << "Trying a kept recording again:" << recorder::uuidText(id);
                runAgain(held->second, false);
            });
            later.timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kFirstLaterTry)
                               * (1 << later.tries));
            ++later.tries;
        }
    }
    PostRecordingOutcome outcome;
    outcome.kind = kind;
    outcome.audioSeconds = writtenAudioSeconds(recording);
    outcome.audioKept = recording.keptAudioPath().has_value();
    tellLoss(outcome, recording);
    outcome.message = why;
    outcome.keptAt = m_recoveryDir;
    run->done(outcome);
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
        // A kept file's rewrite that a process ended mid-way leaves its copy
        // beside it: the file itself is whole and goes on to its meeting.
        speech::removeUnfinishedRewrites(made->workingAudioDirectory(), launched);
        made->recoverUnsaved();
        made->unclaimedWorkingAudio(launched);
        // Speakers an earlier process did not live to tell apart.
        recorder::OrvoDiarizationStep::shared().resumeInterrupted();
    });
    return processor;
}

} // namespace ph::recorderui

#include "moc_OrvoPostRecording.cpp"
