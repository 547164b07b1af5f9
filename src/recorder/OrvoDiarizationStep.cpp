#include "recorder/OrvoDiarizationStep.h"

#include "core/Diagnostics.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "recorder/MeetingDate.h"
#include "recorder/OrvoDeveloperSwitches.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/StoreFiles.h"
#include "speech/AudioFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

constexpr int kAnalysisRate = 16'000;

// Whether the audio file plays for at least `samples` (at 16 kHz), less two
// seconds (an encoded file's last fragment).
bool playsFor(const QString &path, qint64 samples)
{
    auto reader = speech::AudioFileReader::open(path, kAnalysisRate);
    if (!reader)
        return false;
    std::vector<float> chunk(1 << 16);
    qint64 decoded = 0;
    for (;;) {
        const auto got = (*reader)->read(chunk.data(), chunk.size());
        if (!got)
            return false;
        if (*got == 0)
            break;
        decoded += qint64(*got);
        if (decoded >= samples)
            return true;
    }
    return decoded + 2 * kAnalysisRate >= samples;
}

// Whether the kept audio beside a meeting plays as long as its analysis
// recording: only then is the analysis recording not the only full copy of
// what was heard. A kept file that falls short (cut off by a crash, damaged)
// is made again from the analysis recording, written beside it, checked and
// only then put in its place. True when there is no kept audio to judge.
bool keptAudioWhole(const QString &keptPath, const QString &analysisPath)
{
    if (!QFileInfo::exists(keptPath))
        return true;
    const qint64 analysisSamples = std::max<qint64>(0, QFileInfo(analysisPath).size() - 44) / 2;
    if (playsFor(keptPath, analysisSamples))
        return true;
    qCWarning(lcDiarization).noquote() << "the kept audio does not play to its end; it is made again from the "
                                          "analysis audio";
    auto reader = speech::AudioFileReader::open(analysisPath, kAnalysisRate);
    if (!reader)
        return false;
    const QFileInfo kept(keptPath);
    const QString partial = kept.dir().filePath(QStringLiteral(".") + kept.fileName() + QStringLiteral(".part"));
    QFile::remove(partial);
    {
        auto writer = speech::AudioFileWriter::create(partial, speech::AudioFileWriter::Format::Aac, kAnalysisRate);
        if (!writer)
            return false;
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        std::vector<float> chunk(1 << 16);
        for (;;) {
            const auto got = (*reader)->read(chunk.data(), chunk.size());
            if (!got || !writer->write(chunk.data(), *got)) {
                writer.reset();
                QFile::remove(partial);
                return false;
            }
            if (*got == 0)
                break;
        }
    }
    if (!playsFor(partial, analysisSamples)) {
        QFile::remove(partial);
        return false;
    }
    return commitPartial(partial, keptPath);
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
    // What the worker had not finished stays beside its meeting, where the
    // next start finds it (resumeInterrupted).
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        qCInfo(lcDiarization).noquote() << "speakers not told apart yet; the analysis audio stays at" << it.value();
}

OrvoDiarizationStep &OrvoDiarizationStep::shared()
{
    static OrvoDiarizationStep step;
    return step;
}

void OrvoDiarizationStep::processMeeting(const QString &handedOver, const QUuid &meetingId)
{
    if (m_pending.contains(meetingId)) {
        // A second recording for one meeting: the first one's step goes on.
        retainAnalysisAudio(handedOver, meetingId);
        return;
    }
    // Beside its meeting first, named by it: a step the process does not
    // live to finish is found there and done at the next start.
    QString analysisPath = handedOver;
    const QString beside = m_store.analysisAudioFilePath(meetingId);
    if (m_store.meeting(meetingId) && QFileInfo(handedOver) != QFileInfo(beside)) {
        platform::Folders::ensurePrivateDirectory(m_store.directory());
        if (plainFileIn(beside, m_store.directory()) != PlainFile::Refused && moveFileDurably(handedOver, beside)) {
            QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner);
            analysisPath = beside;
        }
    }
    m_pending.insert(meetingId, analysisPath);
    const Diarize diarize = m_diarize;
    const std::shared_ptr<std::atomic<bool>> stop = m_stop;
    const QString keptPath = m_store.audioFilePath(meetingId);
    m_worker.start([this, diarize, stop, analysisPath, keptPath, meetingId] {
        lowerThreadPriority();
        speech::Diarization outcome = diarize(analysisPath, *stop);
        if (stop->load())
            return; // kept for the next start
        const bool keptWhole = keptAudioWhole(keptPath, analysisPath);
        QMetaObject::invokeMethod(
            this,
            [this, meetingId, analysisPath, keptWhole, outcome = std::move(outcome)] {
                complete(meetingId, analysisPath, outcome, keptWhole);
            },
            Qt::QueuedConnection);
    });
}

