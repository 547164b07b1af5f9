/*
 * Relays names and URLs as signals of one shared object.
 */
#include "app/AppEvents.h"

namespace ph::app {

AppEvents &AppEvents::instance()
{
    // Never deleted, so it stays valid during static destruction.
    static AppEvents *events = new AppEvents;
    return *events;
}

void AppEvents::post(const QString &name)
{
    emit posted(name);
}

void AppEvents::openUrl(const QUrl &url)
{
    emit urlOpened(url);
}

} // namespace ph::app
