#include "harness/HarnessOutput.h"

#include <QByteArray>
#include <QString>

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ph::harness {

namespace {

// Whether every byte went out; a closed stream loses a line and the
// harness goes on.
bool writeAll(int descriptor, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void HarnessOutput::line(QStringView text)
{
    std::fflush(stdout);
    writeAll(STDOUT_FILENO, text.toUtf8() + '\n');
}

void HarnessOutput::lines(const QStringList &texts)
{
    for (const QString &text : texts)
        line(text);
}

void HarnessOutput::errorLine(QStringView text)
{
    std::fflush(stderr);
    writeAll(STDERR_FILENO, text.toUtf8() + '\n');
}

void HarnessOutput::exitNow(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

QString HarnessOutput::privateFolder(const QString &prefix)
{
    QString parent = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (parent.isEmpty() || QDir::isRelativePath(parent) || !QFileInfo(parent).isDir())
        parent = platform::Folders::temporary();
    // A new name no one else can have made: mkdtemp creates it 0700.
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

std::optional<QString> HarnessOutput::writeFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return QStringLiteral("no file path given");
    // Never through a link, never into a pipe or device, never into a file of
    // another user: what is at `path` is either ours and plain, or refused.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(path) : systemError(errno);
    struct stat info = {};
    std::optional<QString> problem;
    if (::fstat(descriptor, &info) != 0)
        problem = systemError(errno);
    else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        problem = QStringLiteral("%1 is not a plain file of this user").arg(path);
    else if (::ftruncate(descriptor, 0) != 0 || !writeAll(descriptor, bytes))
        problem = systemError(errno);
    ::close(descriptor);
    return problem;
}

} // namespace ph::harness
