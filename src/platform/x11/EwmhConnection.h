#pragma once

// One connection to the X server of $DISPLAY with its EWMH atoms, made when
// first asked for and made again after the server dropped it. Internal to
// the X11 layer; not thread-safe (callers that share one lock it).

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace ph::platform::x11 {

class EwmhConnection
{
public:
    EwmhConnection() = default;
    ~EwmhConnection() { disconnect(); }
    EwmhConnection(const EwmhConnection &) = delete;
    EwmhConnection &operator=(const EwmhConnection &) = delete;

    // Connected with the EWMH atoms interned; false when the X server cannot
    // be reached (the reason is logged once per attempt).
    bool ensure();
    void disconnect();

    xcb_connection_t *connection() const { return m_connection; }
    xcb_ewmh_connection_t *ewmh() { return &m_ewmh; }
    int screen() const { return m_screen; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_ewmh_connection_t m_ewmh {};
    bool m_ewmhReady = false;
    int m_screen = 0;
};

} // namespace ph::platform::x11
