#pragma once

// The listen session: runs one live-coached call at a time. It owns the call's
// audio capture, the live-coach socket with its encoder, the legacy
// transcription socket, the backend call record and the legacy and
// progression sockets, and connects them to the live-call state.
//
// Two modes, read from AppConfig::useLiveCoachBackend() at every start and
// stop: live-coach (both sides encoded and streamed to the live-coach socket,
// its frames routed into the live-call state, a listen-only progression
// socket beside it) or legacy (stereo chunks to the transcription socket, its
// transcripts posted to the backend call, insights from the legacy socket).
//
// The live-coach socket's frames reach the live-call state through one
// livecall::FrameRouter; what the session itself needs of them (readiness,
// the summary, the socket's close) it hears from the socket's signals.
//
// In legacy mode the transcription socket and the legacy live-call socket
// open before the call record exists: what they deliver meanwhile (a server
// may send its first insight the moment the socket opens) is held, in order,
// and handed on once the call is wired. The live-coach and progression
// sockets open once it is.
//
// A start that fails releases everything it opened: the capture, the sockets
// and the backend call it created.
//
// The session hears the capture's health: a side lost while the other goes
// on, or the wait for a sound server that went away, is shown on the
// live-call state; when the capture cannot go on at all the session ends the
// call itself and tells its owner why (captureLost).
//
// The backend going away mid-call does not end the call: the call's sockets
// (the live-coach socket, or in legacy mode the legacy live-call socket and
// the transcription socket) are dialled again with growing pauses while the
// live-call state names the lost connection (coachConnectionLost for the
// coach's socket, transcriptionConnectionLost for the transcription socket),
// and the progression socket is dialled again as well. The socket that
// carries the call's audio to be transcribed live (the transcription socket,
// or the live-coach socket) lets some of it go when its link is too slow for
// it, and the live-call state says so (transcriptionTooSlow). The end of the call is
// asked of the backend again until it answers (unfinishedCalls). Main thread
// only; every timer (the socket's ping and summary wait, the 60 s rule and the
// 30 s summary recovery) runs on the given Clock.

#include "core/APIError.h"
#include "core/NetworkClient.h"
#include "livecoach/WireMessages.h"
#include "recorder/CallKindStore.h"
#include "records/CallSession.h"
#include "records/CallSummary.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ph {
class AuthManager;
class Clock;
class Timer;
class WebSocketClient;
} // namespace ph
namespace ph::capture {
class AudioCaptureService;
struct AudioCaptureError;
} // namespace ph::capture
namespace ph::platform {
class UserDefaults;
}
namespace ph::platform::audio {
class AudioServer;
}
namespace ph::livecall {
class FrameRouter;
class LiveCallState;
class PreCallState;
} // namespace ph::livecall

namespace ph::livecoach {
class CallLifecycleService;
class GladiaService;
class LiveCoachAudioEncoder;
class LiveCoachWebSocketService;
} // namespace ph::livecoach

namespace ph::listen {

class SocketRedial;

using recorder::CallKind;
using recorder::CallKindStore;

using livecoach::CallLifecycleService;
using livecoach::GladiaService;
using livecoach::LiveCoachAudioEncoder;
using livecoach::LiveCoachCloseCode;
using livecoach::LiveCoachWebSocketService;

// The far end's speech gate. Nothing feeds it yet: its thresholds are data,
// and the session only resets it when a live-coach call stops.
struct ProspectVAD
{
    static constexpr float enterThreshold = 0.03f;
    static constexpr float leaveThreshold = 0.01f;
    static constexpr std::chrono::milliseconds chunkInterval {120};
    static constexpr int silenceHoldChunks = 4;
    bool isSpeaking = false;
    int belowCount = 0;
};

// The outcome of one summary poll.
namespace SummaryPollSchedule {
enum class Result { Success, NotReady, Denied, Transient, DecodeFailure };
QString name(Result result);
// Delays between polls; 5 s after the last; no poll later than 30 s.
inline constexpr std::chrono::milliseconds delays[]
    = {std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(3)};
inline constexpr std::chrono::milliseconds laterDelay = std::chrono::seconds(5);
inline constexpr std::chrono::milliseconds limit = std::chrono::seconds(30);
} // namespace SummaryPollSchedule

// Why a start failed, with the sentence the user sees.
struct ListenStartError
{
    enum class Kind { Busy, Capture, Transcription, CallRecord, NoToken, SocketURL };
    Kind kind;
    QString message;
};

class ListenOrchestrator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool coachStalled READ coachStalled NOTIFY coachStalledChanged)
    Q_PROPERTY(bool coachConnectionLost READ coachConnectionLost NOTIFY coachConnectionLostChanged)
