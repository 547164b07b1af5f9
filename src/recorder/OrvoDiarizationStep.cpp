#include "recorder/OrvoDiarizationStep.h"

#include "core/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoHistoryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <set>

namespace ph::recorder {

namespace {

Q_LOGGING_CATEGORY(lcDiarization, "com.Tarnwick.Mirel.recorder.OrvoDiarization", QtInfoMsg)

const QString kDiagnosticsTag = QStringLiteral("diarize");

// Lowers the calling thread's scheduling share (Linux niceness is per thread).
void lowerThreadPriority()
{
    ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
}

// rename(2) when source and destination share a file system, else a copy
// beside the destination renamed into place.
bool moveFile(const QString &source, const QString &destination)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0)
        return true;
    const QString partial = destination + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial) || QFileInfo(partial).size() != QFileInfo(source).size()) {
        QFile::remove(partial);
        return false;
    }
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(source);
    return true;
}

QList<SpeakerTurn> speakerTurns(const speech::Diarization &outcome)
{
    QList<SpeakerTurn> turns;
    turns.reserve(qsizetype(outcome.turns.size()));
    for (const speech::DiarizedTurn &turn : outcome.turns)
        turns.append({turn.speakerId, turn.startMs, turn.endMs});
    return turns;
}

} // namespace

bool keepsAnalysisAudio(bool keepAudio, bool diagnostics, bool meetingStored)
{
    return keepAudio && diagnostics && meetingStored;
}

OrvoDiarizationStep::OrvoDiarizationStep(QObject *parent)
    : OrvoDiarizationStep(Options(), parent)
{ }

OrvoDiarizationStep::OrvoDiarizationStep(Options options, QObject *parent)
    : QObject(parent)
    , m_store(options.store ? *options.store : OrvoHistoryStore::shared())
    , m_defaults(options.defaults ? *options.defaults : platform::UserDefaults::standard())
    , m_diarize(std::move(options.diarize))
    , m_stop(std::make_shared<std::atomic<bool>>(false))
{
    if (!m_diarize) {
        m_diarize = [](const QString &path, const std::atomic<bool> &stop) {
            return speech::Diarizer().diarizeFile(path, &stop);
        };
    }
    // One meeting at a time, behind whatever the user is doing.
    m_worker.setMaxThreadCount(1);
    m_worker.setThreadPriority(QThread::LowestPriority);
}

OrvoDiarizationStep::~OrvoDiarizationStep()
{
    m_stop->store(true);
    m_worker.waitForDone();
    // What the worker had not finished ends as a step without turns.
    const auto pending = m_pending;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        retainAnalysisAudio(it.value(), it.key());
}

OrvoDiarizationStep &OrvoDiarizationStep::shared()
{
    static OrvoDiarizationStep step;
    return step;
}

void OrvoDiarizationStep::processMeeting(const QString &analysisPath, const QUuid &meetingId)
{
    if (m_pending.contains(meetingId)) {
        // A second recording for one meeting: the first one's step goes on.
        retainAnalysisAudio(analysisPath, meetingId);
        return;
    }
    m_pending.insert(meetingId, analysisPath);
    const Diarize diarize = m_diarize;
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;
    m_worker.start([this, diarize, stop, analysisPath, meetingId] {
        lowerThreadPriority();
        speech::Diarization outcome = diarize(analysisPath, *stop);
        if (stop->load())
            return; // the destructor deals with the recording
        QMetaObject::invokeMethod(
            this,
            [this, meetingId, analysisPath, outcome = std::move(outcome)] {
                complete(meetingId, analysisPath, outcome);
            },
            Qt::QueuedConnection);
    });
}

void OrvoDiarizationStep::complete(const QUuid &meetingId, const QString &analysisPath,
                                   const speech::Diarization &outcome)
{
    m_pending.remove(meetingId);
    std::set<QString> speakers;
    for (const speech::DiarizedTurn &turn : outcome.turns)
        speakers.insert(turn.speakerId);
    qCInfo(lcDiarization) << "diarized:" << speakers.size() << "speakers," << outcome.turns.size() << "turns";
    retainAnalysisAudio(analysisPath, meetingId);
    if (!outcome.turns.empty())
        applySpeakerTurns(speakerTurns(outcome), meetingId);
    emit finished(meetingId);
}

void OrvoDiarizationStep::retainAnalysisAudio(const QString &analysisPath, const QUuid &meetingId)
{
    const bool keep = keepsAnalysisAudio(keepAudioChosen(OrvoDeveloperSwitches::fromEnvironment(), m_defaults),
                                         orvoDiagnosticsEnabled(), m_store.meeting(meetingId).has_value());
    if (!keep) {
        QFile::remove(analysisPath);
        return;
    }
    const QString destination = m_store.analysisAudioFilePath(meetingId);
    if (QFileInfo(analysisPath) == QFileInfo(destination))
        return;
    platform::Folders::ensurePrivateDirectory(m_store.directory());
    QFile::remove(destination);
    if (!moveFile(analysisPath, destination)) {
        // Kept where it lies: the only copy of the recording's audio.
        qCWarning(lcDiarization).noquote()
            << "the analysis audio could not be moved beside its meeting; it stays at" << analysisPath;
        return;
    }
    QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner);
    const qint64 mebibytes = std::max<qint64>(0, QFileInfo(destination).size()) / 1'048'576;
    orvoDiagnosticsLog(
        kDiagnosticsTag,
        QStringLiteral("kept analysis audio (%1 MB) at %2").arg(mebibytes).arg(QFileInfo(destination).fileName()));
}

void OrvoDiarizationStep::applySpeakerTurns(const QList<SpeakerTurn> &turns, const QUuid &meetingId)
{
    const std::optional<OrvoMeeting> meeting = m_store.meeting(meetingId);
    if (!meeting)
        return; // deleted while the voices were told apart
    const QHash<QUuid, QString> attributed = attributeFarEndLines(meeting->lines, turns);
    qsizetype farEndLines = 0;
    for (const TranscriptLine &line : meeting->lines) {
        if (line.speaker == TranscriptLine::Speaker::Them)
            ++farEndLines;
    }
    const int contested = countContestedLines(meeting->lines, turns);
    const std::optional<QString> nearEnd = nearEndSpeakerId(meeting->lines, turns);
    std::set<QString> speakers;
    for (const SpeakerTurn &turn : turns)
        speakers.insert(turn.speakerId);
    orvoDiagnosticsLog(kDiagnosticsTag,
                       QStringLiteral("meeting=%1 speakers=%2 rep=%3 turns=%4 farEndLines=%5 "
                                      "attributed=%6 contested=%7")
                           .arg(uuidText(meetingId))
                           .arg(speakers.size())
                           .arg(nearEnd.value_or(QStringLiteral("nil")))
                           .arg(turns.size())
                           .arg(farEndLines)
                           .arg(attributed.size())
                           .arg(contested));
    qCInfo(lcDiarization) << "attributed" << attributed.size() << "of" << farEndLines << "far-end lines";
    if (attributed.isEmpty())
        return;
    OrvoMeeting updated = *meeting;
    for (TranscriptLine &line : updated.lines) {
        if (const auto found = attributed.constFind(line.id); found != attributed.cend())
            line.speakerId = found.value();
    }
    const std::optional<QString> counterpart = updated.company ? std::optional(updated.company->name) : std::nullopt;
    updated.speakerNames = resolveSpeakerNames(updated.lines, counterpart, updated.speakerNames);
    m_store.save(updated.normalized());
}

} // namespace ph::recorder

#include "moc_OrvoDiarizationStep.cpp"
