#pragma once

// Legacy mode's transcription socket: streams every 120 ms stereo capture
// chunk (microphone left) as one binary frame to the outside real-time
// transcription service, whose session and socket URL the backend opens, and
// turns its "transcript" messages into TranscriptionSegments (channel 0 the
// microphone). After a drop, a close, or 20 s in which the service sent
// nothing and answered no ping (a frozen server: see
// WebSocketClient::watchSilence), its socket client dials again with a fresh
// session, up to six times (1, 2, 4, 8, 15, 15 s plus up to 0.3 s) on the
// Clock; then it stays disconnected until its owner dials again (socket()).
//
// The audio is of use to the live transcript only while it is fresh: a chunk
// that finds more than kLiveBacklog of audio still waiting to be sent (a link
// slower than the stream, about 190 kB/s) is let go rather than held, and
// counted; the service then says it is too slow (isTooSlow, see
// LiveLinkWatch) until a run of chunks has gone out whole, or the connection
// ends. The capture's other consumers get every chunk as before: only this
// socket's copy is let go.
//
// Main thread, except sendAudio, which may run on the capture thread.

#include "core/LiveLinkWatch.h"
#include "core/NetworkClient.h"
#include "core/WebSocketClient.h"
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
    Q_PROPERTY(bool isTooSlow READ isTooSlow NOTIFY isTooSlowChanged)
public:
    // Two seconds of the stream (48 kHz, two channels of 16 bits) may wait
    // to be sent; a chunk past them is let go.
    static constexpr qint64 kLiveBacklog = qint64(2) * 48'000 * 2 * 2;
    // Chunks in a row (120 ms each) that must go out whole before the
    // connection counts as fast enough again.
    static constexpr int kWholeRunToRecover = LiveLinkWatch::kWholeRunToRecover;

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
    // The retry that is waiting, from 1; 0 while none waits.
    int reconnectAttempt() const;
    int chunksSent() const { return m_chunksSent; }
    // Chunks let go since the session was created, the connection being too
    // slow (or this process too busy) to send them while they were fresh.
    int chunksLetGo() const { return m_link->letGo(); }
    // Chunks are being let go because the link (or the service) does not
    // take them as fast as they come.
    bool isTooSlow() const { return m_link->isTooSlow(); }
    // The random part of each retry's delay (tests make it fixed).
    void setJitter(std::function<std::chrono::milliseconds()> jitter);
    // The session's socket; its dialAgain() opens a fresh session.
    WebSocketClient &socket() { return *m_webSocket; }

signals:
    void isConnectedChanged(bool connected);
    void isTooSlowChanged(bool tooSlow);
    // One transcribed segment of the running session.
    void transcriptReceived(const ph::records::TranscriptionSegment &segment);

private:
    void createSession(std::function<void(const SessionResult &result)> done);
    void freshSession(const WebSocketClient::Dial &dial);
    void handleState(const WebSocketClient::State &state);
    void handleMessage(const QByteArray &bytes);
    void setConnected(bool connected);

    Clock &m_clock;
    std::unique_ptr<WebSocketClient> m_webSocket;
    std::unique_ptr<LiveLinkWatch> m_link; // what became of the audio chunks on m_webSocket
    std::optional<NetworkClient> m_networkClient;
    std::atomic<bool> m_isConnected = false;
    std::atomic<int> m_chunksSent = 0;
    bool m_sessionActive = false;
    quint64 m_generation = 0; // raised by connect and disconnect: late session answers are dropped
};

} // namespace ph::livecoach
