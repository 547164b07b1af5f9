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
#include "recorder/TextRules.h"
#include "records/Wire.h"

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
    , m_recoveryDir(dependencies.recoveryDirectory.value_or(platform::Folders::logs()
                                                            + QStringLiteral("/Parleyhound/unsaved-meetings")))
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
    auto run = std::make_shared<Run>();
    run->recording = recording;
    run->durationSeconds = recording->isFinished() ? recording->durationSeconds() : durationSeconds;
    run->done = std::move(done);
    QPointer<OrvoPostRecording> self(this);
    recording->drainPendingTranscriptions([self, run] {
        if (self)
            self->transcriptReady(run);
    });
}

void OrvoPostRecording::transcriptReady(const std::shared_ptr<Run> &run)
{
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

    run->now = m_clock.now();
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
            const Json record = Json::parse(in.readAll().toStdString());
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
makePostRecording(std::function<void(const recorder::OrvoSummary &)> publishSummary)
{
    OrvoPostRecording::Dependencies dependencies;
    dependencies.publishSummary = std::move(publishSummary);
    auto processor = std::make_unique<OrvoPostRecording>(std::move(dependencies));
    // Made once at launch: what an earlier run could not write is stored
    // now, on the first turn of the event loop.
    OrvoPostRecording *made = processor.get();
    QTimer::singleShot(0, made, [made] { made->recoverUnsaved(); });
    return processor;
}

} // namespace ph::recorderui
