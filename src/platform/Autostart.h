#pragma once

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

    // Adds or removes the entry. False, with a reason in `error`, when the
    // system refused the change.
    virtual bool setEnabled(bool enabled, QString *error = nullptr) = 0;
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
