#pragma once

// Sits between the audio path and the live-coach socket. Audio starts before
// the socket is open: while closed the gate keeps the newest `maxBuffered`
// frames, sends them in order the moment it opens, then passes frames
// straight through. Callers submit frame builders; every builder, every send
// and every event runs on the gate's own serial thread, in submission order,
// so encoding never runs on the audio threads.

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ph::livecoach {

class LiveCoachSendGate
{
public:
    struct Event
    {
        enum Kind { Sent, DroppedOldest, Flushed, BufferedFirst };
        Kind kind = Sent;
        int count = 0; // Sent: sentCount; DroppedOldest: buffered after the eviction; Flushed: frames sent
        int sentCount = 0; // DroppedOldest only
    };
    using FrameBuilder = std::function<std::optional<QByteArray>()>;
    using Send = std::function<void(const QByteArray &frame)>;

    static constexpr int kDefaultMaxBuffered = 96;

    // `maxBuffered` is at least 1.
    LiveCoachSendGate(int maxBuffered, Send send);
    // Stops the thread; work still queued is dropped.
    ~LiveCoachSendGate();
    LiveCoachSendGate(const LiveCoachSendGate &) = delete;
    LiveCoachSendGate &operator=(const LiveCoachSendGate &) = delete;

    // Installed once, before the first submit; runs on the gate's thread.
    std::function<void(const Event &)> onEvent;

    // Each returns at once; the work runs on the gate's thread in call order.
    void submit(FrameBuilder builder);
    void open();
    void close();
    void reset();

    // Blocks until everything queued so far has run (tests and shutdown).
    void drain();

    // Read after drain(), or from the gate's thread.
    int maxBuffered() const { return m_maxBuffered; }
    int sentCount() const { return m_sentCount; }
    int droppedCount() const { return m_droppedCount; }
    int submittedCount() const { return m_submittedCount; }
    int bufferedCount() const { return int(m_buffered.size()); }
    bool isOpen() const { return m_isOpen; }

private:
    void enqueue(std::function<void()> work);
    void run();
    void emitEvent(const Event &event);

    const int m_maxBuffered;
    const Send m_send;

    // Touched on the gate's thread only.
    std::deque<QByteArray> m_buffered;
    bool m_isOpen = false;
    int m_sentCount = 0;
    int m_droppedCount = 0;
    int m_submittedCount = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_work;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ph::livecoach
