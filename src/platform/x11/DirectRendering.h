#pragma once

#include <QByteArrayList>

namespace ph::platform::x11 {

// Whether the X server of $DISPLAY offers any of these extensions, through a
// short connection of its own. False without a server.
bool serverOffersAnyOf(const QByteArrayList &extensions);

// Direct rendering to the server's clients: the DRI3 or DRI2 extension.
inline bool serverOffersDirectRendering()
{
    return serverOffersAnyOf({QByteArrayLiteral("DRI3"), QByteArrayLiteral("DRI2")});
}

} // namespace ph::platform::x11
