#include "recorder/StoreFiles.h"

#include "core/BuildKind.h"
#include "core/Clock.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>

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

bool writeStoreFile(const QString &path, const QByteArray &data)
{
    return platform::Folders::writePrivateFile(path, data);
}

} // namespace ph::recorder
