#pragma once

// What follows a stopped recording: once the recording's own windows have
// landed, its transcript is checked (too thin: refused; only recogniser
// filler: let go, in both cases with its audio deleted), matched against the
// calendar event it overlaps (company, attendees, the names known to be on
// the call), summarised on the summarizer's worker thread and stored as a
// meeting. The kept audio is moved in beside the meeting only after the
// meeting file was written; the analysis recording goes to the speaker step;
// commitments go to the thread store; then the usage event "meeting_saved",
// one upload run and the summary card.
//
// Everything a run reads comes from the recording it was handed (lines,
// duration, application, competitors, audio files), so a recording started
// while an earlier one is still being summarised changes nothing of it.
//
// A meeting that cannot be written is kept, with its transcript and the
// current paths of its audio files, in a private file of its own under
// "unsaved-meetings" in the application's state folder; every later run and
// recoverUnsaved() try to store it again (makePostRecording, called once at
// launch, schedules that).
//
// A recording is kept there too from the moment its audio files open
// ("<id>.recording.json": its lines so far, the windows being transcribed and
// those given up with their places in the audio, duration, times and the
// places of its audio files), rewritten as its windows start and land and
// removed once its meeting is stored (or its transcript, read over the whole
// audio, held too little speech); so a process that is killed or quits while
// recording or mid-run loses nothing: the next start finishes the recording
// from that file (recoverUnsaved), transcribing the windows it lacks from
// their places in the audio, and says so (interruptedRecordingFinished). A
// recording that cannot be transcribed yet (no speech model) waits, kept,
// until a model is there (retry). Audio files in the working-audio folder
// are never removed unless their meeting was stored or the user's word.
//
// These files are data, never paths to follow: a record names only its own
// files (a recording's audio in the working-audio folder by the names the
// recorder gives it, a meeting's own audio beside it), plain files that no
// other record names; a record that names anything else, a link, or one that
// is larger than any record written is refused: set aside beside itself,
// never followed, and the user told. A recording's record whose parts cannot
// be read is transcribed again from its audio, whole; one that cannot be
// read or used at all is too, its audio found by the recording's id that the
// record's name carries.
//
// Main thread; the calendar is read and the summary written on workers.

#include "recorderui/PostRecording.h"

#include "core/Json.h"
#include "recorder/OrvoMeeting.h"
#include "recorder/OrvoRecording.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace ph {
class Clock;
class TelemetryClient;
class Timer;
namespace platform {
class UserDefaults;
}
namespace meetings {
class OrvoCalendarService;
}
namespace intelligence {
class MeetingSummarizer;
class MeetingSyncUploader;
} // namespace intelligence
namespace recorder {
class OrvoDiarizationStep;
class OrvoHistoryStore;
class OrvoThreadStore;
} // namespace recorder
} // namespace ph

