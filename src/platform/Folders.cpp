#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace ph::platform::Folders {
namespace {

QString xdgDirectory(const char *variable, const char *fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}

constexpr QFileDevice::Permissions kOwnerDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

QString applicationSupport()
{
    return xdgDirectory("XDG_DATA_HOME", ".local/share");
}
QString logs()
{
    return xdgDirectory("XDG_STATE_HOME", ".local/state");
}
QString caches()
{
    return xdgDirectory("XDG_CACHE_HOME", ".cache");
}
QString configuration()
{
    return xdgDirectory("XDG_CONFIG_HOME", ".config");
}
QString temporary()
{
    return QDir::tempPath();
}
QString appData()
{
    return applicationSupport() + QStringLiteral("/Parleyhound");
}

bool ensurePrivateDirectory(const QString &path)
{
    // Every folder made here is made 0700 as it is created (no moment in
    // which it is open to others); folders that already exist keep their
    // mode, except the folder asked for.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    for (QString folder = clean; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == QFileInfo(folder).path())
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (!QFileInfo(clean).isDir())
        return false;
    return QFile::setPermissions(clean, kOwnerDir);
}

bool writePrivateFile(const QString &path, const QByteArray &data)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(parent) && !ensurePrivateDirectory(parent))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict before any content is written.
    if (!file.setPermissions(kOwnerFile))
        return false;
    if (file.write(data) != data.size())
        return false;
    return file.commit();
}

} // namespace ph::platform::Folders
