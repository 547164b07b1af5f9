#pragma once

// The application in front on the X11 desktop: the active window's process,
// class and title, named by its Flatpak id, else the GTK application id the
// window declares, else the desktop entry of its window class, else the class
// in lower case. Looks for a change of the active window four times a second
// while watched.

#include "platform/DesktopEntries.h"
#include "workmemory/WorkMemoryWindowSource.h"

#include <QHash>

#include <chrono>
#include <future>
#include <memory>

namespace ph {
class Clock;
class Timer;
namespace platform::x11 {
class ActiveWindow;
struct WindowInfo;
} // namespace platform::x11
} // namespace ph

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
    static constexpr std::chrono::milliseconds kPollInterval {250};

    // `windows` outlives this object.
    explicit DesktopFrontApplication(platform::x11::ActiveWindow &windows, Clock *clock = nullptr,
                                     QObject *parent = nullptr);
    ~DesktopFrontApplication() override;

    std::optional<FrontApplication> front() override;
    void setWatching(bool watching) override;

private:
    void poll();
    const platform::DesktopEntries *entries();

    platform::x11::ActiveWindow &m_windows;
    Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    std::shared_future<std::shared_ptr<const platform::DesktopEntries>> m_entries;
    QHash<quint64, ApplicationIdentity> m_identities; // by process and window
    qint64 m_lastPid = 0;
};

} // namespace ph::workmemory
