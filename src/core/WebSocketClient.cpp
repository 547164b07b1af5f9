#include "core/WebSocketClient.h"

#include "core/Clock.h"

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QMaskGenerator>
#include <QPointer>
#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QThread>
#include <QWebSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <QLoggingCategory>

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

Q_LOGGING_CATEGORY(lcWebSocket, "com.Tarnwick.Mirel.core.WebSocket", QtInfoMsg)

namespace ph {
namespace {

// Past a bound set on it, the socket closes the connection itself, with code
// 1009 and a reason of its own (in the translation it uses); a server's own
// 1009 close carries the server's reason.
bool closedForSize(const QWebSocket &socket)
{
    if (socket.closeCode() != QWebSocketProtocol::CloseCodeTooMuchData)
        return false;
    const QString reason = socket.closeReason();
    return reason == QCoreApplication::translate("QWebSocketFrame", "Maximum framesize exceeded.")
        || reason == QCoreApplication::translate("QWebSocketDataProcessor", "Received message is too big.");
}

// Draws the mask of every frame the socket writes. The socket tells of no
// ping it receives: it answers each with a pong of its own, and the mask
// that pong draws is how the client hears of the ping.
class AnsweringMasks final : public QMaskGenerator
{
public:
    using QMaskGenerator::QMaskGenerator;

    // Called for every frame written; the client tells its own from the
    // socket's answers.
    std::function<void()> drawn;

    bool seed() override { return true; }
    quint32 nextMask() override
    {
        if (drawn)
            drawn();
        return QRandomGenerator::global()->generate();
    }
};

// What the kernel holds of a connection's socket: bytes the server has not
// acknowledged yet, and among them those not even sent; nothing where the
// kernel cannot be asked.
struct KernelQueue
{
    qint64 unacknowledged = 0;
    qint64 unsent = 0;
};

std::optional<KernelQueue> kernelQueue(const QAbstractSocket *socket)
{
#ifdef Q_OS_LINUX
    const qintptr fd = socket ? socket->socketDescriptor() : -1;
    if (fd < 0)
        return std::nullopt;
    int unacknowledged = 0;
    int unsent = 0;
    if (::ioctl(int(fd), SIOCOUTQ, &unacknowledged) != 0 || ::ioctl(int(fd), SIOCOUTQNSD, &unsent) != 0)
        return std::nullopt;
    return KernelQueue {unacknowledged, unsent};
#else
    Q_UNUSED(socket);
    return std::nullopt;
#endif
}

} // namespace

// What the current connection holds, as the checks of what the server takes
// see it.
struct WebSocketClient::Held
{
    qint64 waiting = 0; // in this process, not taken by the kernel yet
    qint64 inKernel = 0; // taken by the kernel, not acknowledged by the server
    qint64 unsent = 0; // in the kernel, not even sent
    bool kernelKnown = false; // the kernel could be asked
    qint64 taken = 0; // acknowledged by the server (where the kernel cannot be asked: taken by the kernel)
    qint64 queued = 0; // everything queued on the connection so far
};

WebSocketClient::Held WebSocketClient::held() const
{
    Held held;
    if (!m_transport)
        return held;
    held.waiting = m_transport->bytesToWrite();
#if QT_CONFIG(ssl)
    if (const auto *tls = qobject_cast<const QSslSocket *>(m_transport.data()))
        held.waiting += tls->encryptedBytesToWrite();
#endif
    held.queued = m_handed + held.waiting;
    held.taken = m_handed;
    if (const std::optional<KernelQueue> kernel = kernelQueue(m_transport)) {
        held.kernelKnown = true;
        held.inKernel = kernel->unacknowledged;
        held.unsent = kernel->unsent;
        held.taken = m_handed - kernel->unacknowledged;
    }
    return held;
}

QString WebSocketClient::State::toString() const
{
    switch (kind) {
    case Disconnected: return QStringLiteral("disconnected");
    case Connecting: return QStringLiteral("connecting");
    case Connected: return QStringLiteral("connected");
    case Reconnecting: return QStringLiteral("reconnecting(attempt: %1)").arg(attempt);
    }
    return {};
}

WebSocketClient::WebSocketClient(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : &Clock::shared())
    , m_reconnectTimer(m_clock->createTimer())
    , m_jitter([] { return std::chrono::milliseconds(QRandomGenerator::global()->bounded(int(kJitter.count()) + 1)); })
    , m_silenceTimer(m_clock->createTimer())
{
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer.get(), &Timer::timeout, this, [this] {
        if (!m_manualDisconnect)
            redial(true);
    });
    QObject::connect(m_silenceTimer.get(), &Timer::timeout, this, &WebSocketClient::silenceTick);
}

