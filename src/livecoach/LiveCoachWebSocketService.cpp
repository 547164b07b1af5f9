/*
 * Drives a call's live-coach socket from the first dial to the closing summary. connect() clears
 * the previous call's state and dials; client signals then open or close the send gate, set
 * readiness and, when a connection is lost, schedule another dial of the same URL. Server frames
 * are decoded, passed on, and used here for the session id, the pong time and the summary. stop()
 * asks for the summary and waits under a deadline, and finishStop() ends the wait by whichever
 * path comes first. After that m_manualDisconnect blocks redialling until the next connect().
 */
#include "livecoach/LiveCoachWebSocketService.h"

#include "core/APIEndpoint.h"
#include "core/AppConfig.h"
#include "core/Clock.h"
#include "core/Diagnostics.h"
#include "core/WebSocketClient.h"
#include "livecoach/SocketURLs.h"

#include <QLoggingCategory>
#include <QWebSocketProtocol>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLiveCoachWS, "com.Tarnwick.Mirel.livecoach.LiveCoachWS", QtInfoMsg)

namespace ph::livecoach {
namespace {

using namespace std::chrono;

constexpr auto kDiagnosticsTag = "livecoach-ws";

// A protocol step: the log and the meeting diagnostics log. Steps name frame
// types, sizes and counts, never what a frame says.
void step(const QString &line, bool error = false)
{
    if (error)
        qCWarning(lcLiveCoachWS).noquote() << line;
    else
        qCInfo(lcLiveCoachWS).noquote() << line;
    orvoDiagnosticsLog(QString::fromLatin1(kDiagnosticsTag), line);
}

// A call_summary frame holds the summary at its top level or, wrapped, under
// "summary".
std::optional<records::CallSummary> summaryOf(const Json &frame)
{
    // A "summary" that is absent or not an object falls through to the top-level reading. A
    // decoding exception becomes an empty result, so a malformed summary cannot escape into the
    // socket's signal handler.
    try {
        const auto wrapped = frame.find("summary");
        if (wrapped != frame.end() && wrapped->is_object())
            return records::CallSummary::fromJson(*wrapped);
        return records::CallSummary::fromJson(frame);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Qt refuses the close codes from 1012 to 2999 and reports them as a
// protocol error of its own (1002, "Invalid close code …"). The registered
// ones there, 1012 service restart, 1013 try again later and 1014 bad
// gateway, all say the backend is going away.
bool isRefusedRestartCode(int code, const std::optional<QString> &reason)
{
    // The code alone is not enough, because a peer can also cause a real 1002. The reason text is
    // what tells Qt's own refusal apart, so this test depends on Qt's wording.
    return code == QWebSocketProtocol::CloseCodeProtocolError && reason
        && reason->startsWith(QLatin1String("Invalid close code"));
}

} // namespace

LiveCoachWebSocketService::LiveCoachWebSocketService(Clock *clock, std::optional<bool> v2, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? *clock : Clock::shared())
    , m_isV2(v2.value_or(AppConfig::useLiveCoachV2()))
    , m_webSocket(std::make_unique<WebSocketClient>(&m_clock))
    , m_redialTimer(m_clock.createTimer())
{
    // The client must not reconnect on its own: loseConnection() and m_redialTimer decide when to
    // dial, and two mechanisms would dial over each other.
    m_webSocket->autoReconnect = false;
    m_webSocket->watchSilence = true;
    // Its largest frames, the pre-call pack and the call summary, carry what
    // the backend's brief and session summary routes answer with: bounded
    // alike.
    m_webSocket->maxMessageBytes = APIEndpoint::kLargeReply;
    m_redialTimer->setSingleShot(true);
    QObject::connect(m_redialTimer.get(), &Timer::timeout, this, [this] { redial(); });
    WebSocketClient *socket = m_webSocket.get();
    // The gate's sends run on its own thread; the client hands them over to
    // its thread itself.
    m_webSocket->maxLiveBacklogBytes = kLiveBacklog;
    m_sendGate = std::make_unique<LiveCoachSendGate>(
        LiveCoachSendGate::kDefaultMaxBuffered,
        [socket](const QByteArray &frame) { socket->sendLiveString(QString::fromUtf8(frame)); });
    m_link = std::make_unique<LiveLinkWatch>(QStringLiteral("[LC-WS] audio frames"), *socket);
    m_link->log = [](const QString &line, bool warning) {
        step((warning ? QStringLiteral("⚠️ ") : QStringLiteral("✅ ")) + line, warning);
    };
    QObject::connect(m_link.get(), &LiveLinkWatch::tooSlowChanged, this, &LiveCoachWebSocketService::isTooSlowChanged);
    // This callback runs on the gate's thread, not the service's, so handleGateEvent() must stay
    // away from the service's members and do no more than log.
    m_sendGate->onEvent = [this](const LiveCoachSendGate::Event &event) {
        handleGateEvent(event);
    };

    QObject::connect(socket, &WebSocketClient::stateChanged, this,
                     [this](const WebSocketClient::State &state) { handleStateChange(state.kind); });
    QObject::connect(socket, &WebSocketClient::closed, this,
                     [this](int code, const std::optional<QString> &reason) { handleClose(code, reason); });
    QObject::connect(socket, &WebSocketClient::messageReceived, this, [this](const WebSocketClient::Message &message) {
        const auto bytes = frameBytes(message);
        if (bytes) {
            handleServerFrame(bytes.value());
            return;
        }
        // A connection that a too large frame or a flood of empty ones
        // ended was no better than a failed dial: the pauses before the next
        // go on growing.
        if (std::get<WebSocketClient::Error>(message).failedDial())
            m_redialAttempt = m_redialsBeforeOpen;
        handleTransportFailure(bytes.error());
    });
}

LiveCoachWebSocketService::~LiveCoachWebSocketService()
{
    // The gate's thread stops before the socket it sends on goes away.
    m_sendGate.reset();
    // The client is destroyed after this body, with the other members. Cutting its signals now
    // keeps a late state change or close from calling into a half-destroyed service.
    QObject::disconnect(m_webSocket.get(), nullptr, this, nullptr);
}

// Connecting counts as open here, unlike m_isReady, which waits for Connected.
bool LiveCoachWebSocketService::isOpen() const
{
    const auto kind = m_webSocket->state().kind;
    return kind == WebSocketClient::State::Connected || kind == WebSocketClient::State::Connecting;
}

// Counts from connect(), and a redial does not restart it. After 1234 ms the text is "1.23s";
// before the first connect() it is "n/a".
QString LiveCoachWebSocketService::elapsedText() const
{
    if (!m_connectStartedAt)
        return QStringLiteral("n/a");
    const double seconds = double((m_clock.elapsed() - *m_connectStartedAt).count()) / 1000.0;
    return QString::number(seconds, 'f', 2) + u's';
}

// Signals on a change alone. One lost connection can reach this through the close, the failure and
// the state handlers, and listeners still hear of it once.
void LiveCoachWebSocketService::setReady(bool ready)
{
    if (m_isReady == ready)
        return;
    m_isReady = ready;
    emit isReadyChanged(ready);
}

void LiveCoachWebSocketService::setSessionUUID(const QString &uuid)
{
    m_sessionUUID = uuid;
    emit sessionUUIDChanged();
}

// An empty or missing id leaves the last known one in place, so a later frame without an id does
// not erase it.
void LiveCoachWebSocketService::rememberSessionId(const std::optional<QString> &id)
{
    if (id && !id->isEmpty())
        m_lastSessionId = id;
}

bool LiveCoachWebSocketService::connect(const QString &callId, const QString &accessToken)
{
    // Per-call state first: a call that cannot connect must not carry the
    // previous call's summary flags or session id into its stop.
    if (m_stopDeadline)
        m_stopDeadline->stop();
    // A stop still waiting from the previous call is abandoned here: its callback is discarded
    // without being run.
    m_stopDone = nullptr;
    m_manualDisconnect = false;
    m_awaitingSummary = false;
    m_didReceiveSummary = false;
    m_lastSessionId.reset();
    m_stopWaitPolicy.reset();
    // The reset is queued on the gate's thread, ahead of any audio submitted after connect()
    // returns. Frames of the old call are dropped, while early frames of the new one are buffered
    // until the socket opens.
    m_sendGate->reset();
    stopPingTimer();
    m_redialTimer->stop();
    m_redialAttempt = 0;
    m_redialsBeforeOpen = 0;
    // The summary flags are already cleared, so a Disconnected reported from here finds no wait to
    // finish.
    m_webSocket->disconnect();
    setReady(false);
    setConnectionLost(false);
    m_sessionUUID.reset();
    emit sessionUUIDChanged();
    m_link->restart();
    m_connectStartedAt = m_clock.elapsed();

    const std::optional<QUrl> url = AppConfig::liveCoachSocketURL(callId, accessToken);
    // Stored even when empty: without a URL loseConnection() and redial() refuse to act, so the
    // previous call's address cannot be dialled by mistake.
    m_callURL = url;
    if (!url) {
        step(QStringLiteral("❌ Failed to build live-coach WS URL (callId=%1)").arg(callId), true);
        return false;
    }
    // The URL is built with the access token, so it has to go through redactedURL() before it
    // reaches a log.
    step(QStringLiteral("🔌 [LC-WS] Connecting to: %1").arg(redactedURL(*url)));
    m_webSocket->connectTo(*url);
    return true;
}

// Turns the client's state into gate, readiness and timer changes. The close and failure handlers
// repeat some of these steps, which is harmless because closing a closed gate or clearing a
// cleared flag changes nothing.
void LiveCoachWebSocketService::handleStateChange(int kind)
{
    switch (WebSocketClient::State::Kind(kind)) {
    case WebSocketClient::State::Connecting:
        qCDebug(lcLiveCoachWS).noquote() << "[LC-WS] connecting" << elapsedText();
        break;
    case WebSocketClient::State::Connected:
        // Buffered audio flows before the service calls itself ready.
        m_sendGate->open();
        setReady(true);
        // The attempt count restarts but its old value is kept. After four losses in a row,
        // opening stores 4 and sets the count to 0. An ordinary loss then waits redialDelay(0),
        // while an error that counts as a failed dial puts 4 back and waits redialDelay(4).
        m_redialsBeforeOpen = std::exchange(m_redialAttempt, 0);
        setConnectionLost(false);
        step(QStringLiteral("✅ [LC-WS] TCP/TLS connected in %1 — send gate open").arg(elapsedText()));
        startPingTimer();
        break;
    case WebSocketClient::State::Disconnected:
        step(QStringLiteral("[LC-WS] disconnected (manual=%1)").arg(m_manualDisconnect));
        // From here audio is buffered again rather than sent, ready for the next time the gate
        // opens.
        m_sendGate->close();
        setReady(false);
        m_link->connectionEnded(); // a new connection is not known to be slow
        stopPingTimer();
        // Nothing more can arrive: a summary wait has nothing left to wait for.
        if (m_awaitingSummary)
            finishStop();
        break;
    case WebSocketClient::State::Reconnecting: break;
    }
}

void LiveCoachWebSocketService::handleClose(int code, const std::optional<QString> &reason)
{
    const LiveCoachCloseCode closeCode(code);
    step(QStringLiteral("❌ [LC-WS] closed: code=%1 (elapsed=%2, manual=%3, awaitingSummary=%4)")
             .arg(code)
             .arg(elapsedText())
             .arg(m_manualDisconnect)
             .arg(m_awaitingSummary),
         closeCode.kind() != LiveCoachCloseCode::Normal);
    m_sendGate->close();
    setReady(false);
    // closedByPeer goes out when no redial was scheduled: either the code does not say the backend
    // is away, or the call is ending. Otherwise listeners learn of the loss through
    // connectionLostChanged.
    if ((closeCode.isBackendAway() || isRefusedRestartCode(code, reason))
        && loseConnection(QStringLiteral("close code %1").arg(code)))
        return;
    emit closedByPeer(closeCode, reason.value_or(QString()));
}

void LiveCoachWebSocketService::handleTransportFailure(const QString &why)
{
    qCWarning(lcLiveCoachWS).noquote() << "❌ [LC-WS] connection failed:" << why;
    // A call that loses its connection without a close frame (the server went
    // away, the network was lost), or whose dial failed, the very first
    // included, is dialled again. While a stop waits for the summary, the end
    // of the connection is expected.
    if (m_manualDisconnect || m_awaitingSummary)
        return;
    // Both ending cases returned above, so loseConnection() can refuse here only for want of a
    // URL. The failure is then reported as an abnormal close.
    if (!loseConnection(why))
        handleClose(QWebSocketProtocol::CloseCodeAbnormalDisconnection, std::nullopt);
}

// Schedules the next dial of the call's socket; false when the call is not
// one to dial again (it is ending).
bool LiveCoachWebSocketService::loseConnection(const QString &why)
{
    if (m_manualDisconnect || m_awaitingSummary || !m_callURL)
        return false;
    m_sendGate->close();
    setReady(false);
    stopPingTimer();
    // The increment comes after the use: the first loss waits redialDelay(0) and is logged as
    // attempt 1.
    const milliseconds delay = redialDelay(m_redialAttempt++);
    step(QStringLiteral("🔌 [LC-WS] connection lost (%1) — dialling again in %2 ms (attempt %3)")
             .arg(why)
             .arg(delay.count())
             .arg(m_redialAttempt),
         true);
    // Stays set through further failed dials until Connected, a finished stop or a new connect()
    // clears it, so listeners see one outage and not one per attempt.
    setConnectionLost(true);
    m_redialTimer->start(delay);
    return true;
}

void LiveCoachWebSocketService::redial()
{
    // Checked again because the call may have begun to end since the timer was started.
    if (m_manualDisconnect || m_awaitingSummary || !m_callURL)
        return;
    step(QStringLiteral("🔌 [LC-WS] Connecting again to: %1").arg(redactedURL(*m_callURL)));
    m_webSocket->connectTo(*m_callURL);
}

void LiveCoachWebSocketService::setConnectionLost(bool lost)
{
    if (m_connectionLost == lost)
        return;
    m_connectionLost = lost;
    emit connectionLostChanged(lost);
}

void LiveCoachWebSocketService::handleServerFrame(const QByteArray &bytes)
{
    const std::optional<ServerFrame> frame = ServerFrame::read(bytes);
    // An unreadable frame is counted and skipped; the connection stays up and no listener sees it.
    if (!frame) {
        ++m_unreadableFrames;
        step(QStringLiteral("⚠️ [LC-WS] Unparseable server frame — %1 bytes").arg(bytes.size()), true);
        return;
    }
    // Listeners get the raw frame before the session handling, so frameReceived comes ahead of
    // sessionReady or summaryReceived for the same frame.
    emit frameReceived(*frame);
    takeSessionFrame(*frame);
}

void LiveCoachWebSocketService::takeSessionFrame(const ServerFrame &frame)
{
    // The branch is picked at compile time for each alternative of the variant. There is no final
    // else, so a new message type without a branch here compiles and is ignored by this function.
    std::visit(
        [&](const auto &message) {
            using T = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<T, server::SessionStarting>) {
                rememberSessionId(message.sessionUuid);
                step(QStringLiteral("session_starting"));
                setSessionUUID(message.sessionUuid);
            } else if constexpr (std::is_same_v<T, server::SessionReady>) {
                rememberSessionId(message.sessionUuid);
                step(QStringLiteral("session_ready"));
                // Set before sessionReady is emitted, so a listener that reads the session id from
                // the service finds the new one.
                setSessionUUID(message.sessionUuid);
                emit sessionReady(message.sessionUuid);
            } else if constexpr (std::is_same_v<T, server::Transcription>) {
                reportInbound(QStringLiteral("transcription"));
            } else if constexpr (std::is_same_v<T, server::GuidanceDelta>) {
                reportInbound(QStringLiteral("guidanceDelta"));
            } else if constexpr (std::is_same_v<T, server::GuidanceDone>) {
                reportInbound(QStringLiteral("guidanceDone"));
            } else if constexpr (std::is_same_v<T, server::GuidanceClear>) {
                reportInbound(QStringLiteral("guidanceClear"));
            } else if constexpr (std::is_same_v<T, server::TokenUpdate>) {
                reportInbound(QStringLiteral("tokenUpdate"));
            } else if constexpr (std::is_same_v<T, server::SessionWarning>) {
                reportInbound(QStringLiteral("sessionWarning"));
            } else if constexpr (std::is_same_v<T, server::SessionRotated>) {
                reportInbound(QStringLiteral("sessionRotated"));
            } else if constexpr (std::is_same_v<T, server::SummaryPreparing>) {
                rememberSessionId(message.sessionId);
                step(QStringLiteral("summary_preparing"));
                // The wait grows at most once per stop(): later summary_preparing frames leave the
                // deadline alone, so a server that keeps sending them cannot hold the call open.
                // Without a stop in progress there is no policy and nothing to extend.
                if (m_stopWaitPolicy && !m_stopWaitPolicy->hasExtended) {
                    m_stopWaitPolicy->hasExtended = true;
                    step(QStringLiteral("⏳ [LC-WS] stop-wait extended once (+summary_preparing)"));
                    armStopDeadline();
                }
                emit summaryPreparing();
            } else if constexpr (std::is_same_v<T, server::CallSummary>) {
                m_didReceiveSummary = true;
                const bool wasAwaiting = m_awaitingSummary;
                // Cleared before finishStop(), which reads this flag to tell a summary in hand
                // from a timeout.
                m_awaitingSummary = false;
                if (const std::optional<records::CallSummary> summary = summaryOf(frame.json)) {
                    step(QStringLiteral("call_summary (%1 bytes)").arg(frame.byteCount));
                    emit summaryReceived(*summary);
                } else {
                    step(QStringLiteral("❌ call_summary does not decode (%1 bytes)").arg(frame.byteCount), true);
                }
                // A summary that does not decode ends the wait as well, since the answer has come.
                // One that arrives without a stop leaves the connection open. summaryReceived is
                // emitted first, so listeners have the summary before the stop callback runs.
                if (wasAwaiting)
                    finishStop();
            } else if constexpr (std::is_same_v<T, server::Error>) {
                step(QStringLiteral("server error frame (%1 bytes)").arg(frame.byteCount), true);
            } else if constexpr (std::is_same_v<T, server::Transcript>) {
                reportInbound(QStringLiteral("transcript"));
            } else if constexpr (std::is_same_v<T, server::Pong>) {
                m_lastPongAt = m_clock.elapsed();
            } else if constexpr (std::is_same_v<T, server::Unknown>) {
                // Unknown types are counted under their own name; the extra log line is for those
                // that routeForUnknownType() gives no route.
                reportInbound(QStringLiteral("unknown:") + message.type);
                if (routeForUnknownType(message.type) == FrameRoute::None)
                    qCInfo(lcLiveCoachWS).noquote() << "❓ [LC-WS] unknown server frame type=" + message.type;
            }
        },
        frame.message);
}

// Keeps frequent frames out of the log: the first of a kind is noted, after that a line with the
// running totals appears at most once per interval. It is driven by arriving frames and not by a
// timer, so a quiet socket reports nothing.
void LiveCoachWebSocketService::reportInbound(const QString &key)
{
    int &count = m_inboundCounts[key];
    if (++count == 1)
        orvoDiagnosticsLog(QString::fromLatin1(kDiagnosticsTag), QStringLiteral("first %1 frame").arg(key));
    const milliseconds now = m_clock.elapsed();
    if (!m_lastInboundReport) {
        // The very first frame just starts the interval.
        m_lastInboundReport = now;
    } else if (now - *m_lastInboundReport >= kInboundReportInterval) {
        m_lastInboundReport = now;
        QStringList keys = m_inboundCounts.keys();
        // Sorted so that the entries of successive reports come in a steady order.
        std::sort(keys.begin(), keys.end());
        QStringList entries;
        for (const QString &name : keys)
            entries << name + u'=' + QString::number(m_inboundCounts.value(name));
        step(QStringLiteral("📥 inbound so far: ") + entries.join(u' '));
    }
}

void LiveCoachWebSocketService::handleGateEvent(const LiveCoachSendGate::Event &event)
{
    switch (event.kind) {
    case LiveCoachSendGate::Event::Sent:
        // Frame 1 and multiples of 500 go to the diagnostics log, the other multiples of 50 to
        // debug output alone. When 10 buffered frames were flushed first, Sent starts at 11 and
        // the first-chunk line does not appear.
        if (event.count == 1)
            step(QStringLiteral("🎤 First audio chunk sent"));
        else if (event.count % 500 == 0)
            step(QStringLiteral("audio chunks sent: %1").arg(event.count));
        else if (event.count % 50 == 0)
            qCDebug(lcLiveCoachWS) << "[LC-WS] audio chunks sent:" << event.count;
        break;
    case LiveCoachSendGate::Event::DroppedOldest:
        step(QStringLiteral("⚠️ pre-connect buffer full — dropped oldest frame (buffered=%1, sent=%2)")
                 .arg(event.count)
                 .arg(event.sentCount),
             true);
        break;
    case LiveCoachSendGate::Event::Flushed:
        step(QStringLiteral("✅ send gate open — flushed %1 buffered frames").arg(event.count));
        break;
    case LiveCoachSendGate::Event::BufferedFirst: step(QStringLiteral("⏳ Not yet connected — buffering audio")); break;
    }
}

void LiveCoachWebSocketService::sendCallKind(const QString &kind)
{
    // Unlike audio, control messages are not buffered: one sent before the connection is ready is
    // lost, and the caller has to send it again after isReadyChanged.
    if (!m_isReady) {
        qCInfo(lcLiveCoachWS).noquote() << QStringLiteral("call_kind dropped (isReady=false, kind=%1)").arg(kind);
        return;
    }
    m_webSocket->sendString(QString::fromUtf8(client::callKind(kind)));
    qCInfo(lcLiveCoachWS).noquote() << "➡️ [LC-WS] call_kind=" + kind;
}

void LiveCoachWebSocketService::sendCueFeedback(bool up, const CueFrame &cue)
{
    if (!m_isReady) {
        qCInfo(lcLiveCoachWS) << "cue_feedback dropped (isReady=false)";
        return;
    }
    // The feedback text goes to the server but not to the log, which names the rating alone.
    const QString text = cue.feedbackText();
    m_webSocket->sendString(QString::fromUtf8(client::cueFeedback(up, text, cue.cueType)));
    qCInfo(lcLiveCoachWS).noquote() << QStringLiteral("➡️ [LC-WS] cue_feedback rating=%1").arg(up ? "up" : "down");
}

std::optional<QByteArray> LiveCoachWebSocketService::audioFrame(const QByteArray &pcm, AudioProtocol protocol,
                                                                AudioSource source)
{
    return client::audio(pcm, protocol, source);
}

void LiveCoachWebSocketService::startPingTimer()
{
    // Pings belong to the V2 protocol. A timer that exists is already running, because
    // stopPingTimer() destroys it instead of pausing it.
    if (!m_isV2 || m_pingTimer)
        return;
    // Seeded with the present time, so silence is measured from the connection even if no pong
    // ever comes.
    m_lastPongAt = m_clock.elapsed();
    m_pingTimer = m_clock.createTimer();
    QObject::connect(m_pingTimer.get(), &Timer::timeout, this, [this] { pingTick(); });
    m_pingTimer->start(kPingInterval);
}

void LiveCoachWebSocketService::stopPingTimer()
{
    m_pingTimer.reset();
    m_lastPongAt.reset();
}

void LiveCoachWebSocketService::pingTick()
{
    if (!m_isReady)
        return;
    m_webSocket->sendString(QString::fromUtf8(client::ping()));
    // The age is read right after a new ping, so it concerns earlier ones. While the pong stays
    // missing, the warning and the signal repeat on each tick.
    if (m_lastPongAt && m_clock.elapsed() - *m_lastPongAt > kStalePong) {
        // A missing pong never closes the socket: the server decides that.
        qCWarning(lcLiveCoachWS)
            << "⏱ [LC-WS] no pong for >60s — connection may be stale (log-only, not disconnecting)";
        emit stalePongNoticed();
    }
}

// Asks for the summary and returns; done runs later from finishStop(). It runs before stop()
// returns in two cases: the call has already ended, or there is no transport.
void LiveCoachWebSocketService::stop(milliseconds timeout, std::function<void()> done)
{
    if (m_manualDisconnect) {
        step(QStringLiteral("→ stop() SKIPPED — already manually disconnected, so no stop frame and no call_summary "
                            "will be requested"));
        if (done)
            done();
        return;
    }
    // Dropped by the client when the transport is not open.
    m_webSocket->sendString(QString::fromUtf8(client::stop()));
    step(QStringLiteral("→ stop (awaiting call_summary, timeout=%1 ms)").arg(timeout.count()));
    // A redial may be pending if the connection was lost; dialling again while the call ends would
    // serve nothing.
    m_redialTimer->stop();
    m_stopDone = std::move(done);
    m_awaitingSummary = true;
    // The extension length comes from a default-constructed policy, and hasExtended starts false
    // so that this stop may be extended once.
    m_stopWaitPolicy = StopSummaryWaitPolicy {timeout, StopSummaryWaitPolicy {}.extensionInterval, false};
    m_stopStartedAt = m_clock.elapsed();
    if (m_webSocket->state().kind == WebSocketClient::State::Disconnected) {
        // No transport: nothing can answer. Close at once.
        finishStop();
        return;
    }
    armStopDeadline();
}

void LiveCoachWebSocketService::armStopDeadline()
{
    if (!m_stopWaitPolicy)
        return;
    if (!m_stopDeadline) {
        m_stopDeadline = m_clock.createTimer();
        m_stopDeadline->setSingleShot(true);
        QObject::connect(m_stopDeadline.get(), &Timer::timeout, this, [this] { finishStop(); });
    }
    // The limit counts from the start of the stop, not from this call. With a limit of 8000 ms and
    // 3000 ms gone, the timer gets 5000; once the limit has passed it gets 0 and fires without
    // further waiting.
    const milliseconds left
        = std::max(milliseconds(0), m_stopWaitPolicy->limit() - (m_clock.elapsed() - m_stopStartedAt));
    m_stopDeadline->start(left);
}

// Ends a stop, whether through the summary, the deadline, a disconnect or a missing transport.
// These can follow one another, and the wait policy serves as the marker that lets the first one
// through and turns the rest away.
void LiveCoachWebSocketService::finishStop()
{
    if (!m_stopWaitPolicy)
        return; // already finished
    if (m_stopDeadline)
        m_stopDeadline->stop();
    const double waited = double((m_clock.elapsed() - m_stopStartedAt).count()) / 1000.0;
    // Still set means that no summary arrived, whether time ran out or the connection ended first.
    if (m_awaitingSummary) {
        qCWarning(lcLiveCoachWS) << "call_summary timeout — closing anyway";
        orvoDiagnosticsLog(
            QString::fromLatin1(kDiagnosticsTag),
            QStringLiteral("⏱ call_summary TIMEOUT after %1s — closing anyway, no recap from the WS fast "
                           "path")
                .arg(waited, 0, 'f', 1));
    } else {
        step(QStringLiteral("📊 stop() completed with a summary in hand (waited %1s)").arg(waited, 0, 'f', 1));
    }
    // These three are settled before the socket is closed below. A Disconnected reported by that
    // close then finds no wait to finish, and a late transport failure does not start a redial.
    m_awaitingSummary = false;
    m_stopWaitPolicy.reset();
    m_manualDisconnect = true;
    stopPingTimer();
    m_sendGate->close();
    m_webSocket->disconnect();
    setReady(false);
    setConnectionLost(false);
    // The callback is moved out before it runs, so it is called once and may itself call connect()
    // or stop() without its own slot being overwritten under it. It comes last, when the service
    // is fully disconnected in its own state.
    if (auto done = std::exchange(m_stopDone, nullptr))
        done();
}

} // namespace ph::livecoach

#include "moc_LiveCoachWebSocketService.cpp"
