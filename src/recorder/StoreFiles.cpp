#include "recorder/StoreFiles.h"

#include "core/BuildKind.h"
#include "core/Clock.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

namespace ph::recorder {

std::optional<QString> uiTestStoreRoot()
{
    if (!developerBuild())
        return std::nullopt;
    const QString root = qEnvironmentVariable("PH_UITEST_STORE_ROOT");
    if (!root.isEmpty())
        return root;
    return std::nullopt;
}

QString storeDirectory(const QString &component)
{
    if (const auto root = uiTestStoreRoot())
        return QDir(*root).filePath(component);
    return QDir(platform::Folders::appData()).filePath(component);
}

QString workingAudioDirectory()
{
    return platform::Folders::logs() + QStringLiteral("/Parleyhound/working-audio");
}

StoreFileRead readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {StoreFileRead::Status::Unreadable, {}};
    const QByteArray bytes = file.readAll();
    std::optional<Json> json = ph::json::parse(bytes);
    if (!json)
        return {StoreFileRead::Status::Unreadable, {}};
    return {StoreFileRead::Status::Parsed, std::move(*json)};
}

QString setAsideUnreadable(const QString &path)
{
    const QString stamp = Clock::shared().now().toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'");
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    return QFile::rename(path, aside) ? aside : QString();
}

namespace {

StoreWrite failedWrite(const QString &folder, qint64 size, int error, const QString &why)
{
    StoreWrite result;
    // The error of the failed call, or a folder without room for the file.
    const QStorageInfo volume(folder);
    result.diskFull = error == ENOSPC || error == EDQUOT
        || (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < size + 4096);
    result.error = result.diskFull ? QStringLiteral("the disk is full") : why;
    return result;
}

} // namespace

StoreWrite writeStoreFileChecked(const QString &path, const QByteArray &data)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !platform::Folders::ensurePrivateDirectory(folder))
        return failedWrite(QFileInfo(folder).absolutePath(), data.size(), errno,
                           QStringLiteral("its folder could not be made"));
    QSaveFile file(path);
    // Unbuffered: a full disk fails the write itself, not a flush that the
    // commit would not look at.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failedWrite(folder, data.size(), errno, file.errorString());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return failedWrite(folder, data.size(), errno, file.errorString());
    }
    errno = 0;
    if (file.write(data) != data.size() || !file.flush()) {
        const int error = errno;
        const QString why = file.errorString();
        file.cancelWriting();
        return failedWrite(folder, data.size(), error, why);
    }
    errno = 0;
    if (!file.commit())
        return failedWrite(folder, data.size(), errno, file.errorString());
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != data)
        return failedWrite(folder, data.size(), 0, QStringLiteral("the file read back differs from what was written"));
    StoreWrite result;
    result.written = true;
    return result;
}

bool writeStoreFile(const QString &path, const QByteArray &data)
{
    return bool(writeStoreFileChecked(path, data));
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty())
        return false;
    const QFileInfo info(QDir::cleanPath(path));
    // The file itself may be a link: judged by where it leads.
    QString real = info.exists() || info.isSymLink() ? info.canonicalFilePath() : QString();
    if (real.isEmpty() && info.isSymLink())
        return false; // a link to nowhere: where it leads is not known
    if (real.isEmpty()) {
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty())
            return false;
        real = parent + QLatin1Char('/') + info.fileName();
    }
    return real.startsWith(realFolder + QLatin1Char('/'));
}

} // namespace ph::recorder
