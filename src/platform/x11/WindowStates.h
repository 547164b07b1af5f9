#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

namespace ph::platform::x11 {

// The window manager's state flags of our own floating windows (EWMH
// _NET_WM_STATE) and the desktop's active window. Main thread only.
class WindowStates
{
public:
    static constexpr char kAbove[] = "_NET_WM_STATE_ABOVE";
    static constexpr char kSticky[] = "_NET_WM_STATE_STICKY";

    virtual ~WindowStates() = default;
    // Asks the window manager to keep the window above others and on every
    // desktop; works before and after the window is mapped.
    virtual void keepAboveOnAllDesktops(quint32 window) = 0;
    // The atom names in the window's _NET_WM_STATE.
    virtual QSet<QString> states(quint32 window) = 0;
    // Sticky, or _NET_WM_DESKTOP naming every desktop (window managers such as
    // openbox keep "sticky" that way).
    virtual bool isOnAllDesktops(quint32 window) = 0;
    // _NET_ACTIVE_WINDOW, 0 when none or unknown.
    virtual quint32 activeWindow() = 0;
    // A compositing manager owns the screen's _NET_WM_CM_S<n> selection: the
    // clear parts of a translucent window show what lies below (without one
    // they are drawn black).
    virtual bool isCompositing() = 0;

    // The X server of $DISPLAY; without one, an in-memory double.
    static std::unique_ptr<WindowStates> create();
};

// The in-memory double: remembers what was asked.
class MemoryWindowStates final : public WindowStates
{
public:
    void keepAboveOnAllDesktops(quint32 window) override
    {
        m_states[window] << QString::fromLatin1(kAbove) << QString::fromLatin1(kSticky);
    }
    QSet<QString> states(quint32 window) override { return m_states.value(window); }
    bool isOnAllDesktops(quint32 window) override
    {
        return m_states.value(window).contains(QString::fromLatin1(kSticky));
    }
    quint32 activeWindow() override { return m_active; }
    void setActiveWindow(quint32 window) { m_active = window; }
    bool isCompositing() override { return m_compositing; }
    void setCompositing(bool compositing) { m_compositing = compositing; }

private:
    QHash<quint32, QSet<QString>> m_states;
    quint32 m_active = 0;
    bool m_compositing = true;
};

} // namespace ph::platform::x11
