#include "core/Diagnostics.h"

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

bool diagnosticsOn()
{
    return !qEnvironmentVariableIsEmpty("PH_ORVO_DIAGNOSTICS") || !qEnvironmentVariableIsEmpty("PH_ORVO_AUTOSTART")
        || platform::UserDefaults::standard().boolValue(QStringLiteral("orvoDiagnostics"));
}

} // namespace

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

bool orvoDiagnosticsLog(const QString &tag, const QString &message)
{
    if (!diagnosticsOn())
        return false;
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                             + QStringLiteral(" [") + tag + QStringLiteral("] ") + message + u'\n')
                                .toUtf8();
    const QString path = orvoDiagnosticsLogPath();
    writer().start([line, path] {
        platform::Folders::ensurePrivateDirectory(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(line);
        }
    });
    return true;
}

void flushOrvoDiagnosticsLog()
{
    writer().waitForDone();
}

} // namespace ph