namespace ph::recorderui {

Q_DECLARE_LOGGING_CATEGORY(lcPostRecording)

class OrvoPostRecording
    : public QObject
    , public PostRecordingProcessor
{
    Q_OBJECT
public:
    // The meeting so far (lines, duration, times) and the names known to be
    // on the call; `done` gets the summary on the main thread.
    using Summarize = std::function<void(const recorder::OrvoMeeting &draft, const QStringList &knownNames,
                                         std::function<void(const recorder::OrvoSummary &)> done)>;
    // Transcribes the kept audio of a window given up during the recording
    // (16 kHz mono); `done` gets its text (empty: no speech) or why not, on
    // the main thread, unless `context` is gone by then.
    using TranscribeLater = std::function<void(std::vector<float> samples, QObject *context,
                                               std::function<void(const LaterText &)> done)>;

    // Every member left empty means the process's shared one.
    struct Dependencies
    {
        recorder::OrvoHistoryStore *history = nullptr;
        recorder::OrvoThreadStore *threads = nullptr;
        meetings::OrvoCalendarService *calendar = nullptr;
        recorder::OrvoDiarizationStep *diarization = nullptr;
        TelemetryClient *telemetry = nullptr;
        intelligence::MeetingSyncUploader *uploader = nullptr;
        platform::UserDefaults *defaults = nullptr; // the standard settings
        Clock *clock = nullptr;
        // Whether the kept audio stays with the meeting: the user's
        // "orvoKeepAudio" (or, in developer builds, PH_ORVO_KEEP_AUDIO).
        std::function<bool()> keepAudio;
        // A MeetingSummarizer of this object's own when empty.
        Summarize summarize;
        // Gets every new summary (the session's last one).
        std::function<void(const recorder::OrvoSummary &)> publishSummary;
        // Windows given up during the recording are transcribed from the
        // analysis audio before the transcript is judged; without it they
        // stay untranscribed.
        TranscribeLater transcribeLater;
        // Where unsaved meetings wait; "Parleyhound/unsaved-meetings" under
        // the state folder when unset.
        std::optional<QString> recoveryDirectory;
        // Where recordings write their audio; recorder::workingAudioDirectory()
        // when unset.
        std::optional<QString> workingAudioDirectory;
    };

    static constexpr int kCalendarWindowSeconds = 900;
    // A recording's audio that ends this much short of its length (or less)
    // ended with it: what lies past its end is nothing, not lost audio.
    static constexpr qint64 kAudioEndSlackMs = 1'000;
    // A recording whose windows were given up again because the computer was
    // too busy is run again by itself after this pause, doubled at every
    // try, kMostLaterTries times; then it waits for the user's Retry.
    static constexpr std::chrono::minutes kFirstLaterTry {1};
    static constexpr int kMostLaterTries = 4;
    static constexpr char kSaveFailedMessage[] = "Couldn't save the meeting";
    static constexpr char kDiskFullMessage[] = "Couldn't save the meeting: the disk is full";

    explicit OrvoPostRecording(Dependencies dependencies, QObject *parent = nullptr);
    // Waits for a calendar read in progress; runs still waiting end silently.
    ~OrvoPostRecording() override;

    void process(std::shared_ptr<recorder::OrvoRecording> recording, qint64 durationSeconds, Done done) override;
    void hold(const std::shared_ptr<recorder::OrvoRecording> &recording) override;
    void forget(const std::shared_ptr<recorder::OrvoRecording> &recording) override;
    void retry() override;
    QList<KeptRecording> keptRecordings() const override;
    void quitting() override;
    void close() override;

    // Stores the meetings kept after a failed save (their audio moved in,
    // their follow-up work started) and removes their recovery files; those
    // that still fail stay. Recordings kept by a process that ended mid-run
    // start their run again. Returns how many meetings were stored and
    // recordings restarted.
    int recoverUnsaved();
    // The audio files in the working-audio folder that no kept file names
    // and that were last written before `before`: logged and left where they
    // are (the only copy of something recorded).
    QStringList unclaimedWorkingAudio(const QDateTime &before) const;
    QString recoveryDirectory() const { return m_recoveryDir; }
    QString workingAudioDirectory() const { return m_workingAudioDir; }
    // The recording kept file of a held recording.
    QString heldRecordingPath(const QUuid &recordingId) const;

signals:
    // A recording kept by an earlier process has been dealt with (stored,
    // refused after its whole transcript, kept waiting, or not storable).
    void interruptedRecordingFinished(const ph::recorderui::PostRecordingOutcome &outcome);
    // A recording kept by an earlier process begins to be finished at this
    // start; interruptedRecordingFinished tells its end.
    void interruptedRecordingResumed();
    void keptRecordingsChanged();

private:
    struct Run;
    struct NearEvent;
    // A line of the recorder's diagnostics log about saving.
    static void noteSave(const QString &line);
    enum class Saved {
        No, // not written; kept for recovery
        Yes,
        WithoutAudio, // written, but its audio's name not yet; kept for recovery
    };
    // Transcribes the windows given up during the recording from its analysis
    // audio (read on a worker), one at a time, then transcriptReady.
    void catchUp(const std::shared_ptr<Run> &run);
    struct CatchUp;
    struct CatchUpPart;
    void catchUpNext(const std::shared_ptr<Run> &run, const std::shared_ptr<CatchUp> &state);
    // `part` none: every window is done, or the audio could not be read.
    void catchUpPart(const std::shared_ptr<Run> &run, const std::shared_ptr<CatchUp> &state,
                     const std::shared_ptr<CatchUpPart> &part);
    void transcriptReady(const std::shared_ptr<Run> &run);
    // What of the recording could not be kept (its audio's end, on a full
    // disk) and which part of the call has no transcript, as `outcome` says it.
    static void tellLoss(PostRecordingOutcome &outcome, const recorder::OrvoRecording &recording);
    void eventFound(const std::shared_ptr<Run> &run, const std::optional<NearEvent> &event);
    void store(const std::shared_ptr<Run> &run, const recorder::OrvoSummary &summary);
    // Writes the meeting, then moves its audio in and names it.
    Saved saveMeeting(recorder::OrvoMeeting &meeting, std::optional<QString> &keptAudio,
                      const std::optional<QString> &analysisAudio);
    void followUp(const recorder::OrvoMeeting &meeting, const std::optional<QString> &analysisAudio);
    bool keepForRecovery(const recorder::OrvoMeeting &meeting, const std::optional<QString> &keptAudio,
                         const std::optional<QString> &analysisAudio);
    void forgetRecovery(const QUuid &id);
    void writeHeld(const recorder::OrvoRecording &recording);
    // What a held recording waits for, when its run ended kept.
    std::optional<QString> waitingFor(const QUuid &recordingId) const;
    void release(const QUuid &recordingId);
    // A run is over: what it kept on disk goes only when nothing is left to do.
    void runEnded(const QUuid &recordingId, const PostRecordingOutcome &outcome);
    // Ends a run whose transcript is not whole yet: kept, waiting (for a
    // speech model, or to be tried again).
    void wait(const std::shared_ptr<Run> &run, PostRecordingOutcome::Kind kind, const QString &why);
    // Runs a held recording again; `said`: whether its outcome is told
    // (interruptedRecordingFinished) when it is kept again for the same reason.
    void runAgain(const std::shared_ptr<recorder::OrvoRecording> &recording, bool said);
    // The audio files named by the records read so far (their real paths).
    using Claimed = std::set<QString>;
    Claimed heldAudioFiles() const;
    // Takes up the recording a record kept (`fileName`: the record's path).
    bool restartKept(const Json &record, const QString &fileName, Claimed &claimed);
    // Takes up a recording whose record cannot be read from its audio files
    // in the working-audio folder (named by its id), transcribed whole.
    bool restartFromAudio(const QUuid &id, Claimed &claimed);
    void resume(const std::shared_ptr<recorder::OrvoRecording> &recording, qsizetype lines, qsizetype untranscribed);
    // The window that covers all of a recording's audio.
    static recorder::OrvoRecording::UntranscribedWindow wholeAudio(const std::optional<qint64> &audioMs);
    // How much audio a recording's files hold, in whole seconds, read from
    // what was written (its analysis audio, which holds what its kept audio
    // holds), not from its own count: audio let go on a full disk is not
    // in it. None without the file.
    static std::optional<qint64> writtenAudioSeconds(const recorder::OrvoRecording &recording);
    // The audio file a record names under `key`, when it is one the record
    // may name: a recording's own file in the working-audio folder (by the
    // names the recorder gives them) or, for a meeting's record, that
    // meeting's own audio beside it; a plain file, not a link, not named by
    // another record. None when nothing is there. Anything else throws: the
    // record is refused.
    std::optional<QString> recordAudio(const Json &holder, const char *key, const std::optional<QUuid> &meetingId,
                                       Claimed &claimed) const;
    // Sets the record aside and tells the user; `thenHear`, once it is
    // aside, may take its recording up from the audio (true when it did).
    void refuse(const QString &file, const QString &why, const std::function<bool()> &thenHear = {});
    // The sentence for the last failed save: the disk is full, or not.
    QString saveFailureMessage() const;
    void noteUnsaved(const recorder::OrvoMeeting &meeting, const QString &state);
    QStringList namedAudioFiles() const;

    recorder::OrvoHistoryStore &m_history;
    recorder::OrvoThreadStore &m_threads;
    meetings::OrvoCalendarService &m_calendar;
    recorder::OrvoDiarizationStep &m_diarization;
    TelemetryClient &m_telemetry;
    intelligence::MeetingSyncUploader *m_uploader;
    platform::UserDefaults &m_defaults;
    Clock &m_clock;
    std::function<bool()> m_keepAudio;
    Summarize m_summarize;
    std::function<void(const recorder::OrvoSummary &)> m_publishSummary;
    TranscribeLater m_transcribeLater;
    QString m_recoveryDir;
    QString m_workingAudioDir;
    bool m_closing = false;
    // The stopped recordings kept on disk until their run ends.
    std::map<QUuid, std::shared_ptr<recorder::OrvoRecording>> m_held;
    // Held recordings whose run ended without a meeting, and why (the state
    // the menus show); run again by retry().
    std::map<QUuid, QString> m_waiting;
    // Held recordings that had been stopped before the application quit
    // (their record says so for the next start).
    std::set<QUuid> m_stoppedBeforeQuit;
    // Held recordings tried again by themselves: how often so far, and the
    // timer of the next try.
    struct LaterTry
    {
        int tries = 0;
        std::unique_ptr<Timer> timer;
    };
    std::map<QUuid, LaterTry> m_laterTries;
    // Meetings that failed to save and could not be kept apart either: their
    // recording's own file keeps them.
    std::set<QUuid> m_journalOnly;
    // Meetings kept apart because they (or their audio) could not be stored.
    std::map<QUuid, KeptRecording> m_unsaved;
    std::unique_ptr<intelligence::MeetingSummarizer> m_ownSummarizer;
    QThreadPool m_calendarPool;
};

} // namespace ph::recorderui
