#include "workmemoryui/WorkMemoryDesktop.h"

#include "intelligence/AideNotes.h"
#include "platform/x11/ActiveWindow.h"
#include "workmemory/LocalWorkMemoryStore.h"
#include "workmemory/SentenceEmbedder.h"
#include "workmemory/WorkMemoryAccessibilitySource.h"
#include "workmemory/WorkMemoryCoordinator.h"
#include "workmemory/WorkMemoryFrontApplication.h"
#include "workmemory/WorkMemoryRetention.h"
#include "workmemoryui/WorkMemoryStatus.h"

#include <QPointer>

namespace ph::workmemoryui {

namespace {
QPointer<WorkMemoryDesktop> &sharedDesktop()
{
    static QPointer<WorkMemoryDesktop> desktop;
    return desktop;
}
} // namespace

WorkMemoryDesktop::WorkMemoryDesktop(QObject *parent)
    : QObject(parent)
{
    sharedDesktop() = this;
}

WorkMemoryDesktop::~WorkMemoryDesktop()
{
    if (workmemory::WorkMemoryCoordinator::shared() == m_coordinator.get())
        workmemory::WorkMemoryCoordinator::setShared(nullptr);
    // The coordinator reads the sources: it goes first.
    m_coordinator.reset();
}

WorkMemoryDesktop *WorkMemoryDesktop::shared()
{
    return sharedDesktop().data();
}

void WorkMemoryDesktop::startRetention()
{
    m_retention = std::make_unique<workmemory::WorkMemoryRetention>(workmemory::LocalWorkMemoryStore::shared());
    m_retention->start();
}

// Windows are read over the session's accessibility bus; until the desktop's
// accessibility is on the state reads "Needs Accessibility permission", and
// the pane's button asks the desktop to turn it on.
void WorkMemoryDesktop::startCapture(bool attach)
{
    m_desktop = platform::x11::ActiveWindow::create();
    m_front = std::make_unique<workmemory::DesktopFrontApplication>(*m_desktop);
    auto windows = workmemory::WorkMemoryAccessibilitySource::create();
    WorkMemoryStatus::setAccessibilityRequest(
        [source = windows.get()](std::function<void(bool)> done) { source->enable(std::move(done)); });
    m_windows = std::move(windows);
    workmemory::WorkMemoryCoordinator::Services services;
    services.store = &workmemory::LocalWorkMemoryStore::shared();
    services.windows = m_windows.get();
    services.front = m_front.get();
    // Stored captures are embedded for recall by meaning, and the work-habit
    // notes that every question carries come from meeting intelligence's
    // tally of the visits.
    services.embedding = &workmemory::WorkMemoryEmbedding::shared();
    services.embed = [](const workmemory::WorkMemoryRecord &record) {
        return workmemory::WorkMemoryEmbedding::shared().embedRecord(record);
    };
    services.workHabits = [](const QList<workmemory::WorkMemoryDigest::Visit> &visits, const QTimeZone &zone) {
        return intelligence::AideNotes::render(intelligence::AideNotes::tally(visits, zone));
    };
    m_coordinator = std::make_unique<workmemory::WorkMemoryCoordinator>(services);
    workmemory::WorkMemoryCoordinator::setShared(m_coordinator.get());
    if (attach)
        m_coordinator->attach();
}

void WorkMemoryDesktop::stopCapture()
{
    if (m_coordinator)
        m_coordinator->detach();
}

} // namespace ph::workmemoryui

#include "moc_WorkMemoryDesktop.cpp"
