#include "platform/x11/WindowList.h"

#include "platform/x11/EwmhConnection.h"

#include <cstdlib>
#include <mutex>

namespace ph::platform::x11 {
namespace {

QByteArray stringProperty(EwmhConnection &x, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        x.connection(), xcb_get_property(x.connection(), 0, window, property, XCB_ATOM_STRING, 0, 1024), nullptr);
    if (!reply)
        return {};
    QByteArray value(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

class EmptyWindowList final : public WindowList
{
public:
    QList<WindowInfo> windows() override { return {}; }
};

class X11WindowList final : public WindowList
{
public:
    X11WindowList() = default;

    QList<WindowInfo> windows() override
    {
        std::lock_guard guard(m_mutex);
        if (!m_x.ensure())
            return {};
        xcb_ewmh_get_windows_reply_t clients;
        if (!xcb_ewmh_get_client_list_reply(m_x.ewmh(), xcb_ewmh_get_client_list(m_x.ewmh(), m_x.screen()), &clients,
                                            nullptr))
            return {};
        QList<WindowInfo> list;
        list.reserve(int(clients.windows_len));
        for (uint32_t i = 0; i < clients.windows_len; ++i)
            list.append(describeWindow(m_x, clients.windows[i]));
        xcb_ewmh_get_windows_reply_wipe(&clients);
        return list;
    }

private:
    std::mutex m_mutex;
    EwmhConnection m_x;
};

} // namespace

WindowInfo describeWindow(EwmhConnection &x, quint32 window)
{
    WindowInfo info;
    info.id = window;
    xcb_ewmh_get_utf8_strings_reply_t name;
    if (xcb_ewmh_get_wm_name_reply(x.ewmh(), xcb_ewmh_get_wm_name(x.ewmh(), window), &name, nullptr)) {
        info.title = QString::fromUtf8(name.strings, int(name.strings_len));
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    } else {
        info.title = QString::fromLocal8Bit(stringProperty(x, window, XCB_ATOM_WM_NAME));
    }
    const QByteArray wmClass = stringProperty(x, window, XCB_ATOM_WM_CLASS);
    const QList<QByteArray> parts = wmClass.split('\0');
    info.instanceName = QString::fromLocal8Bit(parts.value(0));
    info.className = QString::fromLocal8Bit(parts.value(1));
    uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(x.ewmh(), xcb_ewmh_get_wm_pid(x.ewmh(), window), &pid, nullptr))
        info.pid = pid;
    return info;
}

std::unique_ptr<WindowList> WindowList::create()
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<EmptyWindowList>();
    return std::make_unique<X11WindowList>();
}

} // namespace ph::platform::x11
