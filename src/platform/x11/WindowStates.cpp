#include "platform/x11/WindowStates.h"

#include "platform/x11/EwmhConnection.h"

#include <cstdlib>

namespace ph::platform::x11 {
namespace {

class X11WindowStates final : public WindowStates
{
public:
    void keepAboveOnAllDesktops(quint32 window) override
    {
        if (window == 0 || !m_x.ensure())
            return;
        // On an unmapped window the property itself is read when it maps; on a
        // mapped one only the client message to the root window counts.
        QSet<xcb_atom_t> atoms;
        for (const xcb_atom_t atom : currentAtoms(window))
            atoms.insert(atom);
        atoms.insert(m_x.ewmh()->_NET_WM_STATE_ABOVE);
        atoms.insert(m_x.ewmh()->_NET_WM_STATE_STICKY);
        const QList<xcb_atom_t> list(atoms.begin(), atoms.end());
        xcb_ewmh_set_wm_state(m_x.ewmh(), window, uint32_t(list.size()), const_cast<xcb_atom_t *>(list.data()));
        xcb_ewmh_request_change_wm_state(m_x.ewmh(), m_x.screen(), window, XCB_EWMH_WM_STATE_ADD,
                                         m_x.ewmh()->_NET_WM_STATE_ABOVE, m_x.ewmh()->_NET_WM_STATE_STICKY,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_ewmh_request_change_wm_desktop(m_x.ewmh(), m_x.screen(), window, 0xFFFFFFFF,
                                           XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(m_x.connection());
    }

    QSet<QString> states(quint32 window) override
    {
        QSet<QString> names;
        if (!m_x.ensure())
            return names;
        for (const xcb_atom_t atom : currentAtoms(window)) {
            xcb_get_atom_name_reply_t *reply
                = xcb_get_atom_name_reply(m_x.connection(), xcb_get_atom_name(m_x.connection(), atom), nullptr);
            if (!reply)
                continue;
            names.insert(QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
            free(reply);
        }
        return names;
    }

    bool isOnAllDesktops(quint32 window) override
    {
        if (states(window).contains(QString::fromLatin1(kSticky)))
            return true;
        if (!m_x.ensure())
            return false;
        uint32_t desktop = 0;
        if (!xcb_ewmh_get_wm_desktop_reply(m_x.ewmh(), xcb_ewmh_get_wm_desktop(m_x.ewmh(), window), &desktop, nullptr))
            return false;
        return desktop == 0xFFFFFFFF;
    }

    quint32 activeWindow() override
    {
        if (!m_x.ensure())
            return 0;
        xcb_window_t active = 0;
        if (!xcb_ewmh_get_active_window_reply(m_x.ewmh(), xcb_ewmh_get_active_window(m_x.ewmh(), m_x.screen()), &active,
                                              nullptr))
            return 0;
        return active;
    }

    bool isCompositing() override
    {
        if (!m_x.ensure())
            return false;
        xcb_window_t owner = 0;
        if (!xcb_ewmh_get_wm_cm_owner_reply(m_x.ewmh(), xcb_ewmh_get_wm_cm_owner(m_x.ewmh(), m_x.screen()), &owner,
                                            nullptr))
            return false;
        return owner != XCB_NONE;
    }

private:
    QList<xcb_atom_t> currentAtoms(quint32 window)
    {
        QList<xcb_atom_t> atoms;
        xcb_ewmh_get_atoms_reply_t reply;
        if (xcb_ewmh_get_wm_state_reply(m_x.ewmh(), xcb_ewmh_get_wm_state(m_x.ewmh(), window), &reply, nullptr)) {
            for (uint32_t i = 0; i < reply.atoms_len; ++i)
                atoms.append(reply.atoms[i]);
            xcb_ewmh_get_atoms_reply_wipe(&reply);
        }
        return atoms;
    }

    EwmhConnection m_x;
};

} // namespace

std::unique_ptr<WindowStates> WindowStates::create()
{
    if (!std::getenv("DISPLAY"))
        return std::make_unique<MemoryWindowStates>();
    return std::make_unique<X11WindowStates>();
}

} // namespace ph::platform::x11
