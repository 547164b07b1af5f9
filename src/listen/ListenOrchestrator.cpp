#include "listen/ListenOrchestrator.h"

#include "capture/AudioCaptureService.h"
#include "core/AppConfig.h"
#include "core/AuthManager.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "core/WebSocketClient.h"
#include "listen/SocketRedial.h"
#include "livecall/FrameRouter.h"
#include "livecall/LiveCallState.h"
#include "livecall/PreCallState.h"
#include "livecoach/CallLifecycleService.h"
#include "livecoach/GladiaService.h"
#include "livecoach/Insights.h"
#include "livecoach/LiveCoachAudioEncoder.h"
#include "livecoach/LiveCoachWebSocketService.h"
#include "livecoach/SocketURLs.h"
#include "platform/audio/AudioServer.h"
#include "platform/UserDefaults.h"
#include "records/LiveCallEndpoints.h"

#include <QLoggingCategory>
#include <QMetaEnum>

Q_LOGGING_CATEGORY(lcListen, "com.Tarnwick.Mirel.listen.ListenOrchestrator", QtInfoMsg)

namespace ph::listen {

using namespace ph::livecoach;

using namespace std::chrono;

namespace {

constexpr auto kDiagnosticsTag = "livecoach-ws";

// The signed-in user's access token; nothing when signed out.
std::optional<QString> accessTokenOf(AuthManager *auth)
{
    std::optional<QString> token = auth ? auth->accessToken() : std::nullopt;
    if (token && token->isEmpty())
        token.reset();
    return token;
}

} // namespace

QString SummaryPollSchedule::name(Result result)
{
    switch (result) {
    case Result::Success: return QStringLiteral("success");
    case Result::NotReady: return QStringLiteral("notReady");
    case Result::Denied: return QStringLiteral("denied");
    case Result::Transient: return QStringLiteral("transient");
    case Result::DecodeFailure: return QStringLiteral("decodeFailure");
    }
    return {};
}

struct ListenOrchestrator::StartRun
{
    explicit StartRun(const NetworkClient &c)
        : client(c)
    { }

