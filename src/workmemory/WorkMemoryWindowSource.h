#pragma once

// What work memory asks of the desktop: which application is in front, whether
// this process may read other applications' windows, one reading of the front
// application's focused window, and word when that window changes. The real
// desktop and the in-memory doubles tests drive both sit behind these two
// interfaces.

#include "workmemory/WorkMemoryAXReader.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <functional>
#include <optional>

namespace ph::workmemory {

// The application in front. Main thread only.
class FrontApplicationSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The application in front now; none when no window is active.
    virtual std::optional<FrontApplication> front() = 0;
    // Whether `activated` is wanted (the coordinator is attached); a source
    // that has to look for changes looks only meanwhile.
    virtual void setWatching(bool watching) { Q_UNUSED(watching) }

signals:
    // Another process came to the front (not emitted for a window of the
    // same process).
    void activated();
};

// The focused window's accessibility: trust, reading and change events.
class WorkMemoryWindowSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop lets this process read other windows. Cheap (a
    // cached answer): asked on every tick. Main thread.
    virtual bool isTrusted() const = 0;

    // One blocking read of the application's focused window: none when it has
    // none, it closed meanwhile or reading is not allowed. Called on the
    // capture thread only, never on the main thread.
    virtual std::optional<WorkMemoryAXReader::Reading> readFocusedWindow(const FrontApplication &app) = 0;

    // Follows the windows of `pid`: `onEvent` runs on the main thread for
    // each change of focus, value, name or a new window of that process.
    // Replaces what was observed before. Main thread.
    virtual void observe(qint32 pid, std::function<void()> onEvent) = 0;
    // Stops following; `onEvent` is not called after this returns.
    virtual void stopObserving() = 0;

signals:
    // The answer of isTrusted changed.
    void trustChanged();
};

// The in-memory double of the front application: set by the test.
class MemoryFrontApplication final : public FrontApplicationSource
{
    Q_OBJECT
public:
    using FrontApplicationSource::FrontApplicationSource;
    std::optional<FrontApplication> front() override { return m_front; }

    // Puts `app` in front; `activated` when its process differs from the one
    // before.
    void setFront(std::optional<FrontApplication> app)
    {
        const qint32 before = m_front ? m_front->pid : 0;
        m_front = std::move(app);
        if ((m_front ? m_front->pid : 0) != before && m_front)
            emit activated();
    }

private:
    std::optional<FrontApplication> m_front;
};

// The in-memory double of the window source. Readings come from `setReader`
// (or a fixed reading per process), on the capture thread.
class FakeWindowSource final : public WorkMemoryWindowSource
{
    Q_OBJECT
public:
    using Reader = std::function<std::optional<WorkMemoryAXReader::Reading>(const FrontApplication &)>;
    using WorkMemoryWindowSource::WorkMemoryWindowSource;

    bool isTrusted() const override { return m_trusted; }
    void setTrusted(bool trusted)
    {
        if (trusted == m_trusted)
            return;
        m_trusted = trusted;
        emit trustChanged();
    }

    std::optional<WorkMemoryAXReader::Reading> readFocusedWindow(const FrontApplication &app) override
    {
        Reader reader;
        {
            QMutexLocker locker(&m_lock);
            ++m_reads;
            reader = m_reader;
            if (!reader)
                return m_readings.value(app.pid);
        }
        return reader(app);
    }
    // The reading every read of `pid`'s window gives (none: no window).
    void setReading(qint32 pid, std::optional<WorkMemoryAXReader::Reading> reading)
    {
        QMutexLocker locker(&m_lock);
        m_readings.insert(pid, std::move(reading));
    }
    // Every read goes to `reader` instead (it runs on the capture thread).
    void setReader(Reader reader)
    {
        QMutexLocker locker(&m_lock);
        m_reader = std::move(reader);
    }
    int reads() const
    {
        QMutexLocker locker(&m_lock);
        return m_reads;
    }

    void observe(qint32 pid, std::function<void()> onEvent) override
    {
        m_observedPid = pid;
        m_onEvent = std::move(onEvent);
        ++m_observeCalls;
    }
    void stopObserving() override
    {
        m_observedPid = 0;
        m_onEvent = nullptr;
    }
    qint32 observedPid() const { return m_observedPid; }
    int observeCalls() const { return m_observeCalls; }
    // A change in the observed process's window.
    void sendEvent()
    {
        if (m_onEvent)
            m_onEvent();
    }

private:
    mutable QMutex m_lock;
    QHash<qint32, std::optional<WorkMemoryAXReader::Reading>> m_readings;
    Reader m_reader;
    int m_reads = 0;
    bool m_trusted = true;
    qint32 m_observedPid = 0;
    int m_observeCalls = 0;
    std::function<void()> m_onEvent;
};

} // namespace ph::workmemory
