/*
 * Indexes the .desktop files under a list of folders and finds the entry that belongs to a window.
 * scanFolders walks the folders in order of precedence, reads each new id once through parseEntry,
 * and fills two hashes with lower-case keys, one by id and one by window class. forWindowClass
 * only reads those hashes, so files changed later are seen only by a new scan.
 */
#include "platform/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace ph::platform {
namespace {

constexpr qint64 kLargestEntry = 256 * 1024;

struct Parsed
{
    QString name;
    QString windowClass;
    QString icon;
    bool hidden = false;
};

Parsed parseEntry(const QString &path)
{
    Parsed parsed;
    QFile file(path);
    // An oversized or unreadable file gives blank fields, yet scanFolders still records its id.
    if (file.size() > kLargestEntry || !file.open(QIODevice::ReadOnly))
        return parsed;
    bool inMain = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Other groups, such as desktop actions, can have a Name of their own that must not
            // replace the main one.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        if (line.startsWith("Name="))
            parsed.name = QString::fromUtf8(line.mid(5)).trimmed();
        else if (line.startsWith("Icon="))
            parsed.icon = QString::fromUtf8(line.mid(5)).trimmed();
        else if (line.startsWith("StartupWMClass="))
            parsed.windowClass = QString::fromUtf8(line.mid(15)).trimmed();
        else if (line == "NoDisplay=true" || line == "Hidden=true")
            parsed.hidden = true;
    }
    return parsed;
}

QStringList dataFolders()
{
    QStringList folders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    folders.append((home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home)
                   + QStringLiteral("/applications"));
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

} // namespace

DesktopEntries DesktopEntries::scan()
{
    return scanFolders(dataFolders());
}

DesktopEntries DesktopEntries::scanFolders(const QStringList &applicationFolders)
{
    DesktopEntries entries;
    for (const QString &folder : applicationFolders) {
        const QDir base(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = base.relativeFilePath(path);
            // sizeof counts the closing null, hence the 1: kde/foo.desktop loses 8 characters,
            // then its slash becomes a dash, giving kde-foo.
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(u'/', u'-');
            const QString key = id.toLower();
            if (entries.m_byId.contains(key))
                continue;
            const Parsed parsed = parseEntry(path);
            const Entry entry {id, parsed.name, parsed.icon};
            // Stored even when hidden, so a hidden entry in an earlier folder still shadows the
            // same id in later ones; it is only kept out of the window class lookup.
            entries.m_byId.insert(key, entry);
            if (!parsed.windowClass.isEmpty() && !parsed.hidden)
                entries.m_byWindowClass.insert(parsed.windowClass.toLower(), entry);
        }
    }
    return entries;
}

std::optional<DesktopEntries::Entry> DesktopEntries::forWindowClass(const QString &className,
                                                                    const QString &instanceName) const
{
    // Both names are tried as a window class before either is tried as an id, so a declared
    // StartupWMClass beats a file name that happens to match.
    for (const QString &name : {className, instanceName}) {
        if (const auto found = m_byWindowClass.constFind(name.toLower());
            !name.isEmpty() && found != m_byWindowClass.cend())
            return *found;
    }
    for (const QString &name : {className, instanceName}) {
        if (const auto found = m_byId.constFind(name.toLower()); !name.isEmpty() && found != m_byId.cend())
            return *found;
    }
    return std::nullopt;
}

} // namespace ph::platform