    NetworkClient client;
    QPointer<AuthManager> auth;
    QPointer<livecall::LiveCallState> liveCallState;
    bool liveCoachMode = false;
    // The pre-call state as it stood when the start began.
    std::optional<QString> existingCallId;
    bool isPreparationRequired = false;
    std::optional<QString> prospectName;
    std::optional<QString> companyWebsite;
    std::optional<QString> preCallContext;
    StartDone done;
    bool createdCall = false; // this start created the backend call
};

ListenOrchestrator::ListenOrchestrator(QObject *parent)
    : ListenOrchestrator(Options {}, parent)
{ }

ListenOrchestrator::ListenOrchestrator(const Options &options, QObject *parent)
    : QObject(parent)
    , m_clock(options.clock ? *options.clock : Clock::shared())
    , m_defaults(options.defaults ? *options.defaults : platform::UserDefaults::standard())
    , m_legacySocketBase(options.legacySocketBase.isEmpty() ? defaultLegacySocketBase() : options.legacySocketBase)
    , m_callKinds(options.callKinds ? *options.callKinds : CallKindStore::shared())
    , m_capture(std::make_unique<capture::AudioCaptureService>(
          true, false, options.audioServer ? *options.audioServer : platform::audio::AudioServer::shared(), m_defaults,
          &m_clock))
    , m_gladia(std::make_unique<GladiaService>(&m_clock))
    , m_callLifecycle(std::make_unique<CallLifecycleService>(&m_clock))
    , m_liveCallWebSocket(std::make_unique<WebSocketClient>(&m_clock))
    , m_liveCoachWS(std::make_unique<LiveCoachWebSocketService>(&m_clock, options.liveCoachV2))
    , m_encoder(std::make_unique<LiveCoachAudioEncoder>(m_liveCoachWS->isV2() ? AudioProtocol::V2 : AudioProtocol::V1))
    , m_progressionWebSocket(std::make_unique<WebSocketClient>(&m_clock))
    , m_router(std::make_unique<livecall::FrameRouter>())
{
    // Every frame of the live-coach socket reaches the live-call state through
    // the router; the session hears the rest from the socket itself.
    LiveCoachWebSocketService *ws = m_liveCoachWS.get();
    connect(ws, &LiveCoachWebSocketService::frameReceived, m_router.get(),
            [router = m_router.get()](const livecoach::ServerFrame &frame) { router->route(frame); });
    // Any frame is the coach speaking; a silence longer than kCoachSilence
    // while audio goes to it is a stall the owner shows.
    m_coachSilence = m_clock.createTimer();
    m_coachSilence->setSingleShot(true);
    connect(m_coachSilence.get(), &Timer::timeout, this, [this] {
        if (!m_isListening || m_isPaused || m_stopping || !m_liveCoachWS->isReady())
            return;
        qCWarning(lcListen) << "[LC-Orch] the live coach has been silent for" << kCoachSilence.count() << "ms";
        setCoachStalled(true);
    });
    connect(ws, &LiveCoachWebSocketService::frameReceived, this, &ListenOrchestrator::noteCoachHeard);
    m_unfinishedRetry = m_clock.createTimer();
    m_unfinishedRetry->setSingleShot(true);
    connect(m_unfinishedRetry.get(), &Timer::timeout, this, &ListenOrchestrator::retryUnfinished);
    connect(ws, &LiveCoachWebSocketService::sessionReady, this, [this] {
        noteCoachHeard();
        qCInfo(lcListen) << "[LC-Orch] session_ready: audio will flow";
        m_liveCoachWS->sendCallKind(recorder::callKindText(m_callKind));
    });
    connect(ws, &LiveCoachWebSocketService::closedByPeer, this,
            [this](const LiveCoachCloseCode &code, const QString &reason) {
                qCWarning(lcListen) << "[LC-Orch] live-coach socket closed, code" << code.code();
                emit liveCoachClosed(code, reason);
            });
    connect(ws, &LiveCoachWebSocketService::connectionLostChanged, this, [this](bool lost) {
        if (m_liveCoachMode)
            setCoachConnectionLost(lost);
    });
    // The live coach transcribes the call from the audio of its socket: a
    // link too slow for it is told as for the transcription socket.
    connect(ws, &LiveCoachWebSocketService::isTooSlowChanged, this, [this](bool tooSlow) {
        if (m_liveCoachMode)
            setTranscriptionTooSlow(tooSlow);
    });
    // A backend that froze says nothing: the call's plain sockets end a
    // connection that went quiet, and their redial takes over.
    m_liveCallWebSocket->watchSilence = true;
    m_progressionWebSocket->watchSilence = true;
    m_legacyRedial
        = std::make_unique<SocketRedial>(QStringLiteral("LiveCall WebSocket"), *m_liveCallWebSocket, m_clock);
    // A legacy call's coaching needs both its sockets: the legacy socket,
    // the coach's, and the transcription socket (which watches its own
    // silence); the bar names the one that is lost.
    m_transcriptionRedial
        = std::make_unique<SocketRedial>(QStringLiteral("Gladia WebSocket"), m_gladia->socket(), m_clock);
    m_legacyRedial->onLostChanged = [this](bool lost) {
        if (!m_liveCoachMode)
            setCoachConnectionLost(lost);
    };
    m_transcriptionRedial->onLostChanged = [this](bool lost) {
        if (!m_liveCoachMode)
            setTranscriptionConnectionLost(lost);
    };
    // The transcription socket lets audio go that its link cannot carry
    // while it is fresh: the bar says so while it does.
    connect(m_gladia.get(), &GladiaService::isTooSlowChanged, this, [this](bool tooSlow) {
        if (!m_liveCoachMode)
            setTranscriptionTooSlow(tooSlow);
    });
    m_progressionRedial
        = std::make_unique<SocketRedial>(QStringLiteral("Progression WS"), *m_progressionWebSocket, m_clock);
    connect(ws, &LiveCoachWebSocketService::summaryReceived, this, [this](const records::CallSummary &summary) {
        qCInfo(lcListen) << "[LC-Orch] call_summary received";
        emit callSummaryReady(summary, m_callSession ? m_callSession->callId : QString());
    });
    connect(ws, &LiveCoachWebSocketService::summaryPreparing, this, [this] {
        if (!m_listenStartedAt || m_liveCoachWS->didReceiveSummary())
            return;
        if (m_clock.elapsed() - *m_listenStartedAt >= kLongSession)
            emit summaryPreparing();
    });
    connect(m_capture.get(), &capture::AudioCaptureService::healthChanged, this,
            &ListenOrchestrator::onCaptureHealthChanged);
    connect(m_capture.get(), &capture::AudioCaptureService::captureFailed, this, &ListenOrchestrator::onCaptureFailed);
}

ListenOrchestrator::~ListenOrchestrator()
{
    cancelRecovery();
    clearCaptureCallbacks();
    m_capture->stopCapture();
    m_encoder->onChunk = nullptr;
}

void ListenOrchestrator::setListening(bool listening)
{
    if (m_isListening == listening)
        return;
    m_isListening = listening;
    if (!listening) {
        m_coachSilence->stop();
        setCoachStalled(false);
        setCoachConnectionLost(false);
        setTranscriptionConnectionLost(false);
        setTranscriptionTooSlow(false);
    }
    emit isListeningChanged(listening);
}

void ListenOrchestrator::setPausedState(bool paused)
{
    m_pausedForAudio->store(paused);
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    // A paused call sends no audio: the coach owes nothing meanwhile.
    if (paused) {
        m_coachSilence->stop();
        setCoachStalled(false);
    } else if (m_isListening && m_liveCoachMode) {
        m_coachSilence->start(kCoachSilence);
    }
    emit isPausedChanged(paused);
}

void ListenOrchestrator::noteCoachHeard()
{
    if (m_isListening || m_starting)
        m_coachSilence->start(kCoachSilence);
    setCoachStalled(false);
}

void ListenOrchestrator::setCoachConnectionLost(bool lost)
{
    // Only a running call's connection is told; the end of a call clears it.
    if (lost && ((!m_isListening && !m_starting) || m_stopping))
        return;
    if (m_coachConnectionLost == lost)
        return;
    m_coachConnectionLost = lost;
    qCInfo(lcListen) << "[LC-Orch] the coach's connection is" << (lost ? "lost; dialling again" : "back");
    if (lost) {
        // Nothing can be heard while the connection is down: the lost
        // connection is what is shown, not a stall.
        m_coachSilence->stop();
        setCoachStalled(false);
    }
    if (m_liveCallState)
        m_liveCallState->setCoachConnectionLost(lost);
    emit coachConnectionLostChanged(lost);
}

void ListenOrchestrator::setTranscriptionConnectionLost(bool lost)
{
    // As for the coach's connection: only a running call's is told.
    if (lost && ((!m_isListening && !m_starting) || m_stopping))
        return;
    if (m_transcriptionConnectionLost == lost)
        return;
    m_transcriptionConnectionLost = lost;
    qCInfo(lcListen) << "[LC-Orch] the live transcription's connection is" << (lost ? "lost; dialling again" : "back");
    if (m_liveCallState)
        m_liveCallState->setTranscriptionConnectionLost(lost);
}

void ListenOrchestrator::setTranscriptionTooSlow(bool tooSlow)
{
    if (tooSlow && ((!m_isListening && !m_starting) || m_stopping))
        return;
    if (m_transcriptionTooSlow == tooSlow)
        return;
    m_transcriptionTooSlow = tooSlow;
    qCInfo(lcListen) << "[LC-Orch] the live transcription's connection is"
                     << (tooSlow ? "too slow: some audio is let go" : "fast enough again");
    if (m_liveCallState)
        m_liveCallState->setTranscriptionTooSlow(tooSlow);
}

void ListenOrchestrator::disarmRedials()
{
    m_legacyRedial->disarm();
    m_transcriptionRedial->disarm();
    m_progressionRedial->disarm();
}

void ListenOrchestrator::setCoachStalled(bool stalled)
{
    if (m_coachStalled == stalled)
        return;
    m_coachStalled = stalled;
    if (!stalled)
        qCInfo(lcListen) << "[LC-Orch] the live coach speaks again";
    emit coachStalledChanged(stalled);
}

void ListenOrchestrator::clearCaptureCallbacks()
{
    m_capture->setOnAudioChunk(nullptr);
    m_capture->setOnMicLevel(nullptr);
    m_capture->setOnMicFloatChunk(nullptr);
    m_capture->setOnSystemFloatChunk(nullptr);
}

// ---- Start ------------------------------------------------------------------

void ListenOrchestrator::startListening(const NetworkClient &client, AuthManager *auth,
                                        livecall::LiveCallState *liveCallState, livecall::PreCallState *preCallState,
                                        StartDone done)
{
    if (!done)
        done = [](const StartResult &) {
        };
    if (m_isListening) {
        qCWarning(lcListen) << "startListening called but already listening";
        return done(*m_callSession);
    }
    if (m_starting || m_stopping) {
        qCWarning(lcListen) << "startListening refused: a start or stop is still running";
        return done(ListenStartError {ListenStartError::Kind::Busy,
                                      tr("The previous call is still starting or stopping. Try again in a moment.")});
    }
    m_starting = true;

    cancelRecovery();
    emit summaryUnavailable();
    m_unfinishedClient = client;
    if (!unfinishedCalls().isEmpty())
        m_unfinishedRetry->start(std::chrono::milliseconds(0));

    auto run = std::make_shared<StartRun>(client);
    run->auth = auth;
    run->liveCallState = liveCallState;
    run->liveCoachMode = AppConfig::useLiveCoachBackend();
    run->done = std::move(done);
    // The pre-call state is read once and its one-shot values are used up now,
    // whatever the outcome: a failed start must not hand a prepared call to the
    // next, unrelated one.
    if (preCallState) {
        run->existingCallId = preCallState->existingCallId();
        run->isPreparationRequired = preCallState->isPreparationRequired();
        run->prospectName = preCallState->prospectName();
        run->companyWebsite = preCallState->companyWebsite();
        run->preCallContext = preCallState->preCallContext();
        preCallState->setExistingCallId(std::nullopt);
        preCallState->setPreparationRequired(false);
    }

    m_networkClient = client;
    m_liveCallState = liveCallState;
    // Questions asked during the call go to the backend's quick-question
    // endpoint through this session's client.
    if (liveCallState) {
        liveCallState->setQuickQuestionSender(
            [client, state = QPointer<livecall::LiveCallState>(liveCallState)](
                const records::AskAIQuickRequest &request, livecall::LiveCallState::QuickQuestionReply reply) {
                client.request<records::AskAIQuickResponse>(records::LiveCallEndpoints::askAIQuick(request),
                                                            state.data(), std::move(reply));
            });
    }
    m_liveCoachMode = run->liveCoachMode;
    m_callKind = m_callKinds.kind();
    m_callSession.reset();
    m_captureFailure.reset();
    if (liveCallState)
        liveCallState->setCaptureProblem(livecall::LiveCallState::CaptureProblem::None);

    qCInfo(lcListen).noquote() << QStringLiteral("========== STARTING LISTEN SESSION (%1) ==========")
                                      .arg(run->liveCoachMode ? "live-coach" : "legacy");
    startCapture(run);
}

void ListenOrchestrator::startCapture(std::shared_ptr<StartRun> run)
{
    qCInfo(lcListen) << "[1/6] Starting audio capture (mic + system)...";
    QPointer<ListenOrchestrator> self(this);
    m_capture->startCapture([self, run](const capture::AudioCaptureService::StartResult &started) {
        if (!self)
            return;
        if (const auto *error = started ? nullptr : &started.error()) {
            // The capture released what it opened; nothing else is open yet.
            self->m_starting = false;
            qCWarning(lcListen).noquote() << "[1/6] Audio capture failed:" << error->localizedDescription();
            return run->done(ListenStartError {ListenStartError::Kind::Capture, error->localizedDescription()});
        }
        qCInfo(lcListen) << "[1/6] Audio capture started";
        if (run->liveCoachMode)
            self->createCallRecord(run);
        else
            self->startTranscription(run);
    });
}

void ListenOrchestrator::startTranscription(std::shared_ptr<StartRun> run)
{
    qCInfo(lcListen) << "[2/6] Creating Gladia session (legacy)...";
    // Transcripts are taken from the socket's first frame on; the call they
    // are posted to is wired later.
    QObject::disconnect(m_transcripts);
    m_transcripts = connect(m_gladia.get(), &GladiaService::transcriptReceived, this,
                            [this](const records::TranscriptionSegment &segment) {
                                deliverWhenWired([this, segment] { postTranscript(segment); });
                            });
    QPointer<ListenOrchestrator> self(this);
    m_gladia->connect(run->client, [self, run](const GladiaService::SessionResult &session) {
        if (!self)
            return;
        if (!session)
            return self->failStart(run, {ListenStartError::Kind::Transcription, session.error()});
        qCInfo(lcListen) << "[2/6] Gladia session connected";
        self->m_transcriptionRedial->arm();
        qCInfo(lcListen) << "[3/6] Connecting legacy LiveCall WebSocket...";
        self->connectLegacyLiveCallSocket(run->auth);
        self->createCallRecord(run);
    });
}

void ListenOrchestrator::createCallRecord(std::shared_ptr<StartRun> run)
{
    if (run->existingCallId && !run->existingCallId->isEmpty()) {
        qCInfo(lcListen).noquote()
            << QStringLiteral("[4/6] Using existing call from prepare-from-meeting: %1 — skipping POST/PATCH")
                   .arg(*run->existingCallId);
        setCallSession(records::CallSession::prepared(*run->existingCallId));
        return wire(run);
    }

    const bool prepare = run->isPreparationRequired;
    qCInfo(lcListen) << "[4/6] Creating backend call record...";
    QPointer<ListenOrchestrator> self(this);
    auto created = [self, run, prepare](const APIResult<records::CallSession> &session) {
        if (!self)
            return;
        if (!session)
            return self->failStart(run, {ListenStartError::Kind::CallRecord, session.error().description()});
        run->createdCall = true;
        const records::CallSession call = session.value();
        qCInfo(lcListen).noquote() << "[4/6] Call created:" << call.callId;
        auto proceed = [self, run, call] {
            if (!self)
                return;
            self->setCallSession(call);
            self->wire(run);
        };
        if (prepare) {
            qCInfo(lcListen) << "[5/6] Skipping PATCH — researchable fields embedded in create body to avoid "
                                "PLEASE_WAIT race";
            return proceed();
        }
        if (!run->prospectName && !run->companyWebsite && !run->preCallContext)
            return proceed();
        qCDebug(lcListen).noquote() << QStringLiteral("[5/6] PATCH pre-call context to call %1 (context len=%2)")
                                           .arg(call.callId)
                                           .arg(run->preCallContext ? run->preCallContext->size() : 0);
        // A failed context update does not stop the call.
        self->m_callLifecycle->updateContext(run->client, call.callId, run->preCallContext, run->companyWebsite,
                                             run->prospectName, [proceed](const APIResult<void> &) { proceed(); });
    };
    if (prepare)
        m_callLifecycle->startCall(run->client, true, run->prospectName, run->companyWebsite, run->preCallContext,
                                   std::move(created));
    else
        m_callLifecycle->startCall(run->client, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                   std::move(created));
}

void ListenOrchestrator::setCallSession(const records::CallSession &session)
{
    m_callSession = session;
    if (m_liveCallState)
        m_liveCallState->setCallIds(session.callId, session.repParticipantId, session.prospectParticipantId);
    qCDebug(lcListen).noquote() << QStringLiteral("LiveCallState IDs set: call=%1, rep=%2, prospect=%3")
                                       .arg(session.callId, session.repParticipantId, session.prospectParticipantId);
}

void ListenOrchestrator::wire(std::shared_ptr<StartRun> run)
{
    // The capture gave up while the call record was being made.
    if (m_captureFailure)
        return failStart(run, {ListenStartError::Kind::Capture, *m_captureFailure});
    qCInfo(lcListen) << "[6/6] Wiring callbacks...";
    const records::CallSession session = *m_callSession;
    if (run->liveCoachMode) {
        const std::optional<QString> token = accessTokenOf(run->auth);
        if (!token)
            return failStart(run, {ListenStartError::Kind::NoToken, APIError::noTokenAvailable().description()});
        // The encoder and the socket start from a clean slate for this call.
        m_encoder->reset();
        if (!m_liveCoachWS->connect(session.callId, *token))
            return failStart(run,
                             {ListenStartError::Kind::SocketURL,
                              tr("The live coaching service's address is not usable. Check the backend "
                                 "settings and try again.")});
        wireLiveCoachCallbacks(session);
        connectProgressionSocket(run->auth);
    } else {
        wireLegacyCallbacks();
    }

    m_starting = false;
    // What the call's sockets delivered while the call record was being made
    // goes on now, in the order it came.
    for (const auto &delivery : std::exchange(m_heldUntilWired, {}))
        delivery();
    m_listenStartedAt = m_clock.elapsed();
    setListening(true);
    QObject::disconnect(m_callKindChanges);
    m_callKindChanges
        = connect(&m_callKinds, &CallKindStore::kindChanged, this, [this](CallKind kind) { sendCallKindChange(kind); });
    qCInfo(lcListen) << "========== LISTEN SESSION ACTIVE ==========";
    run->done(session);
}

void ListenOrchestrator::failStart(std::shared_ptr<StartRun> run, ListenStartError error)
{
    // Everything this start opened is released: the capture, the sockets and
    // the backend call it created.
    orvoDiagnosticsLog(
        QString::fromLatin1(kDiagnosticsTag),
        QStringLiteral("🧹 start did not go live — releasing capture (the FINAL tap summary below is "
                       "this cleanup, not a call)"));
    qCWarning(lcListen).noquote() << "Listen session start failed:" << error.message;
    clearCaptureCallbacks();
    m_capture->stopCapture();
    QObject::disconnect(m_transcripts);
    m_heldUntilWired.clear();
    disarmRedials();
    m_gladia->disconnect();
    m_liveCallWebSocket->disconnect();
    m_progressionWebSocket->disconnect();
    if (run->liveCoachMode)
        m_liveCoachWS->stop(0ms, {}); // closes a socket that never went live; nothing to wait for
    m_encoder->onChunk = nullptr;
    m_encoder->reset();
    if (run->createdCall && m_callSession) {
        const QString callId = m_callSession->callId;
        m_callLifecycle->endCall(run->client, callId, [callId](const APIResult<void> &ended) {
            if (!ended)
                qCWarning(lcListen).noquote() << "Ending the call of a failed start failed:" << callId;
        });
    }
    if (m_callSession && m_liveCallState)
        m_liveCallState->setCallIds(std::nullopt, std::nullopt, std::nullopt);
    m_router->setState(nullptr);
    m_callSession.reset();
    m_listenStartedAt.reset();
    m_starting = false;
    run->done(error);
}

// ---- Capture health --------------------------------------------------------------

void ListenOrchestrator::onCaptureHealthChanged()
{
    if ((!m_isListening && !m_starting) || m_stopping)
        return;
    using Problem = livecall::LiveCallState::CaptureProblem;
    const capture::AudioCaptureService &capture = *m_capture;
    Problem problem = Problem::None;
    if (capture.isWaitingForSoundServer())
        problem = Problem::WaitingForSoundServer;
    else if (capture.isMicLost())
        problem = Problem::MicrophoneLost;
    else if (capture.isSystemLost())
        problem = Problem::SystemAudioLost;
    const char *name = QMetaEnum::fromType<Problem>().valueToKey(int(problem));
    qCInfo(lcListen) << "[LC-Orch] capture health:" << name;
    orvoDiagnosticsLog(QString::fromLatin1(kDiagnosticsTag),
                       QStringLiteral("capture health: %1").arg(QLatin1String(name)));
    if (m_liveCallState)
        m_liveCallState->setCaptureProblem(problem);
}

void ListenOrchestrator::onCaptureFailed(const capture::AudioCaptureError &error)
{
    using Problem = livecall::LiveCallState::CaptureProblem;
    const Problem problem = error.code == capture::AudioCaptureError::Code::soundServerGone
        ? Problem::EndedSoundServerGone
        : Problem::EndedAllAudioLost;
    const QString message = livecall::LiveCallState::captureNoticeText(problem);
    if (m_starting) {
        m_captureFailure = message;
        return;
    }
    if (!m_isListening || m_stopping)
        return;
    qCWarning(lcListen).noquote() << "Audio capture cannot go on — ending the call:" << error.localizedDescription();
    orvoDiagnosticsLog(QString::fromLatin1(kDiagnosticsTag),
                       QStringLiteral("🛑 capture lost — ending the call: ") + error.localizedDescription());
    QPointer<livecall::LiveCallState> state = m_liveCallState;
    if (state)
        state->setCaptureProblem(problem);
    emit captureLost(message);
    // The stop clears the call's data; the reason stays for the user to read.
    stopListening([state, problem] {
        if (state)
            state->setCaptureProblem(problem);
    });
}

// ---- Pause -------------------------------------------------------------------

void ListenOrchestrator::setPaused()
{
    setPausedState(!m_isPaused);
    if (m_isPaused) {
        m_capture->pause();
        qCInfo(lcListen) << "Listen session PAUSED";
    } else {
        m_capture->resume();
        qCInfo(lcListen) << "Listen session RESUMED";
    }
}

// ---- Live-coach wiring -------------------------------------------------------

void ListenOrchestrator::wireLiveCoachCallbacks(const records::CallSession &session)
{
    LiveCoachAudioEncoder *encoder = m_encoder.get();
    const auto paused = m_pausedForAudio;
    const QString micTag = encoder->micSourceTag();
    const QString systemTag = encoder->systemSourceTag();
    // The capture threads: drop while paused, otherwise hand to the encoder.
    auto feed = [encoder, paused](const QString &tag, const char *label) {
        auto firstSeen = std::make_shared<std::atomic<bool>>(false);
        return [encoder, paused, tag, label, firstSeen](const std::vector<float> &samples, float) {
            if (paused->load())
                return;
            if (!firstSeen->exchange(true))
                qCInfo(lcListen).noquote()
                    << QStringLiteral("[LC-Orch] %1 (%2 samples)").arg(QLatin1String(label)).arg(samples.size());
            encoder->append(samples, tag);
        };
    };
    // Each encoded chunk becomes a builder the send gate runs on its thread.
    LiveCoachSendGate *gate = &m_liveCoachWS->sendGate();
    const AudioProtocol protocol = encoder->protocol();
    encoder->onChunk = [gate, protocol, micTag](const QString &tag, const QByteArray &pcm, float) {
        const AudioSource source = tag == micTag ? AudioSource::Microphone : AudioSource::SystemAudio;
        gate->submit([pcm, protocol, source] { return LiveCoachWebSocketService::audioFrame(pcm, protocol, source); });
    };
    // The sink is in place before the capture threads can reach the encoder.
    m_capture->setOnMicFloatChunk(feed(micTag, "First mic callback received"));
    m_capture->setOnSystemFloatChunk(feed(systemTag, "First tab callback received"));

    // The socket's frames go to this call's live-call state; the user's votes
    // on its cues go back to the socket.
    m_router->setState(m_liveCallState);
    QObject::disconnect(m_cueFeedback);
    if (m_liveCallState) {
        LiveCoachWebSocketService *ws = m_liveCoachWS.get();
        m_cueFeedback = connect(m_liveCallState, &livecall::LiveCallState::cueEffect, ws,
                                [ws](const CuePillEffect &effect) { ws->sendCueFeedback(effect.up, effect.frame); });
    }
    qCInfo(lcListen).noquote() << "[LC-Orch] Wired for call" << session.callId;
}

void ListenOrchestrator::sendCallKindChange(CallKind kind)
{
    m_callKind = kind;
    m_liveCoachWS->sendCallKind(recorder::callKindText(kind));
}

// ---- Legacy and progression sockets -------------------------------------------

void ListenOrchestrator::connectLegacyLiveCallSocket(AuthManager *auth)
{
    const std::optional<QString> token = accessTokenOf(auth);
    if (!token) {
        qCWarning(lcListen) << "No access token for LiveCall WebSocket";
        return;
    }
    const std::optional<QUrl> url = legacyLiveCallSocketURL(m_legacySocketBase, *token);
    if (!url) {
        qCWarning(lcListen).noquote() << "Invalid LiveCall WebSocket URL:"
                                      << redactedURL(m_legacySocketBase, QStringLiteral("<redacted>"));
        return;
    }
    qCDebug(lcListen).noquote() << "LiveCall WS URL:" << redactedURL(*url, QStringLiteral("<redacted>"));

    QPointer<ListenOrchestrator> self(this);
    const auto onState = [](const WebSocketClient::State &state) {
        if (state.kind == WebSocketClient::State::Connected)
            qCInfo(lcListen) << "LiveCall WebSocket connected";
        else if (state.kind == WebSocketClient::State::Disconnected)
            qCInfo(lcListen) << "LiveCall WebSocket disconnected";
        else if (state.kind == WebSocketClient::State::Reconnecting)
            qCDebug(lcListen) << "LiveCall WebSocket reconnecting (attempt" << state.attempt << ")";
    };
    const auto onMessage = [self](const WebSocketClient::Message &message) {
        const auto bytes = frameBytes(message);
        if (!bytes) {
            qCWarning(lcListen).noquote() << "LiveCall WS error:" << bytes.error();
            return;
        }
        qCDebug(lcListen) << "LiveCall WS frame:" << bytes.value().size() << "bytes";
        if (!self)
            return;
        const std::optional<livecoach::ServerFrame> frame = livecoach::ServerFrame::read(bytes.value());
        if (!frame) {
            qCWarning(lcListen) << "LiveCall WS frame without a type:" << bytes.value().size() << "bytes";
            return;
        }
        self->deliverWhenWired([self, frame = *frame] {
            if (self)
                self->m_router->route(frame, livecall::FrameRouter::Source::LegacyLiveCall);
        });
    };
    m_router->setState(m_liveCallState);
    // One set of handlers per socket: those of an earlier connect go.
    WebSocketClient *socket = m_liveCallWebSocket.get();
    QObject::disconnect(socket, nullptr, this, nullptr);
    QObject::connect(socket, &WebSocketClient::stateChanged, this, onState);
    QObject::connect(socket, &WebSocketClient::messageReceived, this, onMessage);
    m_liveCallWebSocket->connectTo(*url);
    m_legacyRedial->arm();
}

void ListenOrchestrator::wireLegacyCallbacks()
{
    GladiaService *gladia = m_gladia.get();
    m_capture->setOnAudioChunk([gladia](const QByteArray &chunk) { gladia->sendAudio(chunk); });
    qCInfo(lcListen) << "Legacy callbacks wired: audio→gladia, gladia→backend, livecall→insights";
}

void ListenOrchestrator::deliverWhenWired(std::function<void()> delivery)
{
    if (!m_starting)
        return delivery();
    if (m_heldUntilWired.size() >= kHeldUntilWiredLimit) {
        qCWarning(lcListen) << "Dropped a frame that came before the call was wired:" << kHeldUntilWiredLimit
                            << "are held already";
        return;
    }
    m_heldUntilWired.push_back(std::move(delivery));
}

void ListenOrchestrator::postTranscript(const records::TranscriptionSegment &segment)
{
    if (m_isPaused || !m_callSession)
        return;
    const records::CallSession &session = *m_callSession;
    const bool rep = segment.isRep();
    const QString participant = rep ? session.repParticipantId : session.prospectParticipantId;
    qCDebug(lcListen).noquote()
        << QStringLiteral("Transcript segment [%1] (%2 chars)").arg(rep ? "Rep" : "Prospect").arg(segment.text.size());
    if (participant.isEmpty()) {
        // A prepared call has no participants of this client: a post to
        // ".../participants//transcripts/" would only fail.
        qCInfo(lcListen) << "Transcript not posted: the call has no participant for this side";
        return;
    }
    if (!m_networkClient)
        return;
    m_callLifecycle->sendTranscript(
        *m_networkClient, session.callId, participant, segment.text, [](const APIResult<void> &sent) {
            if (!sent)
                qCWarning(lcListen).noquote() << "Failed to send transcript:" << sent.error().description();
        });
}

void ListenOrchestrator::connectProgressionSocket(AuthManager *auth)
{
    const std::optional<QString> token = accessTokenOf(auth);
    if (!token) {
        qCWarning(lcListen) << "Progression WS: no access token, skipping";
        return;
    }
    const std::optional<QUrl> url = progressionSocketURL(m_legacySocketBase, *token);
    if (!url) {
        qCWarning(lcListen).noquote() << "Progression WS: invalid URL" << redactedURL(m_legacySocketBase);
        return;
    }
    qCInfo(lcListen).noquote() << "Progression WS attempting connect →" << redactedURL(*url);

    QPointer<ListenOrchestrator> self(this);
    m_progressionWebSocket->autoReconnect = false;
    const auto onState = [](const WebSocketClient::State &state) {
        if (state.kind == WebSocketClient::State::Connected)
            qCInfo(lcListen) << "Progression WS connected (listen-only, ai_guidance_coach filter)";
        else if (state.kind == WebSocketClient::State::Disconnected)
            qCInfo(lcListen) << "Progression WS disconnected";
    };
    const auto onClose = [](int code, const std::optional<QString> &reason) {
        qCWarning(lcListen).noquote() << QStringLiteral("Progression WS closed code=%1 reason=%2")
                                             .arg(code)
                                             .arg(reason.value_or(QStringLiteral("<none>")));
    };
    const auto onMessage = [self](const WebSocketClient::Message &message) {
        const auto bytes = frameBytes(message);
        if (!bytes) {
            qCWarning(lcListen).noquote() << "Progression WS receive error:" << bytes.error();
            return;
        }
        // Only the coach's stage reaches the live-call state; everything else
        // on this socket is dropped without a word.
        const std::optional<Json> frame = ph::json::parse(bytes.value());
        if (!frame || !frame->is_object())
            return;
        std::optional<QString> stage;
        try {
            const WSMessageEnvelope envelope = WSMessageEnvelope::read(*frame);
            if (envelope.type != u"ai_guidance_coach")
                return;
            stage = GuidanceCoachInsight::read(*frame).data.response.currentStage;
        } catch (const std::exception &) {
            return;
        }
        if (!stage || stage->isEmpty() || !self || !self->m_liveCallState)
            return;
        self->m_liveCallState->setCurrentCallStage(stage);
        qCDebug(lcListen) << "Progression WS: stage update applied";
    };
    WebSocketClient *socket = m_progressionWebSocket.get();
    QObject::disconnect(socket, nullptr, this, nullptr);
    QObject::connect(socket, &WebSocketClient::stateChanged, this, onState);
    QObject::connect(socket, &WebSocketClient::closed, this, onClose);
    QObject::connect(socket, &WebSocketClient::messageReceived, this, onMessage);
    m_progressionWebSocket->connectTo(*url);
    m_progressionRedial->arm();
}

// ---- Stop ----------------------------------------------------------------------

void ListenOrchestrator::stopListening(std::function<void()> done)
{
    if (!done)
        done = [] {
        };
    if (!m_isListening) {
        qCWarning(lcListen) << "stopListening called but not listening";
        return done();
    }
    if (m_stopping) {
        qCWarning(lcListen) << "stopListening refused: a stop is already running";
        return done();
    }
    m_stopping = true;
    qCInfo(lcListen) << "========== STOPPING LISTEN SESSION ==========";
    orvoDiagnosticsLog(QString::fromLatin1(kDiagnosticsTag), QStringLiteral("🛑 stopListening() entered"));
    QObject::disconnect(m_callKindChanges);

    qCInfo(lcListen) << "[1/5] Stopping audio capture...";
    m_capture->stopCapture();
    clearCaptureCallbacks();
    disarmRedials();

    if (!m_liveCoachMode) {
        qCInfo(lcListen) << "[2/5] Disconnecting Gladia (legacy)...";
        m_gladia->disconnect();
        QObject::disconnect(m_transcripts);
        qCInfo(lcListen) << "[3/5] Disconnecting legacy LiveCall WebSocket...";
        m_liveCallWebSocket->disconnect();
        return finishStop(std::move(done));
    }

    qCInfo(lcListen) << "[2/5] Stopping live-coach WS (sending stop, awaiting call_summary)...";
    const bool wasLong = m_listenStartedAt && m_clock.elapsed() - *m_listenStartedAt >= kLongSession;
    const std::optional<NetworkClient> client = m_networkClient;
    QPointer<ListenOrchestrator> self(this);
    m_liveCoachWS->stop(kStopSummaryTimeout, [self, wasLong, client, done = std::move(done)]() mutable {
        if (!self)
            return done();
        self->m_prospectVAD = ProspectVAD {};
        self->m_encoder->reset();
        qCInfo(lcListen) << "[3/5] Disconnecting progression side-channel WS...";
        self->m_progressionWebSocket->disconnect();

        LiveCoachWebSocketService &ws = *self->m_liveCoachWS;
        if (!ws.didReceiveSummary() && wasLong) {
            if (ws.lastSessionId() && client) {
                qCInfo(lcListen) << "[LC-Orch] WS summary missed — launching REST recovery poll";
                self->recoverSummary(*ws.lastSessionId(), *client);
            } else {
                qCWarning(lcListen) << "[LC-Orch] summary recovery skipped — no session id / client";
            }
        }
        self->finishStop(std::move(done));
    });
}

void ListenOrchestrator::finishStop(std::function<void()> done)
{
    auto clear = [this, done = std::move(done)] {
        qCInfo(lcListen) << "[5/5] Clearing state...";
        if (m_liveCallState)
            m_liveCallState->clearCallData();
        m_router->setState(nullptr);
        QObject::disconnect(m_cueFeedback);
        m_callSession.reset();
        m_networkClient.reset();
        m_liveCallState.clear();
        m_listenStartedAt.reset();
        m_stopping = false;
        setPausedState(false);
        setListening(false);
        qCInfo(lcListen) << "========== LISTEN SESSION ENDED ==========";
        done();
    };
    if (!m_callSession || !m_networkClient) {
        qCWarning(lcListen) << "[4/5] No call session to end";
        return clear();
    }
    qCInfo(lcListen).noquote() << "[4/5] Ending call" << m_callSession->callId + "...";
    QPointer<ListenOrchestrator> self(this);
    const QString callId = m_callSession->callId;
    m_unfinishedClient = *m_networkClient;
    // The end is stamped once, here: a later try carries this time.
    const QString endedAt = m_callLifecycle->endTime();
    m_callLifecycle->endCall(*m_networkClient, callId, endedAt,
                             [self, callId, endedAt, clear = std::move(clear)](const APIResult<void> &ended) {
                                 if (!self)
                                     return;
                                 // The backend did not hear the end: it is told again later.
                                 if (!ended)
                                     self->keepUnfinished(callId, std::nullopt, endedAt);
                                 clear();
                             });
}

} // namespace ph::listen

#include "moc_ListenOrchestrator.cpp"
