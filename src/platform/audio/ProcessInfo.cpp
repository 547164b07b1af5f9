/*
 * Answers questions about a running process from its /proc entries: what it is called, what its
 * parent is and which Flatpak it belongs to. Each call reads afresh and keeps nothing, so two
 * answers about one pid may describe different moments. A pid of 0 or below, or an entry that
 * can't be read, gives an empty answer rather than an error.
 */
#include "platform/audio/ProcessInfo.h"

#include <QFile>
#include <QFileInfo>

namespace ph::platform::audio::ProcessInfo {

namespace {
QString procPath(qint64 pid, const char *entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}
} // namespace

QString executableName(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QString target = QFileInfo(procPath(pid, "exe")).symLinkTarget();
    if (!target.isEmpty()) {
        QString name = QFileInfo(target).fileName();
        // A replaced executable reads as "name (deleted)".
        name.remove(QLatin1String(" (deleted)"));
        return name;
    }
    // Reached when the link can't be read. The kernel cuts comm to 15 characters and ends it with
    // a newline, hence trimmed().
    return QString::fromUtf8(readSmall(procPath(pid, "comm"))).trimmed();
}

std::optional<qint64> parentProcessId(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    // "pid (comm) state ppid ...": the command may hold spaces and
    // parentheses, so read after the last ')'.
    const QByteArray stat = readSmall(procPath(pid, "stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // For "42 (a (b)) S 7 1" this gives "S", "7", "1", so the parent is at index 1.
    const QList<QByteArray> fields = stat.mid(close + 1).trimmed().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    if (!ok || parent < 2)
        return std::nullopt;
    return parent;
}

QString flatpakId(qint64 pid)
{
    if (pid <= 0)
        return {};
    const QByteArray info = readSmall(procPath(pid, "root/.flatpak-info"));
    bool inApplication = false;
    for (const QByteArray &raw : info.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            inApplication = line == "[Application]";
        else if (inApplication && line.startsWith("name="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

} // namespace ph::platform::audio::ProcessInfo
