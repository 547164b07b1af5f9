#include "workmemory/WorkMemoryAccessibilitySource.h"

namespace ph::workmemory {

namespace ax = platform::accessibility;

WorkMemoryAccessibilitySource::WorkMemoryAccessibilitySource(std::unique_ptr<ax::Accessibility> accessibility,
                                                             QObject *parent)
    : WorkMemoryWindowSource(parent)
    , m_accessibility(std::move(accessibility))
{
    connect(m_accessibility.get(), &ax::Accessibility::trustChanged, this, &WorkMemoryWindowSource::trustChanged);
    connect(m_accessibility.get(), &ax::Accessibility::eventArrived, this, [this](qint32 pid, ax::EventKind) {
        if (m_onEvent && pid == m_accessibility->observedPid())
            m_onEvent();
    });
}

WorkMemoryAccessibilitySource::~WorkMemoryAccessibilitySource() = default;

bool WorkMemoryAccessibilitySource::isTrusted() const
{
    return m_accessibility->isTrusted();
}

std::optional<WorkMemoryAXReader::Reading> WorkMemoryAccessibilitySource::readFocusedWindow(const FrontApplication &app)
{
    return WorkMemoryAXReader::readFocusedWindow(app, *m_accessibility);
}

void WorkMemoryAccessibilitySource::observe(qint32 pid, std::function<void()> onEvent)
{
    m_onEvent = std::move(onEvent);
    m_accessibility->observe(pid);
}

void WorkMemoryAccessibilitySource::stopObserving()
{
    m_onEvent = nullptr;
    m_accessibility->stopObserving();
}

void WorkMemoryAccessibilitySource::enable(std::function<void(bool)> done)
{
    m_accessibility->enable(std::move(done));
}

std::unique_ptr<WorkMemoryAccessibilitySource> WorkMemoryAccessibilitySource::create(QObject *parent)
{
    return std::make_unique<WorkMemoryAccessibilitySource>(ax::Accessibility::create(), parent);
}

} // namespace ph::workmemory

#include "moc_WorkMemoryAccessibilitySource.cpp"
