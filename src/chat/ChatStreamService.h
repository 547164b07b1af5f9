#pragma once

// One question over the chat socket ("/ws/chat/?token=..."): one ask frame
// out; status and terminal frames back as they come, and the answer's text
// released every 50 ms at a pace that grows with the backlog, so the view
// grows smoothly. One service per asking view; main thread only.
//
// A stream ends once: with a terminal frame (complete, error, stopped), with
// a drop (the socket fails or closes before a terminal frame, whatever the
// close code, or nothing arrives for 60 s), or with stop(). The full text is
// always handed over before the end is. A new start replaces the stream:
// nothing of the old one (its timers, its connection's late events, its
// queued signals) reaches the new one.

#include "core/WebSocketClient.h"
#include "records/Chat.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::chat {

// The answer text of one stream: all received (pending) and the part handed
// to the view (committed, always a prefix of pending).
struct ChatStreamAccumulator
{
    QString committedText;
    QString pendingText; // only ever appended to while a stream runs

    // One release step: with a backlog of n characters, min(n, n / 8 + 12)
    // of them (whole user-perceived characters). True when the committed
    // text changed. Counts only what arrived since the step before, so a
    // long answer costs no more per step than a short one.
    bool release();
    // Commits everything; true when that changed anything.
    bool flush();
    friend bool operator==(const ChatStreamAccumulator &a, const ChatStreamAccumulator &b)
    {
        return a.committedText == b.committedText && a.pendingText == b.pendingText;
    }

private:
    // Characters of pendingText up to `m_countedUnits` code units, and of committedText.
    qsizetype m_countedUnits = 0;
    qsizetype m_pendingCount = 0;
    qsizetype m_committedCount = 0;
};

class ChatStreamService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReleaseInterval {50};
    static constexpr std::chrono::milliseconds kSilenceLimit {60'000};

    explicit ChatStreamService(Clock *clock = nullptr, QObject *parent = nullptr);
    ~ChatStreamService() override;

    // Starts a stream of `request` with the session's token. Without a socket
    // URL (the backend has no host) `dropped` is emitted before this returns.
    void start(const records::ChatRequest &request, const QString &accessToken);
    // The user's stop: hands over the text so far, sends {"type":"stop"} and
    // closes the socket; nothing more is reported for this stream.
    void stop();

    const ChatStreamAccumulator &accumulator() const { return m_accumulator; }
    bool isStreaming() const { return m_started && !m_ended; }
    // Frames of a type this client does not know, ignored (this stream).
    int ignoredFrames() const { return m_ignoredFrames; }
    WebSocketClient &socket() { return *m_socket; }

signals:
    // Status frames and the terminal frame (complete, error, stopped).
    void frameReceived(const ph::records::ChatStreamFrame &frame);
    // The whole committed text so far.
    void textUpdated(const QString &text);
    // The stream ended without a terminal frame.
    void dropped();

private:
    void received(const WebSocketClient::Message &message);
    void stateChanged(const WebSocketClient::State &state);
    void handleFrame(const records::ChatStreamFrame &frame);
    void handleDrop(const char *why);
    void tick();
    void flush();
    void endStream();
    // Emits on the next turn of the event loop, unless a new stream started.
    template<typename Emit> void post(Emit emitter);

    Clock &m_clock;
    std::unique_ptr<WebSocketClient> m_socket;
    std::unique_ptr<Timer> m_releaseTimer;
    std::unique_ptr<Timer> m_silenceTimer;
    ChatStreamAccumulator m_accumulator;
    std::optional<records::ChatRequest> m_pendingStart;
    quint64 m_stream = 0;
    bool m_started = false;
    bool m_manualStop = false;
    bool m_ended = false; // a terminal frame or a drop arrived
    int m_ignoredFrames = 0;
};

} // namespace ph::chat
