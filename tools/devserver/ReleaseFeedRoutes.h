#pragma once

#include "devserver/DevServer.h"

#include <QString>

namespace ph::devserver {

// The newest release the feed names.
struct ReleaseFeedEntry
{
    QString version = QStringLiteral("0.2.0");
    QString notes = QStringLiteral("Recall by meaning finds captures that say the same thing in other words.\n"
                                   "Software update checks the release feed once a day.");
    // Relative to the server's own address, or absolute.
    QString url = QStringLiteral("releases/download");
};

// The software update's release feed, as the application asks it when its
// configuration points the feed at the development backend:
// "GET /releases/linux.json" answers `entry` as the feed's JSON object, and
// "GET /releases/download" a small page that stands for the download page.
// Calling it again replaces the entry (tests of a newer and the same version).
void serveReleaseFeed(DevServer &server, const ReleaseFeedEntry &entry = {});

} // namespace ph::devserver
