#include "workmemory/WorkMemoryFrontApplication.h"

#include "platform/audio/ProcessInfo.h"
#include "platform/x11/ActiveWindow.h"

namespace ph::workmemory {
namespace {

constexpr qsizetype kIdentityCacheLimit = 64;

quint64 identityKey(qint64 pid, quint32 window)
{
    return (quint64(quint32(pid)) << 32) | window;
}

} // namespace

ApplicationIdentity identifyApplication(const platform::x11::WindowInfo &window, const QString &flatpakId,
                                        const QString &gtkApplicationId, const platform::DesktopEntries *entries)
{
    const std::optional<platform::DesktopEntries::Entry> entry
        = entries ? entries->forWindowClass(window.className, window.instanceName) : std::nullopt;
    const QString className = window.className.isEmpty() ? window.instanceName : window.className;
    QString name = entry && !entry->name.isEmpty() ? entry->name : className;
    if (name.isEmpty())
        name = window.title;
    if (!flatpakId.isEmpty())
        return {flatpakId, name};
    if (!gtkApplicationId.isEmpty())
        return {gtkApplicationId, name};
    if (entry)
        return {entry->id, name};
    return {className.toLower(), name};
}

DesktopFrontApplication::DesktopFrontApplication(platform::x11::ActiveWindow &windows, QObject *parent)
    : FrontApplicationSource(parent)
    , m_windows(windows)
{
    // The entries are read once, away from the main thread; until they are
    // there, a window is named by its class.
    m_entries = std::async(std::launch::async, [] {
                    return std::make_shared<const platform::DesktopEntries>(platform::DesktopEntries::scan());
                }).share();
}

DesktopFrontApplication::~DesktopFrontApplication()
{
    m_windows.followChanges(nullptr);
}

const platform::DesktopEntries *DesktopFrontApplication::entries()
{
    if (m_entries.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return m_entries.get().get();
}

std::optional<FrontApplication> DesktopFrontApplication::front()
{
    const std::optional<platform::x11::WindowInfo> window = m_windows.active();
    if (!window)
        return std::nullopt;
    const quint64 key = identityKey(window->pid, window->id);
    auto known = m_identities.constFind(key);
    if (known == m_identities.cend()) {
        const platform::DesktopEntries *desktop = entries();
        const ApplicationIdentity identity
            = identifyApplication(*window, platform::audio::ProcessInfo::flatpakId(window->pid),
                                  m_windows.applicationId(window->id), desktop);
        if (!desktop)
            return FrontApplication {identity.id, qint32(window->pid), window->id, identity.name, window->title};
        if (m_identities.size() >= kIdentityCacheLimit)
            m_identities.clear();
        known = m_identities.insert(key, identity);
    }
    return FrontApplication {known->id, qint32(window->pid), window->id, known->name, window->title};
}

void DesktopFrontApplication::setWatching(bool watching)
{
    if (!watching) {
        m_windows.followChanges(nullptr);
        return;
    }
    const std::optional<platform::x11::WindowInfo> window = m_windows.active();
    m_lastPid = window ? window->pid : 0;
    m_windows.followChanges([this] { activeWindowChanged(); });
}

void DesktopFrontApplication::activeWindowChanged()
{
    const std::optional<platform::x11::WindowInfo> window = m_windows.active();
    const qint64 pid = window ? window->pid : 0;
    if (pid == m_lastPid)
        return;
    m_lastPid = pid;
    if (pid != 0)
        emit activated();
}

} // namespace ph::workmemory

#include "moc_WorkMemoryFrontApplication.cpp"
