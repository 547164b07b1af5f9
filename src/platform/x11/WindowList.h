#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace ph::platform::x11 {

class EwmhConnection;

// One top-level window of the desktop.
struct WindowInfo
{
    quint32 id = 0;
    QString title; // _NET_WM_NAME, else WM_NAME
    QString instanceName; // WM_CLASS instance
    QString className; // WM_CLASS class
    qint64 pid = 0; // _NET_WM_PID, 0 when unset
};

// The desktop's top-level windows, as the window manager lists them.
class WindowList
{
public:
    virtual ~WindowList() = default;
    virtual QList<WindowInfo> windows() = 0;

    // The X11 window list (_NET_CLIENT_LIST) of $DISPLAY; without an X
    // server, a list that is always empty.
    static std::unique_ptr<WindowList> create();
};

// One window's title, class and process, read over `x` (internal to the
// X11 layer; the caller holds any lock `x` needs).
WindowInfo describeWindow(EwmhConnection &x, quint32 window);

} // namespace ph::platform::x11
