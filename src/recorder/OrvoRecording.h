#pragma once

// One recording of the coordinator, from its start to the end of its last
// window: the lines, the window transcriptions still running, the audio
// files and the times. While the session runs the coordinator fills it; at
// stop it is handed over whole and no later session touches it, so a
// recording that starts at once never takes the previous one's lines, windows
// or files. Main thread only.

#include "recorder/TranscriptLine.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace ph::recorder {

class OrvoRecording : public QObject
{
    Q_OBJECT
public:
    // A window whose transcription was given up (it took far longer than the
    // audio it holds, or the application closed meanwhile): its audio stays
    // in the recording's files, at these times from the recording's start.
    struct UntranscribedWindow
    {
        TranscriptLine::Speaker side = TranscriptLine::Speaker::Me;
        std::optional<qint64> startMs;
        std::optional<qint64> endMs;
        bool operator==(const UntranscribedWindow &) const = default;
    };
    // Where the recording's audio ends when the disk that held it was still
    // full as the application closed: its files keep only the first `keptMs`
    // of the `recordedMs` it recorded; the rest could not be kept.
    struct AudioCut
    {
        qint64 keptMs = 0;
        qint64 recordedMs = 0;
        bool operator==(const AudioCut &) const = default;
    };

    explicit OrvoRecording(QString sessionApp = {}, QObject *parent = nullptr);
    ~OrvoRecording() override;

    QUuid id() const { return m_id; }
    // What started the recording (the meeting application), empty when
    // started by hand.
    QString sessionApp() const { return m_sessionApp; }
    const QList<TranscriptLine> &lines() const { return m_lines; }
    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    std::optional<QDateTime> endedAt() const { return m_endedAt; }
    qint64 durationSeconds() const { return m_durationSeconds; }
    // The kept (AAC) recording and the 16 kHz analysis recording, once the
    // recording has ended and when they were written.
    std::optional<QString> keptAudioPath() const { return m_keptAudioPath; }
    std::optional<QString> analysisAudioPath() const { return m_analysisAudioPath; }
    // The competitor names the recording listened for (the prompt's).
    const QStringList &competitors() const { return m_competitors; }
    // Window transcriptions that have not landed yet, and where those with
    // a known place lie in the audio.
    int pendingTranscriptions() const { return m_pending; }
    const QList<UntranscribedWindow> &inFlightWindows() const { return m_inFlight; }
    // Still capturing: its audio files are open and being written (also
    // after the end, while its last audio waits for room on the disk).
    bool isCapturing() const { return m_capturing; }
    // Ended on a full disk: its last audio waits in memory for room, its
    // files not yet complete.
    bool audioWaitsForRoom() const { return m_audioWaits; }
    const QList<UntranscribedWindow> &untranscribedWindows() const { return m_untranscribed; }
    // Its audio's end could not be kept (none: its files hold all of it).
    std::optional<AudioCut> audioCut() const { return m_cut; }
    // The call from here on (ms from the recording's start) has no
    // transcript: the audio of windows that were not transcribed is not in
    // the recording's files. None: every window was transcribed or can be.
    std::optional<qint64> noTranscriptFromMs() const { return m_noTranscriptFrom; }
    bool isFinished() const { return m_endedAt.has_value(); }
    // Read back from its saved state by a later process.
    bool isRestored() const { return m_restored; }

    // Calls `done` once every window started for this recording has landed
    // and its audio files are complete (at once when nothing is pending).
    void drainPendingTranscriptions(std::function<void()> done);

    // Removes a file (ignoring errors) and forgets its path.
    void discardKeptAudio();
    void discardAnalysisAudio();

    // The coordinator's side.
    void setStartedAt(const QDateTime &at) { m_startedAt = at; }
    void clearLines();
    void appendLine(const TranscriptLine &line);
    void setCompetitors(const QStringList &names) { m_competitors = names; }
    // The recording's audio files were opened: written from now on, named
    // here at once so that they outlive a process that ends mid-recording.
    void audioOpened(std::optional<QString> keptAudioPath, std::optional<QString> analysisAudioPath);
    // A window went to the recognizer; `where` is its place in the audio.
    void windowStarted(const UntranscribedWindow &where);
    void windowLanded(const UntranscribedWindow &where);
    // A window whose place is not known.
    void windowStarted() { windowStarted(UntranscribedWindow()); }
    void windowLanded() { windowLanded(UntranscribedWindow()); }
    // A window given up: it lands without a line.
    void windowGivenUp(const UntranscribedWindow &window);
    // A window given up earlier was transcribed from its kept audio: it is
    // no longer untranscribed, and its line (none when it held no speech)
    // takes its place among the lines by its start time.
    void windowTranscribedLater(const UntranscribedWindow &window, const std::optional<TranscriptLine> &line);
    // Several windows transcribed together (their audio overlapped): all of
    // them go and the line takes their place; `rest`, when set, is what of
    // them is still to transcribe (a long stretch is transcribed in parts).
    void windowsTranscribedLater(const QList<UntranscribedWindow> &windows, const std::optional<TranscriptLine> &line,
                                 const std::optional<UntranscribedWindow> &rest = std::nullopt);
    // Windows whose audio is not in the recording's files (past the end of
    // what was written): they go, never to be transcribed, and the call from
    // `fromMs` on has no transcript.
    void windowsLost(const QList<UntranscribedWindow> &windows, qint64 fromMs);
    // What was transcribed of a window ends at `fromMs`: its audio stops there.
    void transcriptLostFrom(qint64 fromMs);
    // The audio's end could not be kept: the windows not transcribed, and
    // those given up from now on, keep only their part within `cut.keptMs`;
    // what lies past it is lost.
    void cutAudio(const AudioCut &cut);
    // A recording read back from its saved state: finished, nothing pending.
    void restore(const QUuid &id, const QList<TranscriptLine> &lines, const QList<UntranscribedWindow> &untranscribed);
    // The recording ended; `audioWaits`: its files are completed later
    // (audioWritten), once the disk has room for what waits.
    void finish(const QDateTime &endedAt, qint64 durationSeconds, std::optional<QString> keptAudioPath,
                std::optional<QString> analysisAudioPath, bool audioWaits = false);
    void audioWritten();

signals:
    void linesChanged();
    // A window was given up (untranscribedWindows grew).
    void windowGivenUpChanged();
    // A window went to the recognizer or landed (inFlightWindows changed).
    void windowsInFlightChanged();
    // audioOpened() was called.
    void audioFilesOpened();
    // finish() was called, or audioWritten() after it.
    void finished();
    // Every pending window has landed and the audio files are complete.
    void drained();

private:
    void notifyIfDrained();
    // The part of `window` within the audio kept (none: none of it is);
    // what lies past it has no transcript.
    std::optional<UntranscribedWindow> withinKeptAudio(const UntranscribedWindow &window);

    QUuid m_id;
    QString m_sessionApp;
    QList<TranscriptLine> m_lines;
    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_endedAt;
    qint64 m_durationSeconds = 0;
    std::optional<QString> m_keptAudioPath;
    std::optional<QString> m_analysisAudioPath;
    QStringList m_competitors;
    QList<UntranscribedWindow> m_untranscribed;
    QList<UntranscribedWindow> m_inFlight;
    std::optional<AudioCut> m_cut;
    std::optional<qint64> m_noTranscriptFrom;
    int m_pending = 0;
    bool m_capturing = false;
    bool m_audioWaits = false;
    bool m_restored = false;
    std::vector<std::function<void()>> m_drainWaiters;
};

} // namespace ph::recorder
