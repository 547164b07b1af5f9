/*
 * Relays posted names and opened URLs as signals from one process-wide object, created on first
 * use.
 */
#include "shell/AppEvents.h"

namespace ph::shell {

AppEvents &AppEvents::instance()
{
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

} // namespace ph::shell

#include "moc_AppEvents.cpp"
