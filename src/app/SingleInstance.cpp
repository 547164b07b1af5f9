#include "app/SingleInstance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace ph::app {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "com.Tarnwick.Mirel.app.SingleInstance", QtInfoMsg)

// The running copy greets each connection with "ready\n"; only then does a
// start send its message, one JSON array of text followed by a line break,
// and the running copy answers "ok\n" once it has taken the arguments. A
// start that gave up on a copy that did not greet it in time has sent
// nothing, so the copy cannot take the same arguments twice once it
// catches up.
constexpr qsizetype kMaxMessageBytes = 64 * 1024;
// One try at the running copy; a copy that is still coming up, or full, is
// tried again after a short pause until the hand-over deadline.
constexpr std::chrono::milliseconds kTryTimeout {2'000};
constexpr std::chrono::milliseconds kRetryPause {100};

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

SingleInstance::~SingleInstance()
{
    // The server's connections go while this object can still count them.
    m_server.reset();
}

QString SingleInstance::defaultSocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("parleyhound.socket"));
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    using std::chrono::milliseconds;
    m_lock = std::make_unique<QLockFile>(m_socketPath + QStringLiteral(".lock"));
    // The lock goes stale only when the process that holds it is gone, never
    // by age: the running copy holds it for as long as it runs.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(kHandOverDeadline);
    for (;;) {
        if (m_lock->tryLock(0)) {
            if (!listen())
                qCWarning(lcInstance, "Could not listen on %s; later starts cannot reach this copy",
                          qPrintable(m_socketPath));
            return Role::Primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            // The runtime folder takes no lock: decide by the socket alone.
            qCWarning(lcInstance, "Start-up lock unavailable (%d); deciding by the socket alone", int(m_lock->error()));
            m_lock.reset();
            if (const HandOver outcome = handOver(arguments, kTryTimeout); outcome != HandOver::NoAnswer) {
                m_handedOver = outcome == HandOver::Delivered;
                return Role::Secondary;
            }
            if (!listen())
                qCWarning(lcInstance, "Could not listen on %s", qPrintable(m_socketPath));
            return Role::Primary;
        }
        // Another copy holds the lock: it is the one that runs, perhaps still
        // coming up. This start only ever talks to it.
        const milliseconds left = std::chrono::duration_cast<milliseconds>(deadline.remainingTimeAsDuration());
        if (left <= milliseconds(0)) {
            qCWarning(lcInstance, "The running copy did not answer within %lld ms; this start's arguments are lost",
                      qint64(kHandOverDeadline.count()));
            m_lock.reset();
            return Role::Secondary;
        }
        const HandOver outcome = handOver(arguments, std::min(left, kTryTimeout));
        if (outcome == HandOver::Refused)
            qCWarning(lcInstance, "The running copy refused the hand-over");
        if (outcome != HandOver::NoAnswer) {
            m_handedOver = outcome == HandOver::Delivered;
            m_lock.reset();
            return Role::Secondary;
        }
        QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 0, kRetryPause.count())));
    }
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList &arguments, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOver::NoAnswer;
    // The copy's lines are short; anything longer is no answer.
    QByteArray pending;
    const auto readLine = [&]() -> QByteArray {
        pending += socket.readAll();
        while (!pending.contains('\n') && pending.size() < 64 && socket.waitForReadyRead(int(deadline.remainingTime())))
            pending += socket.readAll();
        // An answer that came just before the copy closed the connection.
        pending += socket.readAll();
        const qsizetype end = pending.indexOf('\n');
        if (end < 0)
            return {};
        const QByteArray line = pending.left(end + 1);
        pending.remove(0, end + 1);
        return line;
    };
    if (readLine() != "ready\n")
        return HandOver::NoAnswer;
    socket.write(encode(arguments));
    const QByteArray reply = readLine();
    socket.abort();
    if (reply == "ok\n")
        return HandOver::Delivered;
    // "error": the copy read the message and could not use it; trying again
    // would give the same answer. Anything else (a copy that was closing) is
    // tried again.
    return reply == "error\n" ? HandOver::Refused : HandOver::NoAnswer;
}

bool SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (m_server->listen(m_socketPath))
        return true;
    // This copy holds the lock (or, without a lock, nobody answered on the
    // socket): a socket file here was left by a copy that ended without
    // cleaning up.
    QLocalServer::removeServer(m_socketPath);
    return m_server->listen(m_socketPath);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections) {
            qCDebug(lcInstance, "Hand-over refused: %d connections held already", m_connections);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A hand-over takes milliseconds: a connection that has not delivered
        // its arguments by now is dropped.
        QTimer::singleShot(kConnectionTimeout, socket, [socket] {
            qCDebug(lcInstance, "Dropped a hand-over connection that sent nothing in time");
            socket->abort();
            socket->deleteLater();
        });
        socket->write("ready\n");
        socket->flush();
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->read(kMaxMessageBytes + 1 - buffer->size());
            const qsizetype end = buffer->indexOf('\n');
            if (end < 0 && buffer->size() > kMaxMessageBytes) {
                // Answered at once, so the start says it failed rather than
                // waiting out its deadline; the rest is never read.
                qCWarning(lcInstance, "Refused a hand-over over %lld bytes", qint64(kMaxMessageBytes));
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                buffer->clear();
                socket->write("error\n");
                socket->flush();
                socket->disconnectFromServer();
                return;
            }
            if (end < 0)
                return;
            const std::optional<QStringList> arguments = decode(buffer->left(end));
            // One message per connection: whatever follows it is not read.
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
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

#include "moc_SingleInstance.cpp"
