/*
 * Runs queued closures one at a time on a worker thread. submit(), open(), close() and reset()
 * just queue a closure, and run() executes it with the mutex released. The frame buffer, the open
 * flag and the counters need no lock because closures alone change them; the mutex covers the work
 * queue, m_busy and m_stopping.
 */
#include "livecoach/LiveCoachSendGate.h"

#include <algorithm>

namespace ph::livecoach {

// m_thread is the last member, so the rest is constructed before run() starts using it.
LiveCoachSendGate::LiveCoachSendGate(int maxBuffered, Send send)
    : m_maxBuffered(std::max(1, maxBuffered))
    , m_send(std::move(send))
    , m_thread([this] { run(); })
{ }

LiveCoachSendGate::~LiveCoachSendGate()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_work.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void LiveCoachSendGate::enqueue(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void LiveCoachSendGate::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
        if (m_stopping)
            break;
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        // Marks work that has left the queue but not finished, so drain() does not return early.
        m_busy = true;
        lock.unlock();
        work();
        lock.lock();
        m_busy = false;
        if (m_work.empty())
            m_idle.notify_all();
    }
    m_busy = false;
    m_idle.notify_all();
}

void LiveCoachSendGate::drain()
{
    std::unique_lock lock(m_mutex);
    // Calling this from the gate's thread would wait on itself, since the running closure keeps
    // m_busy set.
    m_idle.wait(lock, [this] { return m_stopping || (m_work.empty() && !m_busy); });
}

void LiveCoachSendGate::emitEvent(const Event &event)
{
    if (onEvent)
        onEvent(event);
}

void LiveCoachSendGate::submit(FrameBuilder builder)
{
    enqueue([this, builder = std::move(builder)] {
        ++m_submittedCount;
        std::optional<QByteArray> frame = builder ? builder() : std::nullopt;
        if (!frame) {
            ++m_droppedCount;
            return;
        }
        if (m_isOpen) {
            m_send(*frame);
            emitEvent({Event::Sent, ++m_sentCount, 0});
            return;
        }
        // At a limit of 96, the 97th frame evicts the first and the event reports 95 buffered.
        if (int(m_buffered.size()) >= m_maxBuffered) {
            m_buffered.pop_front();
            ++m_droppedCount;
            emitEvent({Event::DroppedOldest, int(m_buffered.size()), m_sentCount});
        }
        const bool wasEmpty = m_buffered.empty();
        m_buffered.push_back(std::move(*frame));
        if (wasEmpty)
            emitEvent({Event::BufferedFirst, 0, 0});
    });
}

void LiveCoachSendGate::open()
{
    enqueue([this] {
        std::deque<QByteArray> taken;
        taken.swap(m_buffered);
        m_isOpen = true;
        // Flushed frames raise the count without a Sent event: after 10 of them the next Sent
        // carries 11.
        for (const QByteArray &frame : taken) {
            m_send(frame);
            ++m_sentCount;
        }
        emitEvent({Event::Flushed, int(taken.size()), 0});
    });
}

void LiveCoachSendGate::close()
{
    enqueue([this] { m_isOpen = false; });
}

void LiveCoachSendGate::reset()
{
    enqueue([this] {
        m_buffered.clear();
        m_isOpen = false;
        m_sentCount = 0;
        m_droppedCount = 0;
        m_submittedCount = 0;
    });
}

} // namespace ph::livecoach
