#include "ask/AskFrontApp.h"

#include "platform/audio/ProcessInfo.h"
#include "platform/x11/ActiveWindow.h"
#include "workmemory/WorkMemoryExclusion.h"
#include "workmemory/WorkMemoryFrontApplication.h"

#include <QIcon>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUrl>

namespace ph::ask {

namespace {

class AppIconProvider final : public QQuickImageProvider
{
public:
    AppIconProvider()
        : QQuickImageProvider(QQuickImageProvider::Pixmap)
    { }

    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const QString name = QUrl::fromPercentEncoding(id.toUtf8());
        const QIcon icon = name.startsWith(u'/') ? QIcon(name) : QIcon::fromTheme(name);
        const QSize wanted = requestedSize.isValid() ? requestedSize : QSize(24, 24);
        const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(wanted);
        if (size)
            *size = pixmap.size();
        return pixmap;
    }
};

} // namespace

void installAppIcons(QQmlEngine &engine)
{
    if (!engine.imageProvider(QStringLiteral("appicon")))
        engine.addImageProvider(QStringLiteral("appicon"), new AppIconProvider);
}

QString appIconSource(const QString &iconName)
{
    if (iconName.isEmpty())
        return {};
    return QStringLiteral("image://appicon/") + QString::fromUtf8(QUrl::toPercentEncoding(iconName));
}

AskFrontAppTracker::AskFrontAppTracker(platform::x11::ActiveWindow &windows, qint64 ownPid)
    : m_windows(windows)
    , m_ownPid(ownPid)
{
    // The entries are read once, away from the main thread; until they are
    // there an application is named by its window class, without an icon.
    m_entries = std::async(std::launch::async, [] {
                    return std::make_shared<const platform::DesktopEntries>(platform::DesktopEntries::scan());
                }).share();
}

AskFrontAppTracker::~AskFrontAppTracker() = default;

const platform::DesktopEntries *AskFrontAppTracker::entries()
{
    if (m_entries.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return m_entries.get().get();
}

void AskFrontAppTracker::noteSummon()
{
    note(true);
}

void AskFrontAppTracker::notePoll()
{
    note(false);
}

void AskFrontAppTracker::note(bool includeOwn)
{
    const std::optional<platform::x11::WindowInfo> window = m_windows.active();
    if (!window || window->pid <= 0) {
        if (includeOwn) {
            m_frontPid.reset();
            m_front.reset();
        }
        return;
    }
    if (window->pid == m_ownPid) {
        if (includeOwn) {
            m_frontPid = qint32(m_ownPid);
            m_front.reset();
        }
        return;
    }
    m_frontPid = qint32(window->pid);
    if (m_front && m_front->window == window->id && m_front->pid == m_frontPid)
        return;
    const platform::DesktopEntries *desktop = entries();
    const workmemory::ApplicationIdentity identity = workmemory::identifyApplication(
        *window, platform::audio::ProcessInfo::flatpakId(window->pid), m_windows.applicationId(window->id), desktop);
    const std::optional<platform::DesktopEntries::Entry> entry
        = desktop ? desktop->forWindowClass(window->className, window->instanceName) : std::nullopt;
    m_front
        = AskFrontApp {identity.name, identity.id, entry ? entry->icon : QString(), qint32(window->pid), window->id};
}

std::optional<AskFrontApp> AskFrontAppTracker::current()
{
    if (!m_front || m_front->name.trimmed().isEmpty())
        return std::nullopt;
    if (!m_front->bundleId.isEmpty() && workmemory::exclusionForBundleId(m_front->bundleId, m_front->pid))
        return std::nullopt;
    return m_front;
}

std::optional<QString> AskFrontAppTracker::windowTitle(qint32 pid)
{
    return m_windows.topmostTitle(pid);
}

} // namespace ph::ask
