/*
 * Resolves the XDG base folders and writes owner-only files. The XDG folder functions keep no
 * state and go back to the environment through xdgDirectory. writePrivateFileChecked makes a
 * missing folder through ensurePrivateDirectory, then writes, commits and reads back; its failures
 * go through failedWrite, which tells a full disk from other causes. ensureRuntimeFolder may
 * change the process environment, so it has to run before code that reads XDG_RUNTIME_DIR.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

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
    // Walks up to the nearest existing folder, prepending so that parents come first: with only /a
    // present, /a/b/c gives /a/b, then /a/b/c. The root is its own parent, which ends the walk if
    // nothing exists.
    for (QString folder = clean; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == QFileInfo(folder).path())
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        // EEXIST is accepted because another process may have made the folder since the walk; the
        // isDir test below catches a plain file of that name.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    if (!QFileInfo(clean).isDir())
        return false;
    return QFile::setPermissions(clean, kOwnerDir);
}

QString ensureRuntimeFolder(bool *madeHere)
{
    if (madeHere)
        *madeHere = false;
    const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!given.isEmpty())
        return given;
    const uid_t uid = ::getuid();
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(uid);
    const QByteArray path = QFile::encodeName(folder);
    // The folder may remain from an earlier run, so EEXIST passes here and the checks below
    // decide.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // A folder someone else made, or a link, is not ours to use.
    struct stat status
    { };
    // lstat looks at the link itself, so a link to a proper folder fails S_ISDIR; a mode such as
    // 0755 fails as well.
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != uid
        || (status.st_mode & 0777) != 0700)
        return {};
    ::setenv("XDG_RUNTIME_DIR", path.constData(), 1);
    if (madeHere)
        *madeHere = true;
    return folder;
}

namespace {

FileWrite failedWrite(const QString &folder, qint64 size, int error, const QString &why)
{
    FileWrite result;
    // The error of the failed call, or a folder without room for the file.
    const QStorageInfo volume(folder);
    // Low space counts as full whatever the error was: with 12000 bytes free, a 10000-byte file is
    // held against 14096 and reported as disk full. An invalid volume leaves only the error code
    // to go by.
    result.diskFull = error == ENOSPC || error == EDQUOT
        || (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < size + 4096);
    result.error = result.diskFull ? QStringLiteral("the disk is full") : why;
    return result;
}

} // namespace

FileWrite writePrivateFileChecked(const QString &path, const QByteArray &data)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !ensurePrivateDirectory(folder))
        return failedWrite(QFileInfo(folder).absolutePath(), data.size(), errno,
                           QStringLiteral("its folder could not be made"));
    QSaveFile file(path);
    // Unbuffered: a full disk fails the write itself, not a flush that the
    // commit would not look at.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failedWrite(folder, data.size(), errno, file.errorString());
    // Restricted before any content is written.
    if (!file.setPermissions(kOwnerFile)) {
        file.cancelWriting();
        return failedWrite(folder, data.size(), errno, file.errorString());
    }
    // Cleared so that a short write that sets no errno is not blamed on an older ENOSPC.
    errno = 0;
    if (file.write(data) != data.size() || !file.flush()) {
        // Saved before errorString and cancelWriting, whose own calls may change errno.
        const int error = errno;
        const QString why = file.errorString();
        file.cancelWriting();
        return failedWrite(folder, data.size(), error, why);
    }
    errno = 0;
    if (!file.commit())
        return failedWrite(folder, data.size(), errno, file.errorString());
    // No error code is passed on from this step, so only the free space can mark the disk as full.
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != data)
        return failedWrite(folder, data.size(), 0, QStringLiteral("the file read back differs from what was written"));
    FileWrite result;
    result.written = true;
    return result;
}

bool writePrivateFile(const QString &path, const QByteArray &data)
{
    return bool(writePrivateFileChecked(path, data));
}

} // namespace ph::platform::Folders
