#include "platform/x11/ActiveWindow.h"

#include "platform/x11/EwmhConnection.h"

#include <cstdlib>

namespace ph::platform::x11 {
namespace {

class X11ActiveWindow final : public ActiveWindow
{
public:
    std::optional<WindowInfo> active() override
    {
        if (!m_x.ensure())
            return std::nullopt;
        xcb_window_t window = 0;
        if (!xcb_ewmh_get_active_window_reply(m_x.ewmh(), xcb_ewmh_get_active_window(m_x.ewmh(), m_x.screen()), &window,
                                              nullptr)
            || window == XCB_NONE)
            return std::nullopt;
        return describeWindow(m_x, window);
    }

    bool isShown(quint32 window) override
    {
        if (window == 0 || !m_x.ensure())
            return false;
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            m_x.connection(), xcb_get_window_attributes(m_x.connection(), window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return shown;
    }

    bool requestActivation(quint32 window) override
    {
        if (window == 0 || !m_x.ensure())
            return false;
        // Source "other" (a pager): window managers honour it without the
        // focus-stealing checks they apply to applications.
        xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screen(), window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_NONE);
        xcb_flush(m_x.connection());
        return !xcb_connection_has_error(m_x.connection());
    }

private:
    EwmhConnection m_x;
};

} // namespace

std::unique_ptr<ActiveWindow> ActiveWindow::create()
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<MemoryActiveWindow>();
    return std::make_unique<X11ActiveWindow>();
}

} // namespace ph::platform::x11
