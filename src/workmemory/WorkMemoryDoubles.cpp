#include "workmemory/WorkMemoryDoubles.h"

namespace ph::workmemory {

std::optional<FrontApplication> MemoryFrontApplication::front()
{
    return m_front;
}

void MemoryFrontApplication::setFront(std::optional<FrontApplication> app)
{
    const qint32 before = m_front ? m_front->pid : 0;
    m_front = std::move(app);
    if ((m_front ? m_front->pid : 0) != before && m_front)
        emit activated();
}

void FakeWindowSource::setTrusted(bool trusted)
{
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    emit trustChanged();
}

std::optional<WorkMemoryAXReader::Reading> FakeWindowSource::readFocusedWindow(const FrontApplication &app)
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

void FakeWindowSource::setReading(qint32 pid, std::optional<WorkMemoryAXReader::Reading> reading)
{
    QMutexLocker locker(&m_lock);
    m_readings.insert(pid, std::move(reading));
}

void FakeWindowSource::setReader(Reader reader)
{
    QMutexLocker locker(&m_lock);
    m_reader = std::move(reader);
}

int FakeWindowSource::reads() const
{
    QMutexLocker locker(&m_lock);
    return m_reads;
}

void FakeWindowSource::observe(qint32 pid, std::function<void()> onEvent)
{
    m_observedPid = pid;
    m_onEvent = std::move(onEvent);
    ++m_observeCalls;
}

void FakeWindowSource::stopObserving()
{
    m_observedPid = 0;
    m_onEvent = nullptr;
}

void FakeWindowSource::sendEvent()
{
    if (m_onEvent)
        m_onEvent();
}

} // namespace ph::workmemory

#include "moc_WorkMemoryDoubles.cpp"
