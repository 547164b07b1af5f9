#pragma once

#include "core/Expected.h"

#include <QString>

#include <memory>

namespace ph::platform {

// Launch at login. On a freedesktop system this is an autostart entry,
// "parleyhound.desktop" in $XDG_CONFIG_HOME/autostart, which the session
// starts at login. Tests use memory().
class Autostart
{
public:
    virtual ~Autostart() = default;

    // Adds or removes the entry; the reason when the system refused the change.
    virtual Expected<void, QString> setEnabled(bool enabled) = 0;
    // The state the system reports now.
    virtual bool isEnabled() const = 0;

    // The autostart entry of this executable.
    static Autostart &xdg();
    static std::unique_ptr<Autostart> memory(bool refuseChanges = false);

    // The entry's path, read from the environment on every call.
    static QString entryPath();
    // The text of the entry that starts `executable`.
    static QByteArray entryFor(const QString &executable);
};

} // namespace ph::platform