public:
    static constexpr std::chrono::milliseconds kLongSession {60'000};
    // The live coach said nothing (not a frame, not a pong) for this long
    // while the call's audio went to it: it is shown as stalled until it
    // speaks again.
    static constexpr std::chrono::milliseconds kCoachSilence {8'000};
    // Calls whose summary could not be had, or whose end the backend did not
    // hear, are asked again this often while the application runs (and at
    // the next call's start), until the backend answers.
    static constexpr std::chrono::milliseconds kUnfinishedRetry {60'000};
    // Where those calls wait across restarts: a list of {"callId", "sessionId",
    // "endedAt"} (the time the call ended, sent again as it was; entries kept
    // before it was stored have none and are ended at the time of the retry).
    static constexpr char kUnfinishedCallsKey[] = "liveCoachUnfinishedCalls";
    static constexpr std::chrono::milliseconds kStopSummaryTimeout {3'000};
    // Frames a start holds at most until its call is wired (a server may talk
    // before the call record exists); later ones are dropped.
    static constexpr size_t kHeldUntilWiredLimit = 256;

    struct Options
    {
        Clock *clock = nullptr; // Clock::shared()
        platform::audio::AudioServer *audioServer = nullptr; // the shared server
        platform::UserDefaults *defaults = nullptr; // the standard settings
        QUrl legacySocketBase; // defaultLegacySocketBase() when empty
        CallKindStore *callKinds = nullptr; // CallKindStore::shared()
        std::optional<bool> liveCoachV2; // AppConfig::useLiveCoachV2()
    };

    explicit ListenOrchestrator(QObject *parent = nullptr);
    explicit ListenOrchestrator(const Options &options, QObject *parent = nullptr);
    ~ListenOrchestrator() override;

    // The call the session runs, or why it could not start.
    using StartResult = Expected<records::CallSession, ListenStartError>;
    using StartDone = std::function<void(const StartResult &result)>;
    // Starts a session; `done` gets the call once the session is live (also
    // when one already runs), or the failure after everything was released.
    // `auth` supplies the sockets' access token. The pre-call state's prepared
    // call id is consumed whatever the outcome.
    void startListening(const NetworkClient &client, AuthManager *auth, livecall::LiveCallState *liveCallState,
                        livecall::PreCallState *preCallState, StartDone done = {});
    // Ends the session; `done` runs when everything is closed and the backend
    // call ended (never fails).
    void stopListening(std::function<void()> done = {});
    void setPaused();

    bool isListening() const { return m_isListening; }
    bool isPaused() const { return m_isPaused; }
    bool isStarting() const { return m_starting; }
    bool isStopping() const { return m_stopping; }
    // The running (or last) session streams to the live coach; otherwise it
    // is a legacy session, whose socket sends no call summary.
    bool isLiveCoachMode() const { return m_liveCoachMode; }
    const std::optional<records::CallSession> &callSession() const { return m_callSession; }
    CallKind callKind() const { return m_callKind; }
    bool isRecoveringSummary() const { return m_recoveryRunning; }
    bool coachStalled() const { return m_coachStalled; }
    // The call's coach socket (the live-coach socket, or in legacy mode the
    // legacy live-call socket) lost its connection and is being dialled again.
    bool coachConnectionLost() const { return m_coachConnectionLost; }
    // The same for a legacy call's transcription socket.
    bool transcriptionConnectionLost() const { return m_transcriptionConnectionLost; }
    // The call's audio socket (legacy mode: the transcription socket) lets
    // audio go: its link does not carry it as fast as it comes.
    bool transcriptionTooSlow() const { return m_transcriptionTooSlow; }
    // The calls kept for another try: "call:<id>" for an end not heard,
    // "session:<id>" for a summary not had.
    QStringList unfinishedCalls() const;
    // Asks the backend again, through `client`, about the calls an earlier
    // run kept (at once, then every kUnfinishedRetry until it answers); the
    // owner calls it once it has a signed-in client, before any call.
    void resumeUnfinished(const NetworkClient &client);
    const ProspectVAD &prospectVAD() const { return m_prospectVAD; }

    // The owned services (for the owner's views and for tests).
    capture::AudioCaptureService &audioCaptureService() { return *m_capture; }
    LiveCoachWebSocketService &liveCoachSocket() { return *m_liveCoachWS; }
    LiveCoachAudioEncoder &encoder() { return *m_encoder; }
    GladiaService &gladiaService() { return *m_gladia; }
    WebSocketClient &liveCallSocket() { return *m_liveCallWebSocket; }
    WebSocketClient &progressionSocket() { return *m_progressionWebSocket; }
    livecall::FrameRouter &frameRouter() { return *m_router; }

signals:
    void isListeningChanged(bool listening);
    void isPausedChanged(bool paused);
    // The service closed the live-coach socket: any close code, the normal
    // 1000 included. A code with a user message ends the call for the owner.
    void liveCoachClosed(const ph::livecoach::LiveCoachCloseCode &code, const QString &reason);
    // The call's summary, from the socket or recovered over REST; `callId` is
    // the backend's id of the call it sums up, empty when not known (the
    // summary of a call from an earlier run).
    void callSummaryReady(const ph::records::CallSummary &summary, const QString &callId = QString());
    // A long call's summary is on its way (the socket said so, or the REST
    // recovery started).
    void summaryPreparing();
    // No summary is coming for the last call (also raised by every start, to
    // reset what the owner shows).
    void summaryUnavailable();
    // The capture could not go on (every side lost, or the sound server did
    // not come back): the session ends the call; `message` says why, for the
    // owner to show.
    void captureLost(const QString &message);
    // The live coach went silent mid-call (true), or spoke again (false).
    void coachStalledChanged(bool stalled);
    // The call's coach socket lost its connection (true), or it is back.
    void coachConnectionLostChanged(bool lost);

private:
    struct StartRun;

    void startCapture(std::shared_ptr<StartRun> run);
    void startTranscription(std::shared_ptr<StartRun> run);
    void createCallRecord(std::shared_ptr<StartRun> run);
    void wire(std::shared_ptr<StartRun> run);
    void failStart(std::shared_ptr<StartRun> run, ListenStartError error);
    void setCallSession(const records::CallSession &session);

    void connectLegacyLiveCallSocket(AuthManager *auth);
    // The capture's stereo chunks to the transcription socket; its
    // transcripts are taken from the start on (postTranscript).
    void wireLegacyCallbacks();
    // Runs `delivery` (what a call's socket delivered) now, or, while the
    // start has not wired the call yet, once it has.
    void deliverWhenWired(std::function<void()> delivery);
    // Posts a transcript to the running call (dropped while paused).
    void postTranscript(const records::TranscriptionSegment &segment);
    void connectProgressionSocket(AuthManager *auth);
    void wireLiveCoachCallbacks(const records::CallSession &session);
    void sendCallKindChange(CallKind kind);
    void clearCaptureCallbacks();
    void onCaptureHealthChanged();
    void onCaptureFailed(const capture::AudioCaptureError &error);

    void finishStop(std::function<void()> done);
    void recoverSummary(const QString &sessionId, const NetworkClient &client);
    void recoveryPoll(quint64 generation, const QString &sessionId, int attempt);
    using PollResult = Expected<records::CallSummary, SummaryPollSchedule::Result>;
    void pollSummaryOnce(const QString &sessionId, std::function<void(const PollResult &result)> done);
    void pollSummaryOnce(const NetworkClient &client, const QString &sessionId,
                         std::function<void(const PollResult &result)> done);
    void cancelRecovery();
    void noteCoachHeard();
    void setCoachStalled(bool stalled);
    void setCoachConnectionLost(bool lost);
    void setTranscriptionConnectionLost(bool lost);
    void setTranscriptionTooSlow(bool tooSlow);
    void disarmRedials();
    void keepUnfinished(const std::optional<QString> &callId, const std::optional<QString> &sessionId,
                        const QString &endedAt = {});
    void retryUnfinished();
    void armUnfinishedRetry();

    void setListening(bool listening);
    void setPausedState(bool paused);

    Clock &m_clock;
    platform::UserDefaults &m_defaults;
    QUrl m_legacySocketBase;
    CallKindStore &m_callKinds;

    std::unique_ptr<capture::AudioCaptureService> m_capture;
    std::unique_ptr<GladiaService> m_gladia;
    std::unique_ptr<CallLifecycleService> m_callLifecycle;
    std::unique_ptr<WebSocketClient> m_liveCallWebSocket;
    std::unique_ptr<LiveCoachWebSocketService> m_liveCoachWS;
    std::unique_ptr<LiveCoachAudioEncoder> m_encoder;
    std::unique_ptr<WebSocketClient> m_progressionWebSocket;
    std::unique_ptr<livecall::FrameRouter> m_router;
    ProspectVAD m_prospectVAD;
    // Live for one session each.
    QMetaObject::Connection m_callKindChanges;
    QMetaObject::Connection m_cueFeedback;
    QMetaObject::Connection m_transcripts;
    // What the call's sockets delivered before the start wired the call.
    std::vector<std::function<void()>> m_heldUntilWired;

    bool m_isListening = false;
    bool m_isPaused = false;
    std::shared_ptr<std::atomic<bool>> m_pausedForAudio = std::make_shared<std::atomic<bool>>(false);
    bool m_starting = false;
    bool m_stopping = false;
    bool m_liveCoachMode = false; // the mode of the running session
    std::optional<QString> m_captureFailure; // the capture gave up while the session started
    std::optional<records::CallSession> m_callSession;
    std::optional<NetworkClient> m_networkClient;
    QPointer<livecall::LiveCallState> m_liveCallState;
    std::optional<std::chrono::milliseconds> m_listenStartedAt;
    CallKind m_callKind = CallKind::External;

    std::optional<NetworkClient> m_recoveryClient;
    quint64 m_recoveryGeneration = 0;
    bool m_recoveryRunning = false;
    std::chrono::milliseconds m_recoveryStartedAt {0};
    std::optional<QString> m_recoverySessionId;
    QString m_recoveryCallId; // the call whose summary is recovered

    bool m_coachStalled = false;
    bool m_coachConnectionLost = false;
    bool m_transcriptionConnectionLost = false;
    bool m_transcriptionTooSlow = false;
    std::unique_ptr<SocketRedial> m_legacyRedial;
    std::unique_ptr<SocketRedial> m_transcriptionRedial;
    std::unique_ptr<SocketRedial> m_progressionRedial;
    std::unique_ptr<Timer> m_coachSilence;
    // The client that asks again for unfinished calls (the last call's).
    std::optional<NetworkClient> m_unfinishedClient;
    std::unique_ptr<Timer> m_unfinishedRetry;
    bool m_retryingUnfinished = false;
};

} // namespace ph::listen
