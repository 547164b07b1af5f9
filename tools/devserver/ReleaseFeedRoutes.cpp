/*
 * Registers two GET handlers on the server: a JSON feed that describes one release, and the HTML
 * page its default link leads to.
 */
#include "devserver/ReleaseFeedRoutes.h"

#include <nlohmann/json.hpp>

namespace ph::devserver {

void serveReleaseFeed(DevServer &server, const ReleaseFeedEntry &entry)
{
    server.route("GET", QStringLiteral("/releases/linux.json"), [entry, &server](const Request &) {
        // Resolved on each request against the address the server reports at that moment: the
        // default "releases/download" becomes an absolute link, while an entry that is already
        // absolute keeps its own host.
        const QUrl page = server.baseUrl().resolved(QUrl(entry.url));
        const nlohmann::json feed {{"version", entry.version.toStdString()},
                                   {"notes", entry.notes.toStdString()},
                                   {"url", page.toString().toStdString()}};
        return Reply::json(200, QByteArray::fromStdString(feed.dump()));
    });
    server.route("GET", QStringLiteral("/releases/download"), [](const Request &) {
        Reply reply = Reply::empty(200);
        reply.body = "<!doctype html><title>Parleyhound downloads</title><p>The development backend's "
                     "stand-in for the download page.</p>\n";
        reply.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        return reply;
    });
}

} // namespace ph::devserver
