#pragma once

// The application the Ask overlay was summoned over. The overlay's panel
// takes the keyboard focus, so that application is the last active window
// that is not one of ours: `AskFrontAppTracker` notes it at every summon and
// while the panel is up.

#include "platform/DesktopEntries.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>

class QQmlEngine;

namespace ph::platform::x11 {
class ActiveWindow;
}

namespace ph::ask {

struct AskFrontApp
{
    QString name; // what the user calls the application
    QString bundleId; // the desktop id, else the window class lower-cased
    QString iconName; // the desktop entry's Icon (a theme name or a file path); empty without one
    std::optional<qint32> pid;
    quint32 window = 0; // the X11 window noted

    friend bool operator==(const AskFrontApp &, const AskFrontApp &) = default;
};

// "image://appicon/<Icon>" in `engine`: a desktop entry's icon, by theme
// name (QIcon::fromTheme) or absolute path.
void installAppIcons(QQmlEngine &engine);
QString appIconSource(const QString &iconName);

class AskFrontAppTracker
{
public:
    // `windows` outlives the tracker; `ownPid` is this process.
    AskFrontAppTracker(platform::x11::ActiveWindow &windows, qint64 ownPid);
    ~AskFrontAppTracker();

    // At a summon: notes the active window, whoever owns it (one of ours
    // means the overlay was summoned over this application).
    void noteSummon();
    // While the panel is up: notes the active window unless it is ours (the
    // panel itself has the focus then).
    void notePoll();
    // The application to offer: the one noted last; none when that is ours,
    // nameless, or its id is excluded (password managers, credential
    // prompts, terminals).
    std::optional<AskFrontApp> current();
    // The process noted last, ours included; none before the first note.
    std::optional<qint32> frontmostPid() const { return m_frontPid; }
    // The title of the process's topmost normal window.
    std::optional<QString> windowTitle(qint32 pid);

    platform::x11::ActiveWindow &windows() { return m_windows; }

private:
    const platform::DesktopEntries *entries();

    platform::x11::ActiveWindow &m_windows;
    qint64 m_ownPid;
    void note(bool includeOwn);

    std::optional<qint32> m_frontPid;
    std::optional<AskFrontApp> m_front; // not ours, named, before the exclusion rules
    std::shared_future<std::shared_ptr<const platform::DesktopEntries>> m_entries;
};

} // namespace ph::ask
