/*
 * Keeps one lazily opened connection usable: ensure() reuses a healthy one, otherwise closes it
 * and builds connection and atoms afresh, leaving nothing half-made on failure.
 */
#include "platform/x11/EwmhConnection.h"

#include <QLoggingCategory>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcEwmh, "com.Tarnwick.Mirel.platform.X11", QtInfoMsg)

namespace ph::platform::x11 {

bool EwmhConnection::ensure()
{
    if (m_connection && m_ewmhReady && !xcb_connection_has_error(m_connection))
        return true;
    disconnect();
    if (!std::getenv("DISPLAY"))
        return false;
    m_connection = xcb_connect(nullptr, &m_screen);
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcEwmh) << "Could not connect to the X server";
        disconnect();
        return false;
    }
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(m_connection, &m_ewmh);
    if (!xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr)) {
        disconnect();
        return false;
    }
    m_ewmhReady = true;
    return true;
}

void EwmhConnection::disconnect()
{
    // The atom data is wiped only if its setup finished, and before the connection it was made for
    // is closed.
    if (m_ewmhReady)
        xcb_ewmh_connection_wipe(&m_ewmh);
    m_ewmhReady = false;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

} // namespace ph::platform::x11