WebSocketClient::~WebSocketClient()
{
    m_manualDisconnect = true;
    closeSocket();
}

void WebSocketClient::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void WebSocketClient::connectTo(const QUrl &url)
{
    open(url, false);
}

void WebSocketClient::dialAgain()
{
    m_reconnectTimer->stop();
    m_manualDisconnect = false;
    redial(false);
}

void WebSocketClient::redial(bool keepAttempts)
{
    if (!retryURL) {
        open(m_url, keepAttempts);
        return;
    }
    if (!keepAttempts)
        m_reconnectAttempt = 0;
    closeSocket();
    setState({State::Connecting});
    retryURL([self = QPointer<WebSocketClient>(this), dial = m_dial](const std::optional<QUrl> &url) {
        if (!self || dial != self->m_dial || self->m_manualDisconnect)
            return;
        if (url) {
            self->open(*url, true);
            return;
        }
        self->m_failure = QStringLiteral("No address to dial");
        self->failed();
    });
}

void WebSocketClient::open(const QUrl &url, bool keepAttempts)
{
    disconnect();
    m_url = url;
    m_manualDisconnect = false;
    if (!keepAttempts)
        m_reconnectAttempt = 0;
    setState({State::Connecting});

    const quint64 connection = ++m_connection;
    m_failed = false;
    m_failure.clear();
    m_tooLarge = false;
    m_flooded = false;
    m_unread = false;
    m_worked = false;
    m_ending = false;
    m_transport = nullptr;
    m_handed = 0;
    m_takenSeen = -1;
    m_queuedAtTaken = 0;
    m_takenAtTick = -1;
    m_untakenTicks = 0;
    m_idleAllowance = kIdleFrameAllowance;
    m_refilledAt = m_clock->elapsed();
    m_pingsAwaited = 0;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket *socket = m_socket;
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxMessageBytes));
    // Until the connection opens, the socket reads no more than the largest
    // answer to the handshake: an answer that fills it has no end.
    socket->setReadBufferSize(kMaxHandshakeBytes);
    auto *masks = new AnsweringMasks(socket);
    // The socket can outlive the client (it finishes its close after the
    // client went away).
    masks->drawn = [self = QPointer<WebSocketClient>(this), connection] {
        // Frames written before the connection opens are the client's (the
        // handshake's key draws masks too).
        if (self && !self->m_writing && self->m_state.kind == State::Connected)
            self->idleFrame(connection);
    };
    socket->setMaskGenerator(masks);
    QObject::connect(socket, &QWebSocket::connected, this, [this, connection] {
        if (connection != m_connection)
            return;
        m_heard = true;
        m_attemptsBeforeOpen = std::exchange(m_reconnectAttempt, 0);
        m_openedAt = m_clock->elapsed();
        // Frames are bounded on their own (a frame past maxMessageBytes is
        // refused on its header), and the socket takes a frame only once it
        // has read all of it.
        m_socket->setReadBufferSize(0);
        setState({State::Connected});
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, connection](const QString &text) {
        m_heard = true;
        if (connection != m_connection || m_manualDisconnect)
            return;
        messageDelivered();
        emit messageReceived(text);
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, connection](const QByteArray &data) {
        m_heard = true;
        if (connection != m_connection || m_manualDisconnect)
            return;
        messageDelivered();
        emit messageReceived(data);
    });
    // Every fragment of a message comes here first; an empty one that does
    // not end its message brings nothing. (A text fragment that ends inside
    // a character is empty too: legitimate, and rare.)
    QObject::connect(socket, &QWebSocket::textFrameReceived, this, [this, connection](const QString &frame, bool last) {
        if (frame.isEmpty() && !last)
            idleFrame(connection);
    });
    QObject::connect(socket, &QWebSocket::binaryFrameReceived, this,
                     [this, connection](const QByteArray &frame, bool last) {
                         if (frame.isEmpty() && !last)
                             idleFrame(connection);
                     });
    // The answer to the silence watch's ping; a pong nobody asked for is an
    // idle frame.
    QObject::connect(socket, &QWebSocket::pong, this, [this, connection] {
        m_heard = true;
        if (m_pingsAwaited > 0)
            --m_pingsAwaited;
        else
            idleFrame(connection);
    });
    // An error before the connection opened ends the dial: the socket
    // reports a refused handshake and stays connected, reading on.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, connection, socket] {
                         if (connection != m_connection)
                             return;
                         m_failed = true;
                         m_failure = socket->errorString();
                         if (m_state.kind != State::Connected)
                             endLater(connection, m_failure);
                     });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, connection] { socketEnded(connection); });
    m_heard = false;
    m_silentTicks = 0;
    if (watchSilence) {
        m_silenceTimer->start(kSilenceTick);
        noteLoopRan();
    }
    socket->open(url);
    // The connection's own socket, made by open(): after each read the
    // client sees what the socket left unread, or wrote in answer; it counts
    // what the kernel takes from it (for a TLS socket, the encrypted bytes
    // that the kernel's queue holds too).
    if (auto *transport = socket->findChild<QAbstractSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
        m_transport = transport;
        const auto handed = [this, connection](qint64 bytes) {
            if (connection == m_connection)
                m_handed += bytes;
        };
#if QT_CONFIG(ssl)
        if (auto *tls = qobject_cast<QSslSocket *>(transport))
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, this, handed);
        else
