#pragma once

// The application in front on the X11 desktop: the active window's process,
// class and title, named by its Flatpak id, else the GTK application id the
// window declares, else the desktop entry of its window class, else the class
// in lower case. While watched, the window manager's word that another window
// is active is checked for a change of process; nothing is polled.

#include "platform/DesktopEntries.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <QHash>

#include <future>
#include <memory>

namespace ph::platform::x11 {
class ActiveWindow;
struct WindowInfo;
} // namespace ph::platform::x11

namespace ph::workmemory {

// The id and name of an application, first found wins: the Flatpak id, the
// GTK application id, the desktop entry of the window class, the class (or
// instance) lower-cased.
struct ApplicationIdentity
{
    QString id;
    QString name;
};
ApplicationIdentity identifyApplication(const platform::x11::WindowInfo &window, const QString &flatpakId,
                                        const QString &gtkApplicationId, const platform::DesktopEntries *entries);

class DesktopFrontApplication final : public FrontApplicationSource
{
    Q_OBJECT
public:
    // `windows` outlives this object.
    explicit DesktopFrontApplication(platform::x11::ActiveWindow &windows, QObject *parent = nullptr);
    ~DesktopFrontApplication() override;

    std::optional<FrontApplication> front() override;
    void setWatching(bool watching) override;

private:
    void activeWindowChanged();
    const platform::DesktopEntries *entries();

    platform::x11::ActiveWindow &m_windows;
    std::shared_future<std::shared_ptr<const platform::DesktopEntries>> m_entries;
    QHash<quint64, ApplicationIdentity> m_identities; // by process and window
    qint64 m_lastPid = 0;
};

} // namespace ph::workmemory
