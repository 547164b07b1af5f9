/*
 * Answers questions about the desktop's windows over one X connection and watches for
 * active-window changes over a second one. Queries go through ensure(), which connects again when
 * needed, and give an empty or false answer when that fails. For following, the root window's
 * property events arrive on the event connection, a handler picks out the active-window atom, and
 * the stored callback runs. The factory at the end picks this implementation when DISPLAY is set
 * and the in-memory one otherwise.
 */
#include "platform/x11/ActiveWindow.h"

#include "platform/x11/EwmhConnection.h"
#include "platform/x11/XcbEvents.h"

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

    void followChanges(std::function<void()> changed) override
    {
        m_changed = std::move(changed);
        // Stopping only deselects the events; the connection and its handler stay for the next
        // follower. An event already on its way finds m_changed empty and is dropped.
        if (!m_changed) {
            selectRootChanges(false);
            return;
        }
        // While already following, storing the new callback above is enough, because the handler
        // reads m_changed when an event arrives.
        if (m_following || !m_x.ensure() || !m_events.open())
            return;
        // Atoms belong to the server, not to a connection, so the value interned through m_x also
        // matches events read through m_events.
        m_activeAtom = m_x.ewmh()->_NET_ACTIVE_WINDOW;
        m_events.setHandler([this](xcb_generic_event_t *event) {
            // The top bit marks events sent by another client, so it is masked off before the type
            // is compared.
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return;
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->atom == m_activeAtom && m_changed)
                m_changed();
        });
        selectRootChanges(true);
    }

    bool isShown(quint32 window) override
    {
        if (window == 0 || !m_x.ensure())
            return false;
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            m_x.connection(), xcb_get_window_attributes(m_x.connection(), window), nullptr);
        // Viewable requires the ancestors to be mapped too. No reply, as for a window already
        // destroyed, counts as not shown.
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
        // The request sits in the output buffer until flushed. True then means it was sent, not
        // that the window manager obeyed.
        xcb_flush(m_x.connection());
        return !xcb_connection_has_error(m_x.connection());
    }

    QString applicationId(quint32 window) override
    {
        if (window == 0 || !m_x.ensure())
            return {};
        xcb_connection_t *c = m_x.connection();
        if (m_applicationIdAtom == XCB_NONE) {
            static constexpr char kName[] = "_GTK_APPLICATION_ID";
            xcb_intern_atom_reply_t *atom
                = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(sizeof kName - 1), kName), nullptr);
            if (!atom)
                return {};
            m_applicationIdAtom = atom->atom;
            free(atom);
        }
        // The length counts units of four bytes, so 256 reads at most 1024 bytes. A window without
        // the property gives a reply of length zero and so an empty id.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, m_applicationIdAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        if (!reply)
            return {};
        const QString id = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                             xcb_get_property_value_length(reply));
        free(reply);
        return id;
    }

    std::optional<QString> topmostTitle(qint64 pid) override
    {
        if (pid <= 0 || !m_x.ensure())
            return std::nullopt;
        xcb_ewmh_get_windows_reply_t stacking;
        if (!xcb_ewmh_get_client_list_stacking_reply(
                m_x.ewmh(), xcb_ewmh_get_client_list_stacking(m_x.ewmh(), m_x.screen()), &stacking, nullptr))
            return std::nullopt;
        // The index is tested before it is decremented, which keeps the unsigned value in range:
        // three windows are visited as 2, 1, 0, and an empty list is not entered.
        std::optional<QString> title;
        // Bottom to top: the last match is the topmost.
        for (uint32_t i = stacking.windows_len; i-- > 0 && !title;) {
            const xcb_window_t window = stacking.windows[i];
            if (!isNormal(window))
                continue;
            const WindowInfo info = describeWindow(m_x, window);
            // An untitled window is passed over, so a titled one lower in the stack can still
            // answer.
            if (info.pid == pid && !info.title.isEmpty())
                title = info.title;
        }
        xcb_ewmh_get_windows_reply_wipe(&stacking);
        return title;
    }

private:
    // The root window's property changes, on a connection of their own whose
    // socket wakes the main thread only when the server writes to it.
    void selectRootChanges(bool select)
    {
        if (select == m_following || !m_events.connection())
            return;
        // This mask replaces what this connection selected on the root before; the server keeps
        // other clients' selections apart.
        const uint32_t mask = select ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_events.connection(), m_events.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_events.connection());
        m_following = select;
    }

    // A window without a type counts as normal, as EWMH says for managed ones.
    bool isNormal(xcb_window_t window)
    {
        xcb_ewmh_get_atoms_reply_t types;
        if (!xcb_ewmh_get_wm_window_type_reply(m_x.ewmh(), xcb_ewmh_get_wm_window_type(m_x.ewmh(), window), &types,
                                               nullptr))
            return true;
        // One normal entry in the list is enough: dialog followed by normal counts, dialog alone
        // does not.
        bool normal = types.atoms_len == 0;
        for (uint32_t i = 0; i < types.atoms_len; ++i)
            normal = normal || types.atoms[i] == m_x.ewmh()->_NET_WM_WINDOW_TYPE_NORMAL;
        xcb_ewmh_get_atoms_reply_wipe(&types);
        return normal;
    }

    EwmhConnection m_x;
    xcb_atom_t m_applicationIdAtom = XCB_NONE;
    XcbEventConnection m_events;
    xcb_atom_t m_activeAtom = XCB_NONE;
    std::function<void()> m_changed;
    bool m_following = false;
};

} // namespace

std::unique_ptr<ActiveWindow> ActiveWindow::create()
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<MemoryActiveWindow>();
    return std::make_unique<X11ActiveWindow>();
}

} // namespace ph::platform::x11
