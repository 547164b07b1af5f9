#include "recorder/StoreFiles.h"

#include "core/BuildKind.h"
#include "core/Clock.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

StoreWrite writeStoreFileChecked(const QString &path, const QByteArray &data)
{
    return platform::Folders::writePrivateFileChecked(path, data);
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
