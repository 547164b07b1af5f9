#pragma once

// What a harness launch asked of the development backend, as "METHOD /path",
// less the pictures the real views load (company logos and calendar icons):
// those are not requests a board or route makes on its own.

#include "devserver/DevServer.h"

#include <QStringList>

namespace ph::test {

inline QStringList requestsSent(const devserver::DevServer &server)
{
    QStringList sent;
    for (const QString &entry : devserver::methodsAndPaths(server.requests())) {
        if (!entry.startsWith(QLatin1String("GET /logos/"))
            && !entry.startsWith(QLatin1String("GET /calendar/images/")))
            sent << entry;
    }
    return sent;
}

} // namespace ph::test
