#pragma once

// Keeps work memory within its retention: prunes the store at every start,
// whether capture is on or off, then every 24 hours of running time, each
// time on a worker thread so the window never waits for the disk.

#include <QObject>
#include <QThreadPool>

#include <chrono>
#include <memory>

namespace ph {
class Clock;
class Timer;
} // namespace ph

namespace ph::workmemory {

class LocalWorkMemoryStore;

class WorkMemoryRetention : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::hours kInterval {24};

    explicit WorkMemoryRetention(LocalWorkMemoryStore &store, Clock *clock = nullptr, QObject *parent = nullptr);
    // Waits for a prune in progress.
    ~WorkMemoryRetention() override;

    // Prunes now, then every 24 hours.
    void start();
    // One prune, unless one is running; "now" from the clock.
    void pruneNow();
    bool isPruning() const { return m_pruning; }

signals:
    // On the thread that owns this object, after each prune.
    void pruned(qsizetype removed);

private:
    LocalWorkMemoryStore &m_store;
    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    QThreadPool m_worker;
    bool m_pruning = false;
};

} // namespace ph::workmemory
