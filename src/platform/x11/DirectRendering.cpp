/*
 * Asks the server about a list of extensions in one batch and reports whether at least one is
 * present; an empty list gives false.
 */
#include "platform/x11/DirectRendering.h"

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace ph::platform::x11 {

bool serverOffersAnyOf(xcb_connection_t *connection, const QByteArrayList &extensions)
{
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // Every question goes out before the first answer is awaited.
    QList<xcb_query_extension_cookie_t> cookies;
    for (const QByteArray &name : extensions)
        cookies.append(xcb_query_extension(connection, uint16_t(name.size()), name.constData()));
    bool offered = false;
    for (const xcb_query_extension_cookie_t cookie : cookies) {
        // Fetched even after a yes, since an uncollected reply would stay held by the connection.
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        offered = offered || (reply && reply->present);
        std::free(reply);
    }
    return offered;
}

} // namespace ph::platform::x11
