#pragma once

// Legacy mode's transcription socket: streams every 120 ms stereo capture
// chunk (microphone left) as one binary frame to the outside real-time
// transcription service, whose session and socket URL the backend opens, and
// turns its "transcript" messages into TranscriptionSegments (channel 0 the
// microphone). After a drop it reconnects with a fresh session, up to six
// times (1, 2, 4, 8, 15, 15 s plus up to 0.3 s) on the Clock.
//
// Main thread, except sendAudio, which may run on the capture thread.

#include "core/NetworkClient.h"
#include "records/CallSession.h"

#include <QObject>
#include <QUrl>

#include <atomic>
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

struct GladiaError
{
    static QString invalidWebSocketURL()
    {
        return QStringLiteral("Invalid WebSocket URL returned by Gladia session API");
    }
};

class GladiaService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
public:
    static constexpr int kMaxReconnectAttempts = 6;
    static constexpr std::chrono::milliseconds kBaseDelay {1000};
    static constexpr std::chrono::milliseconds kMaxDelay {15000};
    static constexpr std::chrono::milliseconds kJitter {300};

    explicit GladiaService(Clock *clock = nullptr, QObject *parent = nullptr);
    ~GladiaService() override;

    // The session's socket URL (it may carry the service's credentials: never
    // logged whole), or the user-facing sentence of what failed.
    using SessionResult = Expected<QUrl, QString>;

    // Creates a session through the backend and opens its socket. `done` gets
    // the socket's URL once it is opening, or the user-facing sentence of what
    // failed (the backend's error or the invalid URL); then nothing was opened.
    void connect(const NetworkClient &client, std::function<void(const SessionResult &result)> done);
    // Any thread. Sent when connected; otherwise dropped.
    void sendAudio(const QByteArray &chunk);
    // Ends streaming until the next connect; cancels a pending reconnect.
    void disconnect();

    bool isConnected() const { return m_isConnected; }
    bool isSessionActive() const { return m_sessionActive; }
    int reconnectAttempt() const { return m_reconnectAttempt; }
    int chunksSent() const { return m_chunksSent; }
    // The random part of each retry's delay (tests make it fixed).
    void setJitter(std::function<std::chrono::milliseconds()> jitter) { m_jitter = std::move(jitter); }

signals:
    void isConnectedChanged(bool connected);
    // One transcribed segment of the running session.
    void transcriptReceived(const ph::records::TranscriptionSegment &segment);

private:
    void createSession(std::function<void(const SessionResult &result)> done);
    void handleState(int kind);
    void handleMessage(const QByteArray &bytes);
    void scheduleReconnect();
    void runReconnect();
    void setConnected(bool connected);

    Clock &m_clock;
    std::unique_ptr<WebSocketClient> m_webSocket;
    std::unique_ptr<Timer> m_reconnectTimer;
    std::function<std::chrono::milliseconds()> m_jitter;
    std::optional<NetworkClient> m_networkClient;
    std::atomic<bool> m_isConnected = false;
    std::atomic<int> m_chunksSent = 0;
    bool m_manualDisconnect = false;
    bool m_sessionActive = false;
    int m_reconnectAttempt = 0;
    quint64 m_generation = 0; // raised by connect and disconnect: late session answers are dropped
};

} // namespace ph::livecoach
