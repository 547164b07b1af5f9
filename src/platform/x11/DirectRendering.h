#pragma once

#include <QByteArrayList>

struct xcb_connection_t;

namespace ph::platform::x11 {

// Whether the X server behind `connection` offers any of these extensions.
// False without a connection or with one in error.
bool serverOffersAnyOf(xcb_connection_t *connection, const QByteArrayList &extensions);

// Direct rendering to the server's clients: the DRI3 or DRI2 extension.
inline bool serverOffersDirectRendering(xcb_connection_t *connection)
{
    return serverOffersAnyOf(connection, {QByteArrayLiteral("DRI3"), QByteArrayLiteral("DRI2")});
}

} // namespace ph::platform::x11