#endif
            QObject::connect(transport, &QIODevice::bytesWritten, this, handed);
        QObject::connect(transport, &QIODevice::readyRead, this, [this, connection, transport] {
            if (connection != m_connection)
                return;
            if (m_state.kind == State::Connected)
                checkUnsent();
            else if (transport->bytesAvailable() >= kMaxHandshakeBytes)
                endLater(connection,
                         QStringLiteral("The server's answer to the opening handshake was larger than %1 bytes; the "
                                        "connection was dropped")
                             .arg(kMaxHandshakeBytes));
        });
    }
}

// What the server takes of an open connection, checked after every read and
// around every send: it is dropped once more than kMaxUnsentBytes waits (the
// client's frames and the socket's answers to the server's pings) and a
// further kMaxUnsentBytes was queued since the server last took a byte. An
// empty kernel queue means the server took all it was given: what was queued
// so far waits on us (a busy thread), not on the server. Returns what it
// judged by.
WebSocketClient::Held WebSocketClient::checkUnsent()
{
    const Held now = held();
    if (m_ending || !m_socket || m_state.kind != State::Connected)
        return now;
    if (now.taken != m_takenSeen || (now.kernelKnown && now.inKernel == 0)) {
        m_takenSeen = now.taken;
        m_queuedAtTaken = now.queued;
    }
    if (now.waiting <= kMaxUnsentBytes || now.queued - m_queuedAtTaken <= kMaxUnsentBytes)
        return now;
    m_unread = true;
    endLater(m_connection,
             QStringLiteral("The server did not read what the connection sent it: more than %1 bytes "
                            "waited to be sent; the connection was dropped")
                 .arg(kMaxUnsentBytes));
    return now;
}

// A tick of the silence watch that counts: a server that, for kSilentTicks
// such ticks in a row, left bytes in the kernel's queue and took none of
// them reads nothing (what waits need not grow: live frames are let go).
void WebSocketClient::checkTakenOnTick()
{
    if (m_ending || !m_socket || m_state.kind != State::Connected)
        return;
    const Held now = held();
    const bool holding = now.kernelKnown ? now.inKernel > 0 : now.waiting > 0;
    if (!holding || now.taken != m_takenAtTick) {
        m_takenAtTick = now.taken;
        m_untakenTicks = 0;
        return;
    }
    if (++m_untakenTicks < kSilentTicks)
        return;
    m_unread = true;
    endLater(m_connection,
             QStringLiteral("The server took nothing of what the connection sent it for %1 s; the connection was "
                            "dropped")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(kSilenceTick * kSilentTicks).count()));
}

// Marks the next pass of the event loop, on which whatever the socket
// received so far has been read.
void WebSocketClient::noteLoopRan()
{
    m_loopRan = false;
    QMetaObject::invokeMethod(
        this,
        [this, connection = m_connection] {
            if (connection == m_connection)
                m_loopRan = true;
        },
        Qt::QueuedConnection);
}

void WebSocketClient::silenceTick()
{
    if (!m_socket) {
        m_silenceTimer->stop();
        return;
    }
    // Only a tick with the event loop run since the one before counts: ticks
    // that come in a burst (a machine waking from sleep, a test's clock
    // jumping) had no chance to hear an answer.
    const bool heard = std::exchange(m_heard, false);
    if (heard)
        m_silentTicks = 0;
    else if (m_loopRan)
        ++m_silentTicks;
    if (m_loopRan) {
        checkTakenOnTick();
        if (m_ending)
            return; // dropped once the tick has returned
    }
    if (m_silentTicks < kSilentTicks) {
        if (!heard && m_state.kind == State::Connected) {
            const QScopedValueRollback writing(m_writing, true);
            m_socket->ping();
            ++m_pingsAwaited;
        }
        noteLoopRan();
        return;
    }
    // The connection is dropped at once: a frozen server would never answer
    // a close.
    m_failure = QStringLiteral("No answer from the server for %1 s")
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(kSilenceTick * kSilentTicks).count());
    qCWarning(lcWebSocket).noquote() << "[WebSocket] ⏱ " + m_failure + QStringLiteral(" — dropping the connection");
    dropSocket();
    failed();
}

