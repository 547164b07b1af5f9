#pragma once

// The client end of the live-coach socket for one listen session at a time:
// builds the call's socket URL, connects without automatic reconnection,
// opens the audio send gate as soon as the transport is up, sends call kind,
// cue feedback, audio, pings and "stop", and at the end of a call waits a
// bounded time for the server's call summary. Every server frame is parsed
// and handed to one of fourteen callbacks. One instance is reused for every
// call; connect() resets the per-call state.
//
// Main thread only, except the send gate, whose builders and sends run on its
// own thread. Every timer (the 25 s ping, the summary wait) runs on the Clock.

#include "livecoach/Cue.h"
#include "livecoach/LiveCoachSendGate.h"
#include "livecoach/WireMessages.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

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
    double baseTimeout = 3.0; // seconds
    double extensionInterval = 5.0; // seconds, granted once
    bool hasExtended = false;

    double limit() const { return baseTimeout + (hasExtended ? extensionInterval : 0.0); }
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

    // `v2`: AppConfig::useLiveCoachV2() unless given.
    explicit LiveCoachWebSocketService(Clock *clock = nullptr, std::optional<bool> v2 = std::nullopt,
                                       QObject *parent = nullptr);
    ~LiveCoachWebSocketService() override;

    // ---- Callbacks (each may be unset: the frame is only logged)
    std::function<void(const QString &sessionId)> onSessionReady;
    std::function<void(const QString &delta)> onGuidanceDelta;
    std::function<void(const QString &text, std::optional<qint64> guidanceId)> onGuidanceDone;
    std::function<void(const CueFrame &cue)> onCueFrame;
    std::function<void(const std::optional<QString> &id)> onGuidanceClear;
    std::function<void(const QByteArray &frame)> onRelayInsight;
    std::function<void(const QByteArray &frame)> onCallSummary;
    std::function<void(std::optional<qint64> callId, const std::optional<QString> &sessionId)> onSummaryPreparing;
    std::function<void(const std::optional<QString> &code, const std::optional<QString> &message,
                       const std::optional<QString> &reason, bool fatal)>
        onError;
    // Every close frame from the peer, the normal 1000 included.
    std::function<void(const LiveCoachCloseCode &code, const QString &reason)> onFatalClose;
    std::function<void(const QString &source, const QString &text)> onFinalTranscript;
    std::function<void(const std::optional<QString> &reason, std::optional<qint64> secondsRemaining)> onSessionWarning;
    std::function<void(const std::optional<QString> &reason)> onSessionRotated;
    std::function<void(const QByteArray &frame)> onAideFrame;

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

    // Sends "stop", waits up to `timeoutSeconds` (extended once by 5 s when
    // "summary_preparing" arrives meanwhile) for "call_summary", then closes
    // with 1000. `done` runs once everything is closed. A second stop after
    // the first closed the socket returns at once.
    void stop(double timeoutSeconds, std::function<void()> done);

    bool isReady() const { return m_isReady; }
    const std::optional<QString> &sessionUUID() const { return m_sessionUUID; }
    bool didReceiveSummary() const { return m_didReceiveSummary; }
    const std::optional<QString> &lastSessionId() const { return m_lastSessionId; }
    bool isV2() const { return m_isV2; }
    bool isPinging() const { return m_pingTimer != nullptr; }
    bool isAwaitingSummary() const { return m_awaitingSummary; }
    const std::optional<StopSummaryWaitPolicy> &stopWaitPolicy() const { return m_stopWaitPolicy; }
    // The transport is open or opening (for release checks).
    bool isOpen() const;

signals:
    void isReadyChanged(bool ready);
    void sessionUUIDChanged();
    // Diagnostic: a "no pong for >60s" line was written.
    void stalePongNoticed();

private:
    void handleStateChange(int kind);
    void handleClose(int code, const std::optional<QString> &reason);
    void handleServerFrame(const QByteArray &bytes);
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
};

} // namespace ph::livecoach
