#pragma once

// The post-call step of a saved meeting: tells the voices of its analysis
// recording apart (our own diarizer, on a low-priority worker thread), names
// the diarized speaker of each far-end line in the stored meeting, and keeps
// or deletes the analysis recording.
//
// The recording is the whole meeting's audio: it is moved beside the meeting
// as "<UUID>.analysis.wav" when the step starts, and kept there only when the
// user keeps audio ("orvoKeepAudio"), diagnostics are on and the meeting is
// still stored, or when the meeting's kept audio does not play to its end
// and cannot be made again from it (the analysis recording is then the only
// full copy); otherwise it is deleted once the step is done. A step the process did not live to finish
// leaves it there, and the next start does it (resumeInterrupted). Main
// thread only; the diarization and the check of the kept audio run on the
// worker.

#include "recorder/SpeakerAttribution.h"
#include "speech/Diarizer.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

namespace ph::platform {
class UserDefaults;
}

namespace ph::recorder {

class OrvoHistoryStore;

// Whether the analysis recording of a meeting stays on disk.
bool keepsAnalysisAudio(bool keepAudio, bool diagnostics, bool meetingStored);

class OrvoDiarizationStep : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker thread; returns the empty outcome on any failure
    // or when `stop` is set.
    using Diarize = std::function<speech::Diarization(const QString &path, const std::atomic<bool> &stop)>;

    struct Options
    {
        OrvoHistoryStore *store = nullptr; // OrvoHistoryStore::shared() when none
        platform::UserDefaults *defaults = nullptr; // UserDefaults::standard() when none
        Diarize diarize; // speech::Diarizer when none
    };

    explicit OrvoDiarizationStep(QObject *parent = nullptr);
    explicit OrvoDiarizationStep(Options options, QObject *parent = nullptr);
    // Stops diarizations in progress and deletes (or keeps, by the rule
    // above) their recordings before it returns.
    ~OrvoDiarizationStep() override;

    // The step over the shared store and settings.
    static OrvoDiarizationStep &shared();

    // Call once the meeting is stored, with the analysis recording the
    // recorder handed over: from here on the file belongs to this step,
    // which ends with it deleted or kept in every outcome. Returns at once;
    // finished(meetingId) tells when all is done.
    void processMeeting(const QString &analysisPath, const QUuid &meetingId);

    // The steps an earlier process left unfinished: each analysis recording
    // beside a stored meeting, when such files are not kept by choice, is
    // diarized now. Returns how many.
    int resumeInterrupted();

    // Meetings whose step has not finished yet.
    int pendingCount() const { return int(m_pending.size()); }

    // The main-thread halves of the step.
    // `keptAudioWhole`: the meeting's kept audio was read to the analysis
    // recording's length (or there is none).
    void retainAnalysisAudio(const QString &analysisPath, const QUuid &meetingId, bool keptAudioWhole = true);
    void applySpeakerTurns(const QList<SpeakerTurn> &turns, const QUuid &meetingId);

signals:
    void finished(const QUuid &meetingId);

private:
    void complete(const QUuid &meetingId, const QString &analysisPath, const speech::Diarization &outcome,
                  bool keptAudioWhole);

    OrvoHistoryStore &m_store;
    platform::UserDefaults &m_defaults;
    Diarize m_diarize;
    std::shared_ptr<std::atomic<bool>> m_stop;
    QHash<QUuid, QString> m_pending; // meeting -> its analysis recording
    QThreadPool m_worker;
};

} // namespace ph::recorder