// A frame that brings the owner nothing takes one from the allowance, which
// the time since the last refill tops up first.
void WebSocketClient::idleFrame(quint64 connection)
{
    if (connection != m_connection || m_ending)
        return;
    const auto now = m_clock->elapsed();
    const qint64 earned = (now - m_refilledAt) / kIdleFrameRefill;
    if (earned > 0) {
        m_refilledAt += earned * kIdleFrameRefill;
        m_idleAllowance = int(std::min<qint64>(kIdleFrameAllowance, m_idleAllowance + earned));
    }
    if (m_idleAllowance > 0) {
        --m_idleAllowance;
        return;
    }
    m_flooded = true;
    endLater(connection,
             QStringLiteral("The server sent more than %1 frames without a message; the connection was dropped")
                 .arg(kIdleFrameAllowance));
}

void WebSocketClient::messageDelivered()
{
    m_idleAllowance = std::min(kIdleFrameAllowance, m_idleAllowance + kIdleFramesPerMessage);
}

// The socket is in the middle of reading (and of answering what it read), or
// the owner in the middle of sending: the connection ends once they have
// returned, at once, without a close (a close frame would wait behind what
// the server does not read). A connection that opened and broke a bound
// before it worked is a failed dial: the retries counted before it go on
// counting.
void WebSocketClient::endLater(quint64 connection, const QString &why)
{
    if (connection != m_connection || m_ending)
        return;
    m_ending = true;
    m_worked = m_state.kind == State::Connected && m_clock->elapsed() - m_openedAt >= kWorkedAfter;
    QMetaObject::invokeMethod(
        this,
        [this, connection, why] {
            if (connection != m_connection || !m_socket)
                return;
            m_failure = why;
            qCWarning(lcWebSocket).noquote() << "[WebSocket] ❌ " + m_failure;
            if (m_state.kind == State::Connected && !m_worked)
                m_reconnectAttempt = m_attemptsBeforeOpen;
            dropSocket();
            failed();
        },
        Qt::QueuedConnection);
}

