/*
 * Finds the folders the stores use and wraps reading, writing and moving their files in checks
 * made directly on the file system. Reads and writes look at the entry itself before using it, so
 * a link in a file's place is noticed instead of followed. writeOwnStoreFile clears the place
 * first and then goes through writeStoreFileChecked; moveFileDurably tries a rename and falls back
 * to a copy finished by commitPartial. Failures are reported through return values.
 */
#include "recorder/StoreFiles.h"

#include "core/BuildKind.h"
#include "core/Clock.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

StoreFileRead readJsonFile(const QString &path, qint64 largest)
{
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link; links
    // among the parent folders are still followed. O_NONBLOCK keeps the open from waiting for a
    // writer when a named pipe lies there, which the check for a plain file then refuses.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only ENOENT counts as Missing. Any other failure may hide a file that exists, so it is
        // Unreadable.
        if (errno == ENOENT)
            return {};
        return {StoreFileRead::Status::Unreadable,
                {},
                errno == ELOOP ? QStringLiteral("a link, not a file") : QString::fromLocal8Bit(std::strerror(errno))};
    }
    QFile file;
    // AutoCloseHandle passes the descriptor to the QFile, which closes it on each later return.
    // When this open fails the descriptor still belongs to this function and has to be closed by
    // hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {StoreFileRead::Status::Unreadable, {}, file.errorString()};
    }
    struct stat status
    { };
    // Asks the open descriptor, not the path, so the answer is about the very file that is read
    // below even if the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return {StoreFileRead::Status::Unreadable, {}, QStringLiteral("not a plain file")};
    // Checked before reading, so an oversized file is not loaded into memory. The division in the
    // message drops the remainder: 70,900,000 bytes show as 70 MB.
    if (status.st_size > largest) {
        StoreFileRead read {
            StoreFileRead::Status::Unreadable,
            {},
            // In the desktop's megabytes (10^6 bytes), as its file manager shows the file.
            QStringLiteral("%1 MB, larger than any file the application writes").arg(status.st_size / 1'000'000)};
        read.tooLarge = true;
        return read;
    }
    // Read up to one byte past the bound: a file that grew meanwhile is
    // refused as well.
    QByteArray bytes = file.read(largest + 1);
    if (bytes.size() > largest) {
        StoreFileRead read {
            StoreFileRead::Status::Unreadable, {}, QStringLiteral("larger than any file the application writes")};
        read.tooLarge = true;
        return read;
    }
    std::optional<Json> json = ph::json::parse(bytes);
    bytes = QByteArray();
    if (!json)
        return {StoreFileRead::Status::Unreadable, {}, QStringLiteral("not JSON")};
    return {StoreFileRead::Status::Parsed, std::move(*json), {}};
}

QString setAsideUnreadable(const QString &path)
{
    // The stamp has whole seconds, so a second file set aside within the same second needs the
    // counter below and ends in "-2". A free name matters because rename would replace an earlier
    // copy without a warning.
    const QString stamp = Clock::shared().now().toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'");
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    const auto taken = [](const QString &name) {
        struct stat status
        { };
        // lstat also sees a link that leads nowhere, so such a name counts as taken.
        return ::lstat(QFile::encodeName(name).constData(), &status) == 0;
    };
    for (int n = 2; taken(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    // rename(2) moves a link itself, never what it leads to.
    return std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside
                                                                                                       : QString();
}

PlainFile plainFileIn(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(path))
        return PlainFile::Refused;
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    // Only the parent is resolved, never the file itself. The folder may be reached through links,
    // but a file in a subfolder has another parent and is refused.
    const QString realParent = QFileInfo(info.absolutePath()).canonicalFilePath();
    // A folder that does not exist resolves to an empty text; without this test two missing
    // folders would compare equal. Missing is thus reported only inside a folder that exists.
    if (realFolder.isEmpty() || realParent != realFolder)
        return PlainFile::Refused;
    struct stat status
    { };
    if (::lstat(QFile::encodeName(clean).constData(), &status) != 0)
        return errno == ENOENT ? PlainFile::Missing : PlainFile::Refused;
    // A link count above one means the same data has another name elsewhere, which the file type
    // alone does not show.
    return S_ISREG(status.st_mode) && status.st_nlink == 1 ? PlainFile::Plain : PlainFile::Refused;
}

StoreWrite writeStoreFileChecked(const QString &path, const QByteArray &data)
{
    // The atomic write replaces the file where a link leads: a link (or a
    // folder, a device) in its place is never written through.
    struct stat status
    { };
    // When nothing is there yet lstat fails, and the write goes on to create the file.
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        StoreWrite refused;
        refused.error
            = QStringLiteral("%1 is not a plain file (a link?); it is left alone").arg(QFileInfo(path).fileName());
        return refused;
    }
    return platform::Folders::writePrivateFileChecked(path, data);
}

StoreWrite writeOwnStoreFile(const QString &path, const QByteArray &data)
{
    struct stat status
    { };
    // The result needs no check: if the rename failed, the entry still stands there and the write
    // below refuses it.
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        setAsideUnreadable(path);
    return writeStoreFileChecked(path, data);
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
        // For a file not there yet, the real parent plus the name gives the path it would have.
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty())
            return false;
        real = parent + QLatin1Char('/') + info.fileName();
    }
    // The added slash keeps "/data/m2/a" from passing as inside "/data/m"; the folder itself does
    // not count as inside either.
    return real.startsWith(realFolder + QLatin1Char('/'));
}

bool syncToDisk(const QString &path)
{
    // Opened for reading only because a folder cannot be opened for writing, and this function
    // flushes folders as well.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool commitPartial(const QString &partial, const QString &destination)
{
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    // The data is flushed before the rename; otherwise a crash could leave the final name on
    // incomplete contents. The rename works only within one file system, hence a partial beside
    // its destination.
    if (!syncToDisk(partial)
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return syncToDisk(QFileInfo(destination).absolutePath());
}

bool moveFileDurably(const QString &source, const QString &destination)
{
    // Taken first, as the copy is compared with it twice: before and after it is committed.
    const qint64 size = QFileInfo(source).size();
    if (syncToDisk(source)
        && std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0) {
        QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner);
        syncToDisk(QFileInfo(destination).absolutePath());
        return true;
    }
    const QFileInfo target(destination);
    const QString partial = target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part"));
    // QFile::copy does not overwrite, so a partial left by an interrupted move would make each
    // later attempt fail.
    QFile::remove(partial);
    if (!QFile::copy(source, partial) || QFileInfo(partial).size() != size) {
        QFile::remove(partial);
        return false;
    }
    // The source goes only once the copy and its folder entry are on the
    // disk: a crash before that keeps it.
    if (!commitPartial(partial, destination) || QFileInfo(destination).size() != size)
        return false;
    QFile::remove(source);
    return true;
}

} // namespace ph::recorder
