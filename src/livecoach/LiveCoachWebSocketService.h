#pragma once

// The client end of the live-coach socket for one listen session at a time:
// builds the call's socket URL, connects without automatic reconnection,
// opens the audio send gate as soon as the transport is up, sends call kind,
// cue feedback, audio, pings and "stop", and at the end of a call waits a
// bounded time for the server's call summary. Every server frame is read once
// and handed on once, as frameReceived; what the service itself makes of the
// session's frames (ready, summary on its way, the summary) it announces with
// signals of its own. One instance is reused for every call; connect() resets
// the per-call state.
//
// A call whose connection is lost (the backend gone, restarting,
// unreachable, or silent for 20 s: see WebSocketClient::watchSilence), or
// whose first dial already fails so, is not ended: the service says so
// (connectionLostChanged) and dials the call's socket again, waiting 1, 2, 4,
// 8 and then 15 s between tries for as long as the call runs; the send gate
// keeps the newest audio meanwhile. stop() ends the tries. A connection that
// the server ends by sending a frame past the socket's bound counts as a
// failed try, so a server that does so each time is not dialled every second.
//
// The audio goes as live frames: on a link slower than the stream, a frame
// that finds more than kLiveBacklog waiting is let go rather than held, and
// counted; the service then says it is too slow (isTooSlow, see
// LiveLinkWatch) until a run of frames has gone out whole, or the connection
// ends.
//
// Main thread only, except the send gate, whose builders and sends run on its
// own thread. Every timer (the 25 s ping, the summary wait) runs on the Clock.

#include "core/LiveLinkWatch.h"
#include "livecoach/Cue.h"
#include "livecoach/LiveCoachSendGate.h"
#include "livecoach/WireMessages.h"
#include "records/CallSummary.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ph {
class Clock;
class Timer;
class WebSocketClient;
} // namespace ph

