/*
 * Holds each recording passed to save() in a waiting list until it reports itself drained, then
 * hands it to store(). That either drops it with its files, or builds a meeting from it and writes
 * that to the history store. Success adds to the saved list and emits meetingSaved(); a failed
 * write is only logged.
 */
#include "recorder/OrvoRecordingSaver.h"

#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoMeeting.h"

#include <QLoggingCategory>

namespace ph::recorder {

Q_LOGGING_CATEGORY(lcSaver, "com.Tarnwick.Mirel.recorder.OrvoRecordingSaver", QtInfoMsg)

OrvoRecordingSaver::OrvoRecordingSaver(OrvoHistoryStore &history, std::function<bool()> keepAudio, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_keepAudio(std::move(keepAudio))
{ }

OrvoRecordingSaver::~OrvoRecordingSaver() = default;

void OrvoRecordingSaver::save(std::shared_ptr<OrvoRecording> recording)
{
    if (!recording)
        return;
    // Listed before draining is requested, since the callback may run at once and looks the
    // recording up here.
    m_waiting.append(recording);
    // The recording stores the callback, so capturing the shared pointer would make it keep itself
    // alive. The waiting list holds the ownership meanwhile.
    OrvoRecording *raw = recording.get();
    recording->drainPendingTranscriptions([this, raw] {
        for (qsizetype i = 0; i < m_waiting.size(); ++i) {
            if (m_waiting.at(i).get() == raw) {
                const std::shared_ptr<OrvoRecording> drained = m_waiting.takeAt(i);
                store(drained);
                return;
            }
        }
    });
}

void OrvoRecordingSaver::store(const std::shared_ptr<OrvoRecording> &recording)
{
    if (recording->lines().isEmpty()) {
        recording->discardKeptAudio();
        recording->discardAnalysisAudio();
        qCInfo(lcSaver, "Recording without lines let go");
        emit recordingDropped(recording->id());
        return;
    }
    const QUuid id = recording->id();
    std::optional<QString> audioFileName;
    // The setting is asked for now, not when the saver was made; an unset function means no.
    // Attaching has to come before the discard below, which forgets the path.
    if (recording->keptAudioPath() && m_keepAudio && m_keepAudio())
        audioFileName = m_history.attachAudio(*recording->keptAudioPath(), id);
    recording->discardKeptAudio(); // moved in, or not to be kept
    const QDateTime ended = recording->endedAt().value_or(QDateTime::currentDateTimeUtc());
    // A missing start is counted back from the end: 90 seconds ending at 10:00:00 give 09:58:30.
    const QDateTime started = recording->startedAt().value_or(ended.addSecs(-recording->durationSeconds()));
    const QString source = recording->sessionApp().isEmpty() ? QStringLiteral("Recording") : recording->sessionApp();
    const OrvoMeeting meeting = OrvoMeeting::make(id, started, ended, recording->durationSeconds(), source,
                                                  recording->lines(), std::nullopt, std::nullopt, audioFileName);
    if (!m_history.save(meeting)) {
        qCWarning(lcSaver, "The recorded meeting could not be stored");
        return;
    }
    qCInfo(lcSaver, "Recorded meeting stored: %lld lines, audio %s", qint64(meeting.lines.size()),
           audioFileName ? "kept" : "not kept");
    m_saved.append({id, recording->analysisAudioPath()});
    emit meetingSaved(id);
}

} // namespace ph::recorder
