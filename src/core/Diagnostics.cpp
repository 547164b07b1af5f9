#include "core/Diagnostics.h"

#include "core/BuildKind.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QThreadPool>

namespace ph {
namespace {

QThreadPool &writer()
{
    // One thread: lines reach the file in the order they were logged.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// The current file is moved aside once it has grown past this size.
constexpr qint64 kRotateAboveBytes = 2'097'152;

void appendLine(const QString &path, const QByteArray &line)
{
    platform::Folders::ensurePrivateDirectory(QFileInfo(path).absolutePath());
    const QFileInfo current(path);
    if (current.exists() && current.size() > kRotateAboveBytes) {
        const QString previous = current.absolutePath() + QStringLiteral("/orvo-diagnostics.previous.log");
        QFile::remove(previous);
        QFile::rename(path, previous);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(line);
    }
}

} // namespace

bool orvoDiagnosticsEnabled()
{
    if (platform::UserDefaults::standard().boolValue(QStringLiteral("orvoDiagnostics")))
        return true;
    // The switches that force the log on are a developer build's.
    return developerBuild() && (qgetenv("PH_ORVO_AUTOSTART") == "1" || qgetenv("PH_ORVO_DIAGNOSTICS") == "1");
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString orvoDiagnosticsLogPath()
{
    return platform::Folders::logs() + QStringLiteral("/Parleyhound/orvo-diagnostics.log");
}

QString orvoDiagnosticsPreviousLogPath()
{
    return platform::Folders::logs() + QStringLiteral("/Parleyhound/orvo-diagnostics.previous.log");
}

bool orvoDiagnosticsLog(const QString &tag, const QString &message)
{
    if (!orvoDiagnosticsEnabled())
        return false;
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                             + QStringLiteral(" [") + tag + QStringLiteral("] ") + message + u'\n')
                                .toUtf8();
    const QString path = orvoDiagnosticsLogPath();
    writer().start([line, path] { appendLine(path, line); });
    return true;
}

void flushOrvoDiagnosticsLog()
{
    writer().waitForDone();
}

} // namespace ph
