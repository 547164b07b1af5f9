#pragma once

// The desktop's application entries (freedesktop ".desktop" files in the
// XDG data folders), looked up by the window class an application's windows
// carry.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ph::platform {

class DesktopEntries
{
public:
    struct Entry
    {
        QString id; // the file's id: "org.gnome.TextEditor", "firefox-esr"
        QString name; // its Name
        QString icon; // its Icon: a theme icon name or a file path
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, the
    // first holding an id winning.
    static DesktopEntries scan();
    static DesktopEntries scanFolders(const QStringList &applicationFolders);

    // The entry whose StartupWMClass is the class or instance name, else the
    // one whose id is either (compared without case).
    std::optional<Entry> forWindowClass(const QString &className, const QString &instanceName) const;
    qsizetype size() const { return m_byId.size(); }

private:
    QHash<QString, Entry> m_byId; // lower-case id
    QHash<QString, Entry> m_byWindowClass; // lower-case StartupWMClass
};

} // namespace ph::platform
