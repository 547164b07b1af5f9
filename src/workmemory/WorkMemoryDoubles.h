#pragma once

// The in-memory doubles of what work memory asks of the desktop, for tests and
// benchmarks: the application in front and the focused window's source. Their
// own library, which only they link, so the application carries none of it.

#include "workmemory/WorkMemoryWindowSource.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <optional>

namespace ph::workmemory {

// The in-memory double of the front application: set by the test.
class MemoryFrontApplication final : public FrontApplicationSource
{
    Q_OBJECT
public:
    using FrontApplicationSource::FrontApplicationSource;
    std::optional<FrontApplication> front() override;

    // Puts `app` in front; `activated` when its process differs from the one
    // before.
    void setFront(std::optional<FrontApplication> app);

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
    void setTrusted(bool trusted);

    std::optional<WorkMemoryAXReader::Reading> readFocusedWindow(const FrontApplication &app) override;
    // The reading every read of `pid`'s window gives (none: no window).
    void setReading(qint32 pid, std::optional<WorkMemoryAXReader::Reading> reading);
    // Every read goes to `reader` instead (it runs on the capture thread).
    void setReader(Reader reader);
    int reads() const;

    void observe(qint32 pid, std::function<void()> onEvent) override;
    void stopObserving() override;
    qint32 observedPid() const { return m_observedPid; }
    int observeCalls() const { return m_observeCalls; }
    // A change in the observed process's window.
    void sendEvent();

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
