#pragma once

#include "dictation/DictationInterfaces.h"
#include "dictation/DictationTranscriber.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::platform::audio {
class AudioServer;
}

namespace ph::dictation {

class AudioRecorder;
class KeptTakes;
class ModeController;
class ModeScroller;
class PreferencesStore;

// One dictation from the hotkey press to the text landing where the user was
// typing. A start checks, in order, the microphone grant, a microphone, that
// text can be inserted and that the stored provider has a route; then it
// notes the focused window as the take's own target, starts the recorder and
// shows the heads-up display with the mode and the live level. A stop ends
// the take, drops empty or silent ones, wraps the samples as WAV and hands
// them to the routes; the final text goes to the inserter with the take's
// target and into the history, or, in action mode, to the action handler.
// A take whose transcription fails is kept (KeptTakes) and the display says
// so; after each take that is transcribed, the kept ones are tried again.
//
// While a take records, the mode wheel (scrolling over the display) steps
// through the modes and a middle click returns to the default one; the
// display follows. An action-mode take for which no action can be taken is
// inserted as text. Without a microphone the start is refused with an alert
// that offers the desktop's sound settings.
//
// Takes overlap: a new one may record while an earlier one is transcribed.
// Each keeps its own target, and only the newest take drives the display.
// A stop that arrives while the start still waits (the microphone grant)
// ends that take before anything is recorded. Main thread only; nothing
// about a take's words or its window's title is logged but counts and the
// window's class.
class DictationCoordinator : public QObject
{
    Q_OBJECT
public:
    // Asks for the microphone; `done(true)` when granted. Called on the main
    // thread, answers on it.
    using MicrophoneAccess = std::function<void(std::function<void(bool granted)> done)>;
    // Keeps a dictated text with its target (the transcript history).
    using HistoryWriter = std::function<void(const QString &text, const DictationTarget &target)>;

    struct Dependencies
    {
        PreferencesStore *preferences = nullptr; // required
        DictationTranscriber *transcriber = nullptr; // required
        TextInserter *inserter = nullptr; // required
        FrontWindowProbe *probe = nullptr; // none: no target known
        DictationActionHandling *actions = nullptr; // none: the unavailable handler
        // The presenter at the moment of each call; none: nothing is shown.
        std::function<DictationFeedbackPresenting *()> feedback;
        platform::audio::AudioServer *audioServer = nullptr; // the shared server when none
        AudioRecorder *recorder = nullptr; // one of its own when none
        MicrophoneAccess microphone; // the capture permission service when empty
        HistoryWriter history; // the transcript history when empty
        // Where failed takes wait; none: a store of its own in the default
        // folder over the transcriber and the transcript history.
        KeptTakes *keptTakes = nullptr;
        ModeController *modes = nullptr; // ModeController::shared() when none
        std::function<QString()> activeModeName; // the mode controller's when empty
        ModeScroller *scroller = nullptr; // none: no mode wheel
        // The "No microphone found" alert; empty: the display's error line.
        std::function<void()> noMicrophoneAlert;
        Clock *clock = nullptr; // the level meter's; the shared clock when none
        // The start (false) and stop (true) sounds; none: silent.
        std::function<void(bool stop)> cue;
    };

    static constexpr float kSilencePeak = 0.005f;

    explicit DictationCoordinator(Dependencies dependencies, QObject *parent = nullptr);
    ~DictationCoordinator() override;

    void start();
    void stop();
    // Disarming: a take being started or recorded ends and is discarded, the
    // display hides, and results still on their way are dropped.
    void shutDown();

    bool isInFlight() const { return m_recording.has_value(); }
    bool isStarting() const { return m_starting.has_value(); }
    int transcriptionsPending() const { return m_pending; }
    AudioRecorder &recorder() { return *m_recorder; }

signals:
    // A take ended: inserted, handed to the actions, dropped or failed.
    void takeFinished();

private:
    struct Take
    {
        quint64 id = 0;
        DictationTarget target;
        bool stopRequested = false;
    };

    DictationFeedbackPresenting *feedback() const;
    ModeController &modes() const;
    bool hudEnabled() const;
    void refuse(const QString &logLine, const QString &shown, bool audioCategory = false);
    void refuseWithoutMicrophone(const QString &logLine);
    void showMode();
    void showNote(const QString &note);
    void continueStart(quint64 id);
    void endStarting(const QString &logLine);
    void meterLevels();
    void handleTranscript(const Take &take, const TranscriptOutcome &outcome);
    void handleError(const Take &take, const QByteArray &wav, const TranscriptionFailure &failure);
    void insert(const Take &take, const QString &text);
    void finishTake(const Take &take, bool hide);
    bool ownsDisplay(const Take &take) const { return take.id == m_displayOwner; }

    Dependencies m_deps;
    std::unique_ptr<AudioRecorder> m_ownRecorder;
    AudioRecorder *m_recorder = nullptr;
    std::unique_ptr<UnavailableDictationActions> m_ownActions;
    std::unique_ptr<KeptTakes> m_ownKeptTakes;
    std::unique_ptr<Timer> m_meter;
    std::optional<Take> m_starting;
    std::optional<Take> m_recording;
    quint64 m_nextId = 1;
    quint64 m_displayOwner = 0;
    int m_pending = 0;
    bool m_shutDown = false;
};

} // namespace ph::dictation