int OrvoDiarizationStep::resumeInterrupted()
{
    const bool keep = keepsAnalysisAudio(keepAudioChosen(OrvoDeveloperSwitches::fromEnvironment(), m_defaults),
                                         orvoDiagnosticsEnabled(), true);
    // Kept by choice, a file here says nothing of an unfinished step.
    if (keep)
        return 0;
    static const QString suffix = QStringLiteral(".analysis.wav");
    int resumed = 0;
    for (const QString &name : QDir(m_store.directory()).entryList({QStringLiteral("*") + suffix}, QDir::Files)) {
        const QUuid id = QUuid::fromString(name.left(name.size() - suffix.size()));
        const QString path = m_store.analysisAudioFilePath(id);
        if (id.isNull() || m_pending.contains(id) || QFileInfo(path).fileName() != name
            || plainFileIn(path, m_store.directory()) != PlainFile::Plain)
            continue;
        if (!m_store.meeting(id)) {
            // No meeting to tell its speakers to: the only copy of its audio, left alone.
            qCWarning(lcDiarization).noquote() << "analysis audio without a stored meeting stays:" << name;
            continue;
        }
        qCInfo(lcDiarization).noquote() << "telling apart the speakers of a meeting whose step was interrupted";
        orvoDiagnosticsLog(kDiagnosticsTag, QStringLiteral("resumed: meeting %1").arg(uuidText(id)));
        processMeeting(path, id);
        ++resumed;
    }
    return resumed;
}

void OrvoDiarizationStep::complete(const QUuid &meetingId, const QString &analysisPath,
                                   const speech::Diarization &outcome, bool keptAudioWhole)
{
    m_pending.remove(meetingId);
    std::set<QString> speakers;
    for (const speech::DiarizedTurn &turn : outcome.turns)
        speakers.insert(turn.speakerId);
    qCInfo(lcDiarization) << "diarized:" << speakers.size() << "speakers," << outcome.turns.size() << "turns";
    if (!outcome.turns.empty())
        applySpeakerTurns(speakerTurns(outcome), meetingId);
    retainAnalysisAudio(analysisPath, meetingId, keptAudioWhole);
    emit finished(meetingId);
}

void OrvoDiarizationStep::retainAnalysisAudio(const QString &analysisPath, const QUuid &meetingId, bool keptAudioWhole)
{
    const bool stored = m_store.meeting(meetingId).has_value();
    bool keep = keepsAnalysisAudio(keepAudioChosen(OrvoDeveloperSwitches::fromEnvironment(), m_defaults),
                                   orvoDiagnosticsEnabled(), stored);
    if (!keep && stored && !keptAudioWhole) {
        // The kept audio does not play to the end: this is the only full
        // copy of what was heard, and it stays beside the meeting.
        qCWarning(lcDiarization).noquote()
            << "the kept audio does not play to its end and could not be made again; the analysis audio stays "
               "beside the meeting";
        orvoDiagnosticsLog(kDiagnosticsTag,
                           QStringLiteral("kept analysis audio: meeting %1's kept audio does not play to its end")
                               .arg(uuidText(meetingId)));
        keep = true;
    }
    if (!keep) {
        QFile::remove(analysisPath);
        return;
    }
    const QString destination = m_store.analysisAudioFilePath(meetingId);
    if (QFileInfo(analysisPath) != QFileInfo(destination)) {
        platform::Folders::ensurePrivateDirectory(m_store.directory());
        if (!moveFileDurably(analysisPath, destination)) {
            // Kept where it lies: the only copy of the recording's audio.
            qCWarning(lcDiarization).noquote()
                << "the analysis audio could not be moved beside its meeting; it stays at" << analysisPath;
            return;
        }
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