namespace ph::livecoach {

struct StopSummaryWaitPolicy
{
    std::chrono::milliseconds baseTimeout {3'000};
    std::chrono::milliseconds extensionInterval {5'000}; // granted once
    bool hasExtended = false;

    std::chrono::milliseconds limit() const
    {
        return baseTimeout + (hasExtended ? extensionInterval : std::chrono::milliseconds(0));
    }
};

class LiveCoachWebSocketService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(QString sessionUUID READ sessionUUIDText NOTIFY sessionUUIDChanged)
public:
    static constexpr std::chrono::milliseconds kPingInterval {25'000};
    static constexpr std::chrono::milliseconds kStalePong {60'000};
    static constexpr std::chrono::milliseconds kInboundReportInterval {30'000};
    static constexpr std::chrono::milliseconds kRedialBase {1'000};
    static constexpr std::chrono::milliseconds kRedialMax {15'000};
    // What the audio may leave waiting to be sent: the send gate's whole
    // pre-connect buffer (96 frames of about 6.5 KB), flushed at once when
    // the connection opens, and some seconds of the stream (about 130 KB/s).
    static constexpr qint64 kLiveBacklog = qint64(1024) * 1024;
    // The pause before dial number `attempt` (from 0) of a lost connection.
    static std::chrono::milliseconds redialDelay(int attempt)
    {
        return std::min(kRedialBase * (1 << std::min(attempt, 4)), kRedialMax);
    }

    // `v2`: AppConfig::useLiveCoachV2() unless given.
    explicit LiveCoachWebSocketService(Clock *clock = nullptr, std::optional<bool> v2 = std::nullopt,
                                       QObject *parent = nullptr);
    ~LiveCoachWebSocketService() override;

    // Resets the per-call state, then opens the call's socket. False (and
    // nothing opened) when no URL can be built from the configuration.
    bool connect(const QString &callId, const QString &accessToken);

    // "internal" or "external"; sent only while ready, never buffered.
    void sendCallKind(const QString &kind);
    // Sent only while ready, never buffered.
    void sendCueFeedback(bool up, const CueFrame &cue);

    // The audio path: the listen session submits one builder per encoded
    // chunk; the gate runs it on its thread.
    LiveCoachSendGate &sendGate() { return *m_sendGate; }
    // The text of one "audio" frame (runs on the gate's thread).
    static std::optional<QByteArray> audioFrame(const QByteArray &pcm, AudioProtocol protocol, AudioSource source);

    // Sends "stop", waits up to `timeout` (extended once by 5 s when
    // "summary_preparing" arrives meanwhile) for "call_summary", then closes
    // with 1000. `done` runs once everything is closed. A second stop after
    // the first closed the socket returns at once.
    void stop(std::chrono::milliseconds timeout, std::function<void()> done);

    bool isReady() const { return m_isReady; }
    // The call's connection was lost and is being dialled again.
    bool isConnectionLost() const { return m_connectionLost; }
    const std::optional<QString> &sessionUUID() const { return m_sessionUUID; }
    bool didReceiveSummary() const { return m_didReceiveSummary; }
    const std::optional<QString> &lastSessionId() const { return m_lastSessionId; }
    bool isV2() const { return m_isV2; }
    bool isPinging() const { return m_pingTimer != nullptr; }
    bool isAwaitingSummary() const { return m_awaitingSummary; }
    const std::optional<StopSummaryWaitPolicy> &stopWaitPolicy() const { return m_stopWaitPolicy; }
    // The transport is open or opening (for release checks).
    bool isOpen() const;

    // Frames that were not a JSON object with a string "type".
    int unreadableFrameCount() const { return m_unreadableFrames; }
    // Audio frames let go since the call's connect, the connection being
    // too slow (or this process too busy) to send them while fresh.
    int audioFramesLetGo() const { return m_link->letGo(); }
    // Audio is being let go because the link does not take it as fast as
    // it comes.
    bool isTooSlow() const { return m_link->isTooSlow(); }

signals:
    void isReadyChanged(bool ready);
    void sessionUUIDChanged();
    // Diagnostic: a "no pong for >60s" line was written.
    void stalePongNoticed();

    // Every server frame, read once, in the order received.
    void frameReceived(const ph::livecoach::ServerFrame &frame);
    // "session_ready": the session takes the call kind from now on.
    void sessionReady(const QString &sessionId);
    // "summary_preparing": the service is writing the call's summary.
    void summaryPreparing();
    // "call_summary" with a summary that decodes (at the frame's top level or
    // under "summary").
    void summaryReceived(const ph::records::CallSummary &summary);
    // Every close frame from the peer, the normal 1000 included, and a
    // connection lost without one mid-call (code 1006, ConnectionLost).
    // A close of another kind than the backend going away (see
    // LiveCoachCloseCode::isBackendAway), and the normal 1000.
    void closedByPeer(const ph::livecoach::LiveCoachCloseCode &code, const QString &reason);
    // The call's connection was lost (true) or is back (false).
    void connectionLostChanged(bool lost);
    void isTooSlowChanged(bool tooSlow);

private:
    void handleStateChange(int kind);
    void handleClose(int code, const std::optional<QString> &reason);
    void handleServerFrame(const QByteArray &bytes);
    void handleTransportFailure(const QString &why);
    bool loseConnection(const QString &why);
    void redial();
    void setConnectionLost(bool lost);
    void takeSessionFrame(const ServerFrame &frame);
    void reportInbound(const QString &key);
    void handleGateEvent(const LiveCoachSendGate::Event &event);
    void startPingTimer();
    void stopPingTimer();
    void pingTick();
    void armStopDeadline();
    void finishStop();
    void setReady(bool ready);
    void setSessionUUID(const QString &uuid);
    void rememberSessionId(const std::optional<QString> &id);
    QString elapsedText() const;
    QString sessionUUIDText() const { return m_sessionUUID.value_or(QString()); }

    Clock &m_clock;
    const bool m_isV2;
    std::unique_ptr<WebSocketClient> m_webSocket;
    std::unique_ptr<LiveCoachSendGate> m_sendGate;
    std::unique_ptr<LiveLinkWatch> m_link; // what became of the audio frames on m_webSocket

    bool m_isReady = false;
    std::optional<QString> m_sessionUUID;
    bool m_manualDisconnect = false;
    bool m_awaitingSummary = false;
    bool m_didReceiveSummary = false;
    std::optional<QString> m_lastSessionId;
    std::optional<StopSummaryWaitPolicy> m_stopWaitPolicy;
    std::optional<std::chrono::milliseconds> m_connectStartedAt;
    std::chrono::milliseconds m_stopStartedAt {0};
    std::function<void()> m_stopDone;
    std::unique_ptr<Timer> m_stopDeadline;
    std::unique_ptr<Timer> m_pingTimer;
    std::optional<std::chrono::milliseconds> m_lastPongAt;
    QHash<QString, int> m_inboundCounts;
    std::optional<std::chrono::milliseconds> m_lastInboundReport;
    int m_unreadableFrames = 0;
    std::optional<QUrl> m_callURL;
    bool m_connectionLost = false;
    int m_redialAttempt = 0;
    int m_redialsBeforeOpen = 0; // m_redialAttempt when the current connection opened
    std::unique_ptr<Timer> m_redialTimer;
};

} // namespace ph::livecoach