// Ends the current connection without a close; whatever its socket still
// reports is stale.
void WebSocketClient::dropSocket()
{
    m_silenceTimer->stop();
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    m_transport = nullptr;
    ++m_connection;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void WebSocketClient::closeSocket()
{
    if (!m_socket)
        return;
    m_silenceTimer->stop();
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    m_transport = nullptr;
    ++m_connection; // whatever the old socket still reports is stale
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->setParent(nullptr);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void WebSocketClient::disconnect()
{
    m_manualDisconnect = true;
    ++m_dial;
    m_reconnectTimer->stop();
    closeSocket();
    setState({State::Disconnected});
}

void WebSocketClient::socketEnded(quint64 connection)
{
    if (connection != m_connection || !m_socket)
        return;
    m_silenceTimer->stop();
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    m_transport = nullptr;
    ++m_connection;
    socket->deleteLater();

    // A close frame from the server leaves its code and reason on the socket.
    // Answering it can still fail (a server that drops the connection right
    // after its close frame resets it while our frames are in flight), so a
    // recorded close wins over the failure. A connection that failed without
    // one (refused, aborted, reset) keeps the defaults: code 1000 and no
    // reason, which a bare 1000 close followed by a failure cannot be told
    // from, so that one stays a failure. So is every end of a connection that
    // never opened: no close frame comes before the handshake, and a refused
    // connection ends before its error is reported.
    const int code = socket->closeCode();
    const QString reason = socket->closeReason();
    const bool opened = m_state.kind == State::Connected;
    if (opened && closedForSize(*socket)) {
        m_failure = QStringLiteral("The server sent a message larger than %1 bytes; the connection was closed")
                        .arg(maxMessageBytes);
        m_tooLarge = true;
        m_worked = m_clock->elapsed() - m_openedAt >= kWorkedAfter;
        if (!m_worked)
            m_reconnectAttempt = m_attemptsBeforeOpen;
        qCWarning(lcWebSocket).noquote() << "[WebSocket] ❌ " + m_failure;
        if (!m_manualDisconnect)
            failed();
        return;
    }
    const bool peerClosed = opened && (!m_failed || code != QWebSocketProtocol::CloseCodeNormal || !reason.isEmpty());
    if (peerClosed) {
        emit closed(code, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason));
        if (!m_manualDisconnect && (code != QWebSocketProtocol::CloseCodeNormal || reconnectAfterNormalClose)
            && autoReconnect)
            scheduleReconnect();
        else
            setState({State::Disconnected});
        return;
    }
    if (m_failure.isEmpty())
        m_failure = socket->errorString().isEmpty() ? QStringLiteral("The connection could not be opened")
                                                    : socket->errorString();
    if (!m_manualDisconnect)
        failed();
}

// The connection broke without a close: the owner hears the error.
void WebSocketClient::failed()
{
    emit messageReceived(Error {m_failure, std::exchange(m_tooLarge, false), std::exchange(m_flooded, false),
                                std::exchange(m_unread, false), std::exchange(m_worked, false)});
    if (autoReconnect)
        scheduleReconnect();
    else
        setState({State::Disconnected});
}

void WebSocketClient::scheduleReconnect()
{
    const int n = m_reconnectAttempt;
    if (m_manualDisconnect || n >= kMaxReconnectAttempts || m_url.isEmpty()) {
        setState({State::Disconnected});
        return;
    }
    m_reconnectAttempt = n + 1;
    setState(State::reconnecting(n + 1));
    const auto delay = std::min(kBaseDelay * (1 << n), kMaxDelay) + m_jitter();
    m_reconnectTimer->start(delay); // restarting replaces any pending retry
}

void WebSocketClient::sendString(const QString &text)
{
    sendFrame(text);
}

void WebSocketClient::sendData(const QByteArray &data)
{
    sendFrame(data);
}

void WebSocketClient::sendLiveString(const QString &text)
{
    sendFrame(text, true);
}

void WebSocketClient::sendLiveData(const QByteArray &data)
{
    sendFrame(data, true);
}

void WebSocketClient::sendFrame(const std::variant<QString, QByteArray> &frame, bool live)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, frame, live] { sendFrame(frame, live); }, Qt::QueuedConnection);
        return;
    }
    const QString *text = std::get_if<QString>(&frame);
    const QByteArray *data = std::get_if<QByteArray>(&frame);
    if (m_state.kind == State::Connected && m_socket) {
        // What the server took so far is noted before this frame joins what
        // waits.
        const Held now = checkUnsent();
        if (live && maxLiveBacklogBytes > 0) {
            // Live frames wait at most maxLiveBacklogBytes, counted in this
            // process and in the kernel's queue not yet sent (on a slow link
            // the kernel's buffer alone can hold many seconds).
            // The link (or the server) is behind when the kernel holds bytes
            // it could not send yet. Bytes sent and not yet acknowledged say
            // nothing of it: on any link the last frames are on their way,
            // or their acknowledgement is, while this thread is busy.
            if (now.waiting + now.unsent > maxLiveBacklogBytes) {
                emit liveFrameHandled(false, !now.kernelKnown || now.unsent > 0);
                return;
            }
        }
        // The socket can be gone underneath before we hear of it (reset,
        // closing); such a send writes nothing, or less than the payload.
        const qint64 payload = text ? text->toUtf8().size() : data->size();
        qint64 sent = 0;
        {
            const QScopedValueRollback writing(m_writing, true);
            sent = text ? m_socket->sendTextMessage(*text) : m_socket->sendBinaryMessage(*data);
        }
        checkUnsent();
        if (sent < payload) {
            const QString why
                = m_socket->errorString().isEmpty() || m_socket->error() == QAbstractSocket::UnknownSocketError
                ? QStringLiteral("The connection is not open.")
                : m_socket->errorString();
            qCWarning(lcWebSocket).noquote() << (text ? QStringLiteral("[WebSocket] ❌ send(String) error: ")
                                                      : QStringLiteral("[WebSocket] ❌ send(Data) error: "))
                    + why;
        } else if (live) {
            emit liveFrameHandled(true, false);
        }
        return;
    }
    const QString line = text
        ? QStringLiteral("[WebSocket] ⚠️ send(String %1 chars) dropped — state=%2").arg(text->size())
        : QStringLiteral("[WebSocket] ⚠️ send(Data %1B) dropped — state=%2").arg(data->size());
    const QString withState = line.arg(m_state.toString());
    qCWarning(lcWebSocket).noquote() << withState;
    emit frameDropped(withState);
}

} // namespace ph

#include "moc_WebSocketClient.cpp"
