#pragma once

// What follows a stopped recording, as the widget's controller sees it: one
// run per finished recording (handed over at stop, so it never reads the next
// recording's lines or files), ending once with an outcome. Runs are neither
// queued nor cancelled; several may overlap.

#include "intelligence/SummaryCardContent.h"
#include "recorder/OrvoSummary.h"
#include "speech/SpeechRecognizer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ph::recorder {
class OrvoRecording;
}

namespace ph::recorderui {

// A window's text transcribed after the recording (empty: no speech), or why
// not.
using LaterText = Expected<QString, speech::TranscriptionError>;

struct PostRecordingOutcome
{
    enum class Kind {
        Stored, // the meeting is stored: its summary and card
        Refused, // the whole audio was transcribed and held too little speech; nothing stored, audio gone
        FillerOnly, // only recogniser filler; nothing stored, audio gone
        SaveFailed, // the meeting could not be written; kept with its audio for another try
        // Not all of it could be transcribed for want of a speech model;
        // kept, finished once one is there.
        WaitingForModel,
        // Parts of it could not be transcribed (given up again on a busy
        // computer, or failed); kept, tried again (message: why).
        NotAllTranscribed,
        SavedLater, // a meeting whose save had failed is stored now (said once)
        SetAside, // a kept record that cannot be used: set aside, untouched (keptAt: where)
    };
    Kind kind = Kind::Refused;
    std::optional<QUuid> meetingId; // Stored
    std::optional<recorder::OrvoSummary> summary; // Stored
    intelligence::SummaryCardContent card; // Stored
    QString message; // SaveFailed, NotAllTranscribed: the error bar's sentence
    // SaveFailed, WaitingForModel, NotAllTranscribed: the folder that keeps
    // it; Stored: the folder where its audio stays when it could not be moved
    // in; SetAside: the file set aside
    QString keptAt;
    // Stored, WaitingForModel, NotAllTranscribed: how long the recording's
    // audio is, and whether that audio is kept with the meeting
    std::optional<qint64> audioSeconds;
    bool audioKept = false;
    // Stored, WaitingForModel, NotAllTranscribed, Refused, FillerOnly: the
    // disk was full when the application closed and the end of the
    // recording's audio could not be kept: how long its audio was
    // (audioSeconds: how much of it the files keep). None: none was let go.
    std::optional<qint64> recordedSeconds;
    // The same kinds: the call from here on (seconds from its start) has no
    // transcript, its audio lost before it was transcribed.
    std::optional<qint64> noTranscriptFromSeconds;
    // SetAside: the record's recording is transcribed again from its audio
    bool heardAgain = false;
    // The recording had been kept, waiting, by an earlier run (its stop was
    // not interrupted): the user was told then.
    bool waited = false;
    // The recording had been stopped before the application last quit: the
    // quit left only what follows a stop to do, and interrupted no recording.
    bool stoppedBeforeQuit = false;
};

// What the user is told of a recording that an earlier process left
// unfinished, or that waited, kept, once this run has dealt with it: a title
// and one sentence that say truthfully what became of it. Nothing (an empty
// title) for a kept recording that still waits: it was told when it began
// to wait, and the menus list it.
struct RecoveryNotice
{
    QString title;
    QString sentence;
};
RecoveryNotice recoveryNotice(const PostRecordingOutcome &outcome);

// A recording kept on disk that is not a stored meeting yet, as the tray
// menu and the settings list it.
struct KeptRecording
{
    QUuid id;
    std::optional<QDateTime> startedAt;
    qint64 durationSeconds = 0;
    QString state; // one short sentence: what it waits for
    bool operator==(const KeptRecording &) const = default;
};

class PostRecordingProcessor
{
public:
    using Done = std::function<void(const PostRecordingOutcome &outcome)>;
    virtual ~PostRecordingProcessor() = default;

    // Turns the finished recording into a stored meeting; `done` runs once,
    // on the main thread.
    virtual void process(std::shared_ptr<recorder::OrvoRecording> recording, qint64 durationSeconds, Done done) = 0;

    // A stopped recording that will be processed once its windows have
    // landed: from now on what it holds must survive the process ending.
    virtual void hold(const std::shared_ptr<recorder::OrvoRecording> &recording) { (void)recording; }

    // A recording let go without being processed (too short to keep): what
    // was kept on disk for it goes.
    virtual void forget(const std::shared_ptr<recorder::OrvoRecording> &recording) { (void)recording; }

    // A speech model is there now, or the user asked to try again: kept
    // recordings and meetings that could not be stored are run again.
    virtual void retry() { }

    // The recordings kept on disk that are not stored meetings yet.
    virtual QList<KeptRecording> keptRecordings() const { return {}; }

    // The application begins to quit, before any recording is stopped for
    // it: the recordings stopped by now were the user's (or their call's) to
    // stop, and are said to be so at the next start.
    virtual void quitting() { }

    // The application quits: runs stop where they are and what they hold is
    // kept, to be finished at the next start.
    virtual void close() { }
};

// The application's processing over the process's shared stores and
// services; `publishSummary` gets every new summary (the session's last one).
// `transcribeLater`, when set, transcribes windows given up during a
// recording from their kept audio (see OrvoPostRecording::TranscribeLater).
std::unique_ptr<PostRecordingProcessor> makePostRecording(
    std::function<void(const recorder::OrvoSummary &)> publishSummary,
    std::function<void(std::vector<float> samples, QObject *context, std::function<void(const LaterText &)> done)>
        transcribeLater
    = {});

} // namespace ph::recorderui
