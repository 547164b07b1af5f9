#include "app/SingleInstance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>

namespace ph::app {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "com.Tarnwick.Mirel.app.SingleInstance", QtInfoMsg)

// A message is one JSON array of text followed by a line break; the receiver
// answers "ok\n" once it has taken the arguments.
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kReplyTimeoutMs = 3000;

QByteArray encode(const QStringList &arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> decode(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        arguments.append(value.toString());
    }
    return arguments;
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("parleyhound.socket"));
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    // Two copies started at the same moment take turns: the first listens, the
    // second then finds it.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(5000))
        qCWarning(lcInstance, "Start-up lock not acquired; deciding without it");

    if (handOver(arguments))
        return Role::Secondary;
    if (!listen())
        qCWarning(lcInstance, "Could not listen on %s; later starts will run beside this one",
                  qPrintable(m_socketPath));
    return Role::Primary;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(kReplyTimeoutMs)) {
        qCWarning(lcInstance, "The running copy took no arguments");
        return true;
    }
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(kReplyTimeoutMs))
        reply += socket.readAll();
    if (!reply.startsWith("ok"))
        qCWarning(lcInstance, "The running copy did not confirm the hand-over");
    socket.disconnectFromServer();
    // Another copy answered the connection: it is the one that runs.
    return true;
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Nobody answered, so a socket file left here belongs to a copy that
        // ended without cleaning up.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath))
            return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > kMaxMessageBytes) {
                    qCWarning(lcInstance, "Dropped an oversized hand-over");
                    socket->abort();
                }
                return;
            }
            const std::optional<QStringList> arguments = decode(buffer->left(end));
            socket->write(arguments ? "ok\n" : "error\n");
            socket->flush();
            socket->disconnectFromServer();
            if (arguments)
                emit argumentsReceived(*arguments);
            else
                qCWarning(lcInstance, "Dropped a malformed hand-over");
        });
    }
}

} // namespace ph::app
