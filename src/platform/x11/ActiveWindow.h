#pragma once

// The desktop's active window (_NET_ACTIVE_WINDOW) with its process, class
// and title, word when the window manager names another one, whether a
// window is still there, and asking the window manager to activate one.
// Main thread only.

#include "platform/x11/WindowList.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace ph::platform::x11 {

class ActiveWindow
{
public:
    virtual ~ActiveWindow() = default;

    // The active window, none when no window is active or there is no X
    // server (or no EWMH window manager).
    virtual std::optional<WindowInfo> active() = 0;
    // Calls `changed` each time the window manager names another active
    // window, as the server tells it (no polling), until called again; none
    // stops. One follower at a time.
    virtual void followChanges(std::function<void()> changed) = 0;
    // The window exists and is mapped (not closed, not minimised away).
    virtual bool isShown(quint32 window) = 0;
    // Asks the window manager to activate the window (as a pager does);
    // false when the request could not be sent.
    virtual bool requestActivation(quint32 window) = 0;
    // The application id a GTK window declares (_GTK_APPLICATION_ID); empty
    // when it has none.
    virtual QString applicationId(quint32 window) = 0;
    // The title (_NET_WM_NAME, else WM_NAME) of the process's topmost normal
    // window in the stacking order (_NET_CLIENT_LIST_STACKING) with a
    // non-empty title; none when it has none.
    virtual std::optional<QString> topmostTitle(qint64 pid) = 0;

    // The X server of $DISPLAY; without one, a double with no window.
    static std::unique_ptr<ActiveWindow> create();
};

// The in-memory double: windows added by the test; activation moves the
// focus at once unless told to ignore it.
class MemoryActiveWindow final : public ActiveWindow
{
public:
    std::optional<WindowInfo> active() override
    {
        ++m_activeReads;
        if (!m_active || !m_windows.contains(m_active))
            return std::nullopt;
        return m_windows.value(m_active);
    }
    void followChanges(std::function<void()> changed) override { m_changed = std::move(changed); }
    bool isShown(quint32 window) override { return m_windows.contains(window); }
    bool requestActivation(quint32 window) override
    {
        ++m_activationRequests;
        if (m_honourRequests && m_windows.contains(window))
            setActive(window);
        return true;
    }

    QString applicationId(quint32 window) override { return m_applicationIds.value(window); }
    // The active window's title when the process owns it, else the title of
    // its window with the highest id.
    std::optional<QString> topmostTitle(qint64 pid) override
    {
        if (const auto front = active(); front && front->pid == pid && !front->title.isEmpty())
            return front->title;
        const WindowInfo *top = nullptr;
        for (const WindowInfo &window : std::as_const(m_windows))
            if (window.pid == pid && !window.title.isEmpty() && (!top || window.id > top->id))
                top = &window;
        return top ? std::optional<QString>(top->title) : std::nullopt;
    }

    void addWindow(const WindowInfo &info) { m_windows.insert(info.id, info); }
    void setApplicationId(quint32 window, const QString &id) { m_applicationIds.insert(window, id); }
    void closeWindow(quint32 window) { m_windows.remove(window); }
    void setActive(quint32 window)
    {
        m_active = window;
        if (m_changed)
            m_changed();
    }
    void setHonourRequests(bool honour) { m_honourRequests = honour; }
    int activationRequests() const { return m_activationRequests; }
    // How often the active window was asked for (a round trip on X).
    int activeReads() const { return m_activeReads; }

private:
    QHash<quint32, WindowInfo> m_windows;
    QHash<quint32, QString> m_applicationIds;
    quint32 m_active = 0;
    std::function<void()> m_changed;
    bool m_honourRequests = true;
    int m_activationRequests = 0;
    int m_activeReads = 0;
};

} // namespace ph::platform::x11
