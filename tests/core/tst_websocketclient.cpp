#include "core/Clock.h"
#include "core/WebSocketClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "support/FreezingRelay.h"
#include "support/WebSocketHandshake.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace ph;
using namespace std::chrono_literals;
using State = WebSocketClient::State;

namespace {

struct Fixture
{
    devserver::DevServer server;
    devserver::Backend backend {server};
    ManualClock clock;
    WebSocketClient client {&clock};
    QList<State> states;
    QList<QPair<int, std::optional<QString>>> closes;
    QList<WebSocketClient::Message> messages;

    Fixture()
    {
        QVERIFY(server.listen());
        client.setJitter([] { return 300ms; });
        QObject::connect(&client, &WebSocketClient::stateChanged, [this](const State &s) { states.append(s); });
        QObject::connect(&client, &WebSocketClient::closed, [this](int code, const std::optional<QString> &reason) {
            closes.append({code, reason});
        });
        QObject::connect(&client, &WebSocketClient::messageReceived,
                         [this](const WebSocketClient::Message &m) { messages.append(m); });
    }

    QUrl url(const QString &pathAndQuery) const
    {
        QUrl u = server.baseUrl().resolved(QUrl(pathAndQuery));
        u.setScheme(QStringLiteral("ws"));
        return u;
    }

    bool waitFor(State state)
    {
        return QTest::qWaitFor([&] { return client.state() == state; }, 10000);
    }

    // The errors among the messages.
    QList<WebSocketClient::Error> errors() const
    {
        QList<WebSocketClient::Error> found;
        for (const auto &message : messages) {
            if (const auto *error = std::get_if<WebSocketClient::Error>(&message))
                found << *error;
        }
        return found;
    }
};

// A server that answers the handshake itself and then writes what a test
// makes it write, as the connection drains (never more than a few hundred
// kilobytes ahead of it). It reads nothing past the handshake: the kernel's
// buffers fill and whatever the client sends it waits on the client's side.
class RawServer : public QObject
{
public:
    RawServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("the raw server cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            socket->setParent(this);
            socket->setReadBufferSize(qint64(64) * 1024);
            auto answered = std::make_shared<bool>(false);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, answered] {
                if (!*answered && handshake(socket)) {
                    *answered = true;
                    opened(socket);
                    pump(socket);
                }
            });
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, answered] {
                if (*answered)
                    pump(socket);
            });
            connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { m_delivered += bytes; });
            connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_ended; });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_server.serverPort())); }
    // Connections that ended.
    int ended() const { return m_ended; }
    // Bytes the server got onto its connections, the handshake's answers
    // included.
    qint64 delivered() const { return m_delivered; }

    // The answer to a client's handshake request (its whole header).
    std::function<QByteArray(const QByteArray &request)> answer = test::webSocketAccept;

protected:
    // Writes what the connection starts with, after the handshake.
    virtual void opened(QTcpSocket *socket) = 0;
    // Writes more; false once there is nothing more to write.
    virtual bool more(QTcpSocket *socket) = 0;

private:
    bool handshake(QTcpSocket *socket)
    {
        const QByteArray request = socket->peek(socket->bytesAvailable());
        if (!request.contains("\r\n\r\n"))
            return false;
        socket->readAll();
        socket->write(answer(request));
        return true;
    }

    void pump(QTcpSocket *socket)
    {
        while (socket->bytesToWrite() < qint64(1024) * 1024 && socket->state() == QAbstractSocket::ConnectedState) {
            if (!more(socket))
                return;
        }
    }

    QTcpServer m_server;
    int m_ended = 0;
    qint64 m_delivered = 0;
};

// Sends one text frame whose header says `length` bytes, its payload written
// as the connection drains, never held whole. Counts what it got onto the
// connection before it closed.
class StreamingServer : public RawServer
{
public:
    explicit StreamingServer(qint64 length)
        : m_length(length)
    { }

    qint64 written() const { return m_written; }

private:
    void opened(QTcpSocket *socket) override
    {
        QByteArray header("\x81\x7f", 2); // a final text frame, the length in 8 bytes
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(char((m_length >> shift) & 0xff));
        socket->write(header);
    }

    bool more(QTcpSocket *socket) override
    {
        static const QByteArray chunk(256 * 1024, 'x');
        if (m_written >= m_length)
            return false;
        const qint64 put = socket->write(chunk.constData(), std::min<qint64>(chunk.size(), m_length - m_written));
        if (put <= 0)
            return false;
        m_written += put;
        return true;
    }

    const qint64 m_length;
    qint64 m_written = 0;
};

// On every connection: an opening, then one frame over and over, `count`
// times at most, as fast as the connection takes them; then it stops and
// keeps the connection open.
class FloodingServer : public RawServer
{
public:
    FloodingServer(QByteArray opening, const QByteArray &frame, qint64 count)
        : m_opening(std::move(opening))
        , m_count(count)
    {
        while (m_burst.size() < qsizetype(64) * 1024)
            m_burst += frame;
        m_framesPerBurst = m_burst.size() / frame.size();
    }

private:
    void opened(QTcpSocket *socket) override
    {
        socket->write(m_opening);
        m_sent[socket] = 0;
    }

    bool more(QTcpSocket *socket) override
    {
        qint64 &sent = m_sent[socket];
        if (sent >= m_count)
            return false;
        socket->write(m_burst);
        sent += m_framesPerBurst;
        return true;
    }

    const QByteArray m_opening;
    const qint64 m_count;
    QByteArray m_burst;
    qint64 m_framesPerBurst = 0;
    QHash<QTcpSocket *, qint64> m_sent;
};

// A server on a thread of its own, speaking the protocol by hand on a plain
// socket, that reads at the pace a test sets: everything as it comes, only
// what the test has credited it with (a reader slower than the client
// sends), or nothing at all. Its receive buffer is small, so the client's
// side holds what it does not read within a few frames. It reads apart from
// the thread the client runs on: a test can hold that thread busy while the
// server goes on reading. On the test's word it sends the client a short
// message (a server that talks and answers, whatever it reads).
class ThreadedPeer : public QThread
{
public:
    enum class Reading { All, Credited, None };

    explicit ThreadedPeer(Reading reading)
        : m_reading(reading)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 16 * 1024; // the accepted socket inherits it
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("the threaded peer cannot listen");
        m_port = ntohs(address.sin_port);
        start();
    }

    ~ThreadedPeer() override
    {
        m_stop = true;
        wait();
        ::close(m_listener);
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port)); }
    // Credited: this many more bytes may be read.
    void credit(qint64 bytes) { m_credit += bytes; }
    // Sends the client one short text message.
    void say() { ++m_toSay; }
    // Bytes read past the handshake.
    qint64 read() const { return m_read; }

protected:
    void run() override
    {
        int connection = -1;
        while (!m_stop && connection < 0) {
            pollfd listening {m_listener, POLLIN, 0};
            if (::poll(&listening, 1, 20) > 0)
                connection = ::accept(m_listener, nullptr, nullptr);
        }
        QByteArray request;
        char buffer[64 * 1024];
        while (!m_stop && connection >= 0) {
            if (m_toSay > 0) {
                --m_toSay;
                const QByteArray said("\x81\x04said", 6);
                if (::send(connection, said.constData(), said.size(), MSG_NOSIGNAL) != said.size())
                    break;
            }
            const bool open = request.contains("\r\n\r\n");
            const qint64 allowed = !open         ? qint64(sizeof buffer)
                : m_reading == Reading::All      ? qint64(sizeof buffer)
                : m_reading == Reading::Credited ? std::min<qint64>(m_credit, sizeof buffer)
                                                 : 0;
            pollfd readable {connection, short(allowed > 0 ? POLLIN : 0), 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            if (readable.revents & (POLLHUP | POLLERR))
                break;
            if (allowed <= 0)
                continue;
            const ssize_t got = ::recv(connection, buffer, size_t(allowed), 0);
            if (got <= 0)
                break;
            if (!open) {
                request.append(buffer, got);
                if (request.contains("\r\n\r\n")) {
                    const QByteArray answer = test::webSocketAccept(request);
                    ::send(connection, answer.constData(), answer.size(), MSG_NOSIGNAL);
                }
                continue;
            }
            m_read += got;
            if (m_reading == Reading::Credited)
                m_credit -= got;
        }
        if (connection >= 0)
            ::close(connection);
    }

private:
    const Reading m_reading;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_credit = 0;
    std::atomic<int> m_toSay = 0;
    std::atomic<qint64> m_read = 0;
};

// A server frame (unmasked) with a payload of at most 125 bytes.
QByteArray frame(quint8 firstByte, const QByteArray &payload = {})
{
    return QByteArray(1, char(firstByte)) + char(payload.size()) + payload;
}

State connecting()
{
    return {State::Connecting};
}
State connected()
{
    return {State::Connected};
}
State disconnected()
{
    return {State::Disconnected};
}

} // namespace

class TestWebSocketClient : public QObject
{
    Q_OBJECT

private slots:
    void backOffScheduleUntilGivingUp()
    {
        Fixture f;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/?close=1011&reason=bye")));
        QVERIFY(f.waitFor(State::reconnecting(1)));
        QCOMPARE(f.closes.size(), 1);
        QCOMPARE(f.closes.first().first, 1011);
        QCOMPARE(f.closes.first().second, std::optional<QString>(QStringLiteral("bye")));
        QList<State> expected {connecting(), connected(), State::reconnecting(1)};
        QCOMPARE(f.states, expected);

        // Every retry fails from now on: the handshake is refused.
        f.server.refuseWebSockets(QStringLiteral("/ws/test/"));
        const std::chrono::milliseconds delays[] = {1000ms, 2000ms, 4000ms, 8000ms, 15000ms, 15000ms};
        for (int attempt = 1; attempt <= 6; ++attempt) {
            const auto due = delays[attempt - 1] + 300ms;
            f.clock.advance(due - 1ms);
            QCOMPARE(f.client.state(), State::reconnecting(attempt)); // not yet
            f.clock.advance(1ms);
            expected << disconnected() << connecting();
            expected << (attempt < 6 ? State::reconnecting(attempt + 1) : disconnected());
            QVERIFY(f.waitFor(expected.last()));
        }
        QCOMPARE(f.states, expected);
        QVERIFY(std::holds_alternative<WebSocketClient::Error>(f.messages.last()));
        f.clock.advance(60s);
        QCOMPARE(f.client.state(), disconnected());
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }

    void openingRetryResetsTheCount()
    {
        Fixture f;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/?close=1011")));
        QVERIFY(f.waitFor(State::reconnecting(1)));
        f.states.clear();
        f.clock.advance(1300ms);
        QVERIFY(QTest::qWaitFor([&] { return f.states.size() == 4; }, 10000));
        const QList<State> expected {disconnected(), connecting(), connected(), State::reconnecting(1)};
        QCOMPARE(f.states, expected);
    }

    void normalCloseNeverReconnects()
    {
        Fixture f;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/?close=1000&reason=done")));
        QVERIFY(QTest::qWaitFor([&] { return !f.closes.isEmpty(); }, 10000));
        QCOMPARE(f.closes.first().first, 1000);
        QCOMPARE(f.client.state(), disconnected());
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }

    // A client whose URLs hold for one session each asks its owner for a
    // fresh one before every retry (after a normal close too, where the owner
    // says so) and every dialAgain: a retry that gets none has failed, and an
    // answer that comes after a disconnect is dropped.
    void retriesDialAFreshURL()
    {
        Fixture f;
        f.client.reconnectAfterNormalClose = true;
        QList<WebSocketClient::Dial> asked;
        f.client.retryURL = [&](const WebSocketClient::Dial &dial) {
            asked << dial;
        };
        f.client.connectTo(f.url(QStringLiteral("/ws/test/?close=1000")));
        QVERIFY(f.waitFor(State::reconnecting(1)));
        QCOMPARE(f.closes.first().first, 1000);
        f.clock.advance(1300ms);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(f.client.state(), connecting());
        asked.takeFirst()(std::nullopt);
        QCOMPARE(f.client.state(), State::reconnecting(2));
        QCOMPARE(std::get<WebSocketClient::Error>(f.messages.last()).description, QStringLiteral("No address to dial"));
        f.clock.advance(2300ms);
        QCOMPARE(asked.size(), 1);
        asked.takeFirst()(f.url(QStringLiteral("/ws/test/")));
        QVERIFY(f.waitFor(connected()));
        QCOMPARE(f.client.url(), f.url(QStringLiteral("/ws/test/")));

        f.client.dialAgain();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(f.client.state(), connecting());
        f.client.disconnect();
        const auto upgrades = f.server.requests().size();
        asked.takeFirst()(f.url(QStringLiteral("/ws/test/")));
        QTest::qWait(50);
        QCOMPARE(f.client.state(), disconnected());
        QCOMPARE(f.server.requests().size(), upgrades);
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }

    void failureWithoutReconnect()
    {
        Fixture f;
        f.client.autoReconnect = false;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/?abort=1")));
        QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, 10000));
        QVERIFY(std::holds_alternative<WebSocketClient::Error>(f.messages.first()));
        QCOMPARE(f.client.state(), disconnected());
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }

    void disconnectCancelsPendingRetry()
    {
        Fixture f;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/?close=4000")));
        QVERIFY(f.waitFor(State::reconnecting(1)));
        f.client.disconnect();
        const auto upgrades = f.server.requests().size();
        f.clock.advance(30s);
        QTest::qWait(50);
        QCOMPARE(f.client.state(), disconnected());
        QCOMPARE(f.server.requests().size(), upgrades);
    }

    void staleEventsOfAReplacedConnection()
    {
        Fixture f;
        QPointer<QWebSocket> first;
        f.server.onWebSocket(QStringLiteral("/ws/stale/"), [&](QWebSocket *socket, const QUrl &) { first = socket; });
        f.client.connectTo(f.url(QStringLiteral("/ws/stale/")));
        QVERIFY(f.waitFor(connected()) && QTest::qWaitFor([&] { return !first.isNull(); }));
        // The server closes the first connection abnormally while the client
        // is already replacing it: its close must not touch the new one.
        first->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection, QStringLiteral("late"));
        f.states.clear();
        f.client.connectTo(f.url(QStringLiteral("/ws/test/")));
        QVERIFY(f.waitFor(connected()));
        QTest::qWait(100);
        const QList<State> expected {disconnected(), connecting(), connected()};
        QCOMPARE(f.states, expected);
        QVERIFY(f.closes.isEmpty());
        QCOMPARE(f.clock.activeTimerCount(), 0);

        f.client.sendString(QStringLiteral("hello"));
        QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, 10000));
        QCOMPARE(std::get<QString>(f.messages.first()), QStringLiteral("hello"));
    }

    void dropsAndCrossThreadSends()
    {
        Fixture f;
        QStringList dropped;
        connect(&f.client, &WebSocketClient::frameDropped, this, [&](const QString &line) { dropped << line; });
        f.client.sendData(QByteArray(1024, 'x'));
        f.client.connectTo(f.url(QStringLiteral("/ws/test/")));
        f.client.sendString(QStringLiteral("12345"));
        QCOMPARE(dropped,
                 QStringList({QStringLiteral("[WebSocket] ⚠️ send(Data 1024B) dropped — state=disconnected"),
                              QStringLiteral("[WebSocket] ⚠️ send(String 5 chars) dropped — state=connecting")}));
        QVERIFY(f.waitFor(connected()));
        QThread *sender = QThread::create([&] { f.client.sendData(QByteArray("from a worker")); });
        sender->start();
        QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, 10000));
        QCOMPARE(std::get<QByteArray>(f.messages.first()), QByteArray("from a worker"));
        sender->wait();
        delete sender;
    }

    void sendFailureIsLogged_data()
    {
        QTest::addColumn<bool>("text");
        QTest::newRow("String") << true;
        QTest::newRow("Data") << false;
    }

    // The transport goes away before the client hears of it: the frame is
    // written nowhere, and the log says so.
    void sendFailureIsLogged()
    {
        QFETCH(bool, text);
        Fixture f;
        f.client.autoReconnect = false;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/")));
        QVERIFY(f.waitFor(connected()));
        auto *socket = f.client.findChild<QWebSocket *>();
        QVERIFY(socket);
        {
            const QSignalBlocker unheard(socket);
            socket->abort();
        }
        QStringList dropped;
        connect(&f.client, &WebSocketClient::frameDropped, this, [&](const QString &line) { dropped << line; });
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(text ? QStringLiteral("^\\[WebSocket\\] ❌ send\\(String\\) error: .+")
                                                     : QStringLiteral("^\\[WebSocket\\] ❌ send\\(Data\\) error: .+")));
        if (text)
            f.client.sendString(QStringLiteral("hello"));
        else
            f.client.sendData(QByteArray("hello"));
        QVERIFY(dropped.isEmpty());
    }

    void peerCloseWhileSending_data()
    {
        QTest::addColumn<int>("code"); // 0: the server drops the connection without a close frame
        QTest::newRow("4401") << 4401;
        QTest::newRow("4503") << 4503;
        QTest::newRow("1000") << 1000;
        QTest::newRow("abort") << 0;
    }

    // The server closes while the client is still streaming, so the
    // connection is reset and answering its close frame fails: the close must
    // still reach closed(), and a connection dropped without one stays an error.
    void peerCloseWhileSending()
    {
        QFETCH(int, code);
        Fixture f;
        f.client.autoReconnect = false;
        f.server.onWebSocket(QStringLiteral("/ws/burst/"), [code](QWebSocket *socket, const QUrl &) {
            auto received = std::make_shared<int>(0);
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket, [socket, code, received] {
                if (++*received != 3)
                    return;
                if (code)
                    socket->close(QWebSocketProtocol::CloseCode(code), QStringLiteral("server says bye"));
                else
                    socket->abort();
            });
        });
        QTimer pump;
        pump.setInterval(0);
        connect(&pump, &QTimer::timeout, this, [&] {
            if (f.client.state() == connected())
                f.client.sendData(QByteArray(16 * 1024, 'a'));
        });
        pump.start();

        // The reset races the client's writes: a few rounds meet it at
        // different points.
        constexpr int kRounds = 10;
        for (int round = 1; round <= kRounds; ++round) {
            f.client.connectTo(f.url(QStringLiteral("/ws/burst/")));
            QVERIFY(f.waitFor(connected()));
            QVERIFY(QTest::qWaitFor([&] { return f.closes.size() + f.messages.size() == round; }, 10000));
            QCOMPARE(f.client.state(), disconnected());
        }
        if (code == 0) {
            QVERIFY(f.closes.isEmpty());
            for (const auto &message : std::as_const(f.messages))
                QVERIFY(std::holds_alternative<WebSocketClient::Error>(message));
        } else {
            QVERIFY(f.messages.isEmpty());
            for (const auto &[closeCode, reason] : std::as_const(f.closes)) {
                QCOMPARE(closeCode, code);
                QCOMPARE(reason, std::optional<QString>(QStringLiteral("server says bye")));
            }
        }
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }

    // A connection that goes quiet is pinged, and kept while its server
    // answers: ticks pass without a failure.
    void aQuietConnectionThatAnswersIsKept()
    {
        Fixture f;
        f.client.watchSilence = true;
        f.client.connectTo(f.url(QStringLiteral("/ws/test/")));
        QVERIFY(f.waitFor(connected()));
        auto *socket = f.client.findChild<QWebSocket *>();
        QVERIFY(socket);
        int pongs = 0;
        connect(socket, &QWebSocket::pong, this, [&] { ++pongs; });
        for (int tick = 0; tick < 3 * WebSocketClient::kSilentTicks; ++tick) {
            const int before = pongs;
            f.clock.advance(WebSocketClient::kSilenceTick);
            // A tick that pinged hears its answer before the next one.
            (void)QTest::qWaitFor([&] { return pongs > before; }, 100);
        }
        QVERIFY(pongs > 0);
        QCOMPARE(f.client.state(), connected());
        QVERIFY(f.messages.isEmpty());
    }

    // A server that stops answering without closing (its process frozen:
    // the connection stays up, nothing comes back) ends the connection,
    // open or opening, after four to five silent ticks, as a failure that
    // the client reconnects from once the server goes on. Ticks that come
    // in a burst, with no pass of the event loop between them, never count.
    void aFrozenServerEndsTheConnection_data()
    {
        QTest::addColumn<bool>("opening"); // frozen before the handshake
        QTest::addColumn<bool>("burst"); // the time passes in one jump
        QTest::newRow("open") << false << false;
        QTest::newRow("opening") << true << false;
        QTest::newRow("a burst of ticks") << false << true;
    }

    void aFrozenServerEndsTheConnection()
    {
        QFETCH(bool, opening);
        QFETCH(bool, burst);
        Fixture f;
        test::FreezingRelay relay(f.server.port());
        f.client.watchSilence = true;
        if (opening)
            relay.freeze();
        f.client.connectTo(relay.url(f.url(QStringLiteral("/ws/test/"))));
        QVERIFY(QTest::qWaitFor([&] { return relay.connections() == 1; }, 10000));
        QVERIFY(opening || f.waitFor(connected()));
        relay.freeze();
        const State before = f.client.state();
        if (burst) {
            f.clock.advance(WebSocketClient::kSilenceTick * WebSocketClient::kSilentTicks * 3);
            QTest::qWait(50);
            QCOMPARE(f.client.state(), before);
            QVERIFY(f.messages.isEmpty());
            return;
        }
        const auto tick = [&] {
            f.clock.advance(WebSocketClient::kSilenceTick);
            QCoreApplication::processEvents();
        };
        for (int i = 1; i < WebSocketClient::kSilentTicks; ++i)
            tick();
        QCOMPARE(f.client.state(), before);
        QVERIFY(f.messages.isEmpty());
        tick();
        if (f.messages.isEmpty())
            tick();
        QCOMPARE(f.messages.size(), 1);
        QCOMPARE(std::get<WebSocketClient::Error>(f.messages.first()).description,
                 QStringLiteral("No answer from the server for 20 s"));
        QCOMPARE(f.client.state(), State::reconnecting(1));
        QVERIFY(f.closes.isEmpty());

        relay.thaw();
        f.clock.advance(1300ms);
        QVERIFY(f.waitFor(connected()));
        QCOMPARE(relay.connections(), 2);
        f.client.sendString(QStringLiteral("back"));
        QVERIFY(QTest::qWaitFor([&] { return f.messages.size() == 2; }, 10000));
        QCOMPARE(std::get<QString>(f.messages.last()), QStringLiteral("back"));
    }

    // Nothing listens where the client dials: the connection ends before
    // its error is reported, and it is a failure, never a normal close.
    void nothingListening()
    {
        Fixture f;
        const QUrl url = f.url(QStringLiteral("/ws/test/"));
        f.server.close();
        f.client.connectTo(url);
        QVERIFY(f.waitFor(State::reconnecting(1)));
        QVERIFY(f.closes.isEmpty());
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(!std::get<WebSocketClient::Error>(f.messages.first()).description.isEmpty());
    }

    // A message past the bound is refused while it arrives: the frame that
    // passes it (a frame whose header alone says so, or the last of many),
    // never the whole message. The client closes with 1009 and tells its
    // owner of the loss; a message at the bound is taken.
    void messagesAreBoundedWhileTheyArrive_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("frameSize"); // 0: the server's frames of 512 KiB
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("cut"); // the reason of the client's close; empty: taken
        constexpr qint64 bound = WebSocketClient::kDefaultMaxMessageBytes;
        const QString frame = QStringLiteral("Maximum framesize exceeded.");
        const QString message = QStringLiteral("Received message is too big.");
        QTest::newRow("one frame, one byte over") << bound + 1 << bound + 1 << false << frame;
        QTest::newRow("many frames, one byte over") << bound + 1 << qint64(0) << false << message;
        QTest::newRow("binary, many frames, one byte over") << bound + 1 << qint64(0) << true << message;
        QTest::newRow("one frame at the bound") << bound << bound << false << QString();
        QTest::newRow("many frames at the bound") << bound << qint64(0) << true << QString();
    }

    void messagesAreBoundedWhileTheyArrive()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, frameSize);
        QFETCH(bool, binary);
        QFETCH(QString, cut);
        Fixture f;
        f.client.autoReconnect = false;
        std::optional<QPair<int, QString>> clientClose; // as the server saw it
        f.server.onWebSocket(QStringLiteral("/ws/big/"), [&](QWebSocket *socket, const QUrl &) {
            connect(socket, &QWebSocket::disconnected, socket, [&, socket] {
                clientClose = {socket->closeCode(), socket->closeReason()};
            });
            if (frameSize > 0)
                socket->setOutgoingFrameSize(quint64(frameSize));
            if (binary)
                socket->sendBinaryMessage(QByteArray(size, 'x'));
            else
                socket->sendTextMessage(QString(size, u'x'));
        });
        f.client.connectTo(f.url(QStringLiteral("/ws/big/")));
        QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, 20000));
        if (cut.isEmpty()) {
            const qint64 got = binary ? std::get<QByteArray>(f.messages.first()).size()
                                      : std::get<QString>(f.messages.first()).size();
            QCOMPARE(got, size);
            QCOMPARE(f.client.state(), connected());
            return;
        }
        const auto *error = std::get_if<WebSocketClient::Error>(&f.messages.first());
        QVERIFY(error);
        QVERIFY(error->tooLarge);
        QCOMPARE(error->description,
                 QStringLiteral("The server sent a message larger than 1048576 bytes; the connection was closed"));
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.closes.isEmpty()); // the client's own close, not the server's
        QVERIFY(f.waitFor(disconnected()));
        QVERIFY(QTest::qWaitFor([&] { return clientClose.has_value(); }, 10000));
        QCOMPARE(clientClose->first, int(QWebSocketProtocol::CloseCodeTooMuchData));
        QCOMPARE(clientClose->second, cut);
    }

    // A 100 MB message in one frame, from a server that would go on sending
    // it: the client closes on the frame's header, so the server cannot get
    // the message onto the connection (what the kernel buffers is a few
    // megabytes of it).
    void aHundredMegabyteFrameIsRefusedOnItsHeader()
    {
        Fixture f;
        f.client.autoReconnect = false;
        constexpr qint64 length = 100'000'000;
        StreamingServer server(length);
        f.client.connectTo(server.url());
        QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, 20000));
        const auto *error = std::get_if<WebSocketClient::Error>(&f.messages.first());
        QVERIFY(error);
        QVERIFY(error->tooLarge);
        QVERIFY(f.waitFor(disconnected()));
        QVERIFY(QTest::qWaitFor([&] { return server.ended() == 1; }, 20000));
        QVERIFY2(server.written() < length / 4, qPrintable(QString::number(server.written())));
    }

    // A server that sends too much on every connection: each such
    // connection is a failed dial, so the retries count on (1, 2, ... 6)
    // and then stop, instead of starting over at the first each time.
    void anOversizedMessageOnEveryConnectionUsesUpTheRetries()
    {
        Fixture f;
        f.client.maxMessageBytes = 1024;
        f.server.onWebSocket(QStringLiteral("/ws/big/"),
                             [](QWebSocket *socket, const QUrl &) { socket->sendTextMessage(QString(2048, u'x')); });
        f.client.connectTo(f.url(QStringLiteral("/ws/big/")));
        QVERIFY(f.waitFor(State::reconnecting(1)));
        const std::chrono::milliseconds delays[] = {1000ms, 2000ms, 4000ms, 8000ms, 15000ms, 15000ms};
        for (int attempt = 1; attempt <= 6; ++attempt) {
            f.clock.advance(delays[attempt - 1] + 300ms);
            QVERIFY(f.waitFor(attempt < 6 ? State::reconnecting(attempt + 1) : disconnected()));
        }
        QCOMPARE(f.messages.size(), 7);
        for (const auto &message : std::as_const(f.messages))
            QVERIFY(std::get<WebSocketClient::Error>(message).tooLarge);
        QCOMPARE(f.states.count(connected()), 7);
        f.clock.advance(60s);
        QCOMPARE(f.client.state(), disconnected());
    }

    // A server that floods the connection, as fast as it goes, with frames
    // that bring nothing: pings (whose answers it never reads), pongs nobody
    // asked for, or empty fragments of a message that never ends; or one
    // that sends a message before every ping, and never reads the answers
    // either. The client drops the connection with what it holds to send
    // (its answers) still small and tells its owner of a lost connection, a
    // failed dial: the flood on the next connection counts on from the first
    // retry.
    void aFloodingServerIsDropped_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("flood");
        QTest::addColumn<bool>("unread"); // ended on what waits to be sent, not on the frames' count
        QTest::newRow("125-byte pings") << QByteArray() << frame(0x89, QByteArray(125, 'p')) << false;
        QTest::newRow("empty pings") << QByteArray() << frame(0x89) << false;
        QTest::newRow("pongs nobody asked for") << QByteArray() << frame(0x8a, "pong") << false;
        QTest::newRow("empty text fragments") << frame(0x01, "x") << frame(0x00) << false;
        QTest::newRow("empty binary fragments") << frame(0x02, "x") << frame(0x00) << false;
        QTest::newRow("a message before every ping")
            << QByteArray() << frame(0x81, "a message") + frame(0x89, QByteArray(125, 'p')) << true;
    }

    void aFloodingServerIsDropped()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, flood);
        QFETCH(bool, unread);
        qint64 mostQueued = 0;
        Fixture f;
        FloodingServer server(opening, flood, 1'000'000);
        // The connection's own socket, under the client's: what it holds to
        // send after each read, and when it is dropped.
        const auto watch = [&] {
            QTcpSocket *transport = f.client.findChildren<QWebSocket *>().last()->findChild<QTcpSocket *>();
            if (!transport)
                return false;
            const auto note = [&, transport] {
                mostQueued = std::max(mostQueued, transport->bytesToWrite());
            };
            connect(transport, &QTcpSocket::readyRead, transport, note);
            connect(transport, &QTcpSocket::aboutToClose, transport, note);
            return true;
        };
        const QString description = unread
            ? QStringLiteral("The server did not read what the connection sent it: more than 2097152 bytes waited to "
                             "be sent; the connection was dropped")
            : QStringLiteral("The server sent more than 256 frames without a message; the connection was dropped");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (attempt == 1)
                f.client.connectTo(server.url());
            else
                f.clock.advance(1300ms);
            QVERIFY(watch());
            QVERIFY(QTest::qWaitFor([&] { return f.errors().size() == attempt; }, 30000));
            const WebSocketClient::Error error = f.errors().last();
            QCOMPARE(error.flooded, !unread);
            QCOMPARE(error.unread, unread);
            QVERIFY(!error.tooLarge);
            QVERIFY(error.failedDial());
            QCOMPARE(error.description, description);
            QCOMPARE(f.client.state(), State::reconnecting(attempt));
            // What waits is dropped once a further bound's worth was queued
            // since the server last took a byte: twice the bound, and the
            // answers to one read's pings.
            QVERIFY2(mostQueued <= 2 * WebSocketClient::kMaxUnsentBytes + 256 * 1024,
                     qPrintable(QString::number(mostQueued)));
            QVERIFY(QTest::qWaitFor([&] { return server.ended() == attempt; }, 10000));
        }
        QVERIFY(f.closes.isEmpty());
        QCOMPARE(f.states.count(connected()), 2);
    }

    // A server that takes the connection and then reads nothing: once its
    // side holds all it will take, what the client sends waits on the
    // client's side, past the bound by at most the bound again (what was
    // queued since the server last took a byte), and the connection is then
    // dropped as above.
    void sendingToAServerThatDoesNotReadIsBounded()
    {
        Fixture f;
        FloodingServer server({}, frame(0x81, "unused"), 0);
        f.client.connectTo(server.url());
        QVERIFY(f.waitFor(connected()));
        QPointer<QWebSocket> socket = f.client.findChild<QWebSocket *>();
        const QByteArray chunk(64 * 1024, 'a');
        qint64 mostQueued = 0;
        for (int sent = 0; sent < 1000 && f.errors().isEmpty(); ++sent) { // 64 MB at most
            f.client.sendData(chunk);
            if (socket)
                mostQueued = std::max(mostQueued, socket->bytesToWrite());
            QCoreApplication::processEvents();
        }
        QCOMPARE(f.errors().size(), 1);
        const WebSocketClient::Error error = f.errors().first();
        QVERIFY(error.unread);
        QVERIFY(error.failedDial());
        QCOMPARE(f.client.state(), State::reconnecting(1));
        QVERIFY2(mostQueued <= 2 * WebSocketClient::kMaxUnsentBytes + chunk.size(),
                 qPrintable(QString::number(mostQueued)));
        QVERIFY(QTest::qWaitFor([&] { return socket.isNull(); }, 10000)); // let go, with all it held
    }

    // A server that reads, but slower than the client sends (a link slower
    // than the stream): the connection is kept. Live frames wait no more
    // than their owner's backlog: those past it are let go and told, and
    // what the client holds stays bounded. Frames that must all go wait as
    // long as the server goes on reading, past the bound for a server that
    // reads nothing, and all arrive. The silence watch ticks meanwhile: the
    // server takes a little between ticks.
    void aSlowReaderKeepsItsConnection_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("live frames") << true;
        QTest::newRow("frames that must all go") << false;
    }

    void aSlowReaderKeepsItsConnection()
    {
        QFETCH(bool, live);
        Fixture f;
        f.client.watchSilence = true;
        constexpr qint64 kBacklog = 256 * 1024;
        f.client.maxLiveBacklogBytes = kBacklog;
        int sent = 0;
        int letGo = 0;
        connect(&f.client, &WebSocketClient::liveFrameHandled, this, [&](bool whole, bool linkBehind) {
            ++(whole ? sent : letGo);
            QVERIFY(whole || linkBehind);
        });
        ThreadedPeer peer(ThreadedPeer::Reading::Credited);
        f.client.connectTo(peer.url());
        QVERIFY(f.waitFor(connected()));
        QPointer<QWebSocket> socket = f.client.findChild<QWebSocket *>();
        const QByteArray frame(23'040, 'a'); // 120 ms of the live call's audio
        constexpr int kFrames = 400; // 9 MB, a quarter of it read as it is sent
        qint64 mostWaiting = 0;
        int ticks = 0;
        for (int i = 1; i <= kFrames && f.errors().isEmpty(); ++i) {
            if (live)
                f.client.sendLiveData(frame);
            else
                f.client.sendData(frame);
            peer.credit(frame.size() / 4);
            if (socket)
                mostWaiting = std::max(mostWaiting, socket->bytesToWrite());
            if (i % 25 == 0) {
                // The server talks before every tick: the silence watch
                // hears it, and judges only what the server takes.
                peer.say();
                QVERIFY(QTest::qWaitFor([&] { return f.messages.size() == ticks + 1; }, 10'000));
                f.clock.advance(WebSocketClient::kSilenceTick);
                ++ticks;
            }
            QCoreApplication::processEvents();
        }
        QVERIFY2(f.errors().isEmpty(), qPrintable(f.errors().value(0).description));
        QCOMPARE(f.client.state(), connected());
        QVERIFY(ticks > 2 * WebSocketClient::kSilentTicks);
        if (live) {
            QVERIFY(letGo > 0);
            QCOMPARE(sent + letGo, kFrames);
            QVERIFY2(mostWaiting <= kBacklog + frame.size(), qPrintable(QString::number(mostWaiting)));
        } else {
            QCOMPARE(letGo + sent, 0);
            QVERIFY2(mostWaiting > WebSocketClient::kMaxUnsentBytes, qPrintable(QString::number(mostWaiting)));
        }
        // The server reads on at its pace, and gets every frame that went.
        const qint64 expected = (live ? sent : kFrames) * (frame.size() + 2 + 2 + 4); // each frame's header and mask
        peer.credit(expected);
        QVERIFY(QTest::qWaitFor([&] { return peer.read() >= expected; }, 30'000));
        QCOMPARE(peer.read(), expected);
        QVERIFY(f.errors().isEmpty());
        QCOMPARE(f.client.state(), connected());
    }

    // A server that reads all it gets while this process's thread is held
    // busy: the client's sends from another thread pile up meanwhile, far
    // past the bound, and go out once the thread is free. The server took
    // everything it was given: the connection is kept.
    void aBusyThreadKeepsAConnectionWhoseServerReads()
    {
        Fixture f;
        ThreadedPeer peer(ThreadedPeer::Reading::All);
        f.client.connectTo(peer.url());
        QVERIFY(f.waitFor(connected()));
        const QByteArray frame(64 * 1024, 'b');
        constexpr int kFrames = 64; // 4 MB
        std::unique_ptr<QThread> sender(QThread::create([&] {
            for (int i = 0; i < kFrames; ++i)
                f.client.sendData(frame);
        }));
        sender->start();
        sender->wait(); // this thread is busy while the sends queue up
        const qint64 expected = kFrames * (frame.size() + 10 + 4);
        QVERIFY(QTest::qWaitFor([&] { return peer.read() >= expected || !f.errors().isEmpty(); }, 30'000));
        QVERIFY2(f.errors().isEmpty(), qPrintable(f.errors().value(0).description));
        QCOMPARE(peer.read(), expected);
        QCOMPARE(f.client.state(), connected());
    }

    // A server that talks but never reads, sent live frames: what waits
    // stops growing once frames are let go, so no bound on what waits is
    // passed. The server takes nothing for four ticks of the silence watch
    // while the kernel holds bytes for it: the connection is dropped as
    // unread, a failed dial.
    void aServerThatTalksButNeverReadsLiveFramesIsDropped()
    {
        Fixture f;
        f.client.watchSilence = true;
        constexpr qint64 kBacklog = 256 * 1024;
        f.client.maxLiveBacklogBytes = kBacklog;
        int letGo = 0;
        connect(&f.client, &WebSocketClient::liveFrameHandled, this, [&](bool whole, bool) { letGo += !whole; });
        ThreadedPeer peer(ThreadedPeer::Reading::None);
        f.client.connectTo(peer.url());
        QVERIFY(f.waitFor(connected()));
        QPointer<QWebSocket> socket = f.client.findChild<QWebSocket *>();
        const QByteArray frame(23'040, 'a');
        qint64 mostWaiting = 0;
        for (int i = 0; i < 1000 && letGo < 50; ++i) {
            f.client.sendLiveData(frame);
            mostWaiting = std::max(mostWaiting, socket->bytesToWrite());
            QCoreApplication::processEvents();
        }
        QCOMPARE(letGo, 50);
        int ticks = 0;
        while (f.errors().isEmpty() && ticks <= WebSocketClient::kSilentTicks + 1) {
            peer.say();
            QVERIFY(QTest::qWaitFor([&] { return f.messages.size() == ticks + 1; }, 10'000));
            f.client.sendLiveData(frame);
            f.clock.advance(WebSocketClient::kSilenceTick);
            ++ticks;
            QCoreApplication::processEvents();
        }
        QVERIFY(QTest::qWaitFor([&] { return !f.errors().isEmpty(); }, 10'000));
        QVERIFY(ticks >= WebSocketClient::kSilentTicks);
        const WebSocketClient::Error error = f.errors().first();
        QVERIFY(error.unread);
        QVERIFY(error.failedDial());
        QCOMPARE(error.description,
                 QStringLiteral("The server took nothing of what the connection sent it for 20 s; the connection was "
                                "dropped"));
        QCOMPARE(f.client.state(), State::reconnecting(1));
        QVERIFY2(mostWaiting <= kBacklog + frame.size(), qPrintable(QString::number(mostWaiting)));
    }

    // A server that does not read counts as a failed dial on each
    // connection (the retries count on: 1, 2), unless the connection worked
    // first, open for a minute: the retries after it count from the first.
    void aConnectionThatWorkedCountsTheRetriesAfresh()
    {
        Fixture f;
        FloodingServer server({}, frame(0x81, "unused"), 0);
        const QByteArray chunk(64 * 1024, 'a');
        const auto sendUntilDropped = [&](int errors) {
            for (int sent = 0; sent < 1000 && f.errors().size() < errors; ++sent) {
                f.client.sendData(chunk);
                QCoreApplication::processEvents();
            }
            return f.errors().size() == errors;
        };
        f.client.connectTo(server.url());
        QVERIFY(f.waitFor(connected()));
        QVERIFY(sendUntilDropped(1));
        QCOMPARE(f.client.state(), State::reconnecting(1));
        f.clock.advance(1300ms);
        QVERIFY(f.waitFor(connected()));
        QVERIFY(sendUntilDropped(2));
        QCOMPARE(f.client.state(), State::reconnecting(2));
        QVERIFY(f.errors().at(1).failedDial());
        f.clock.advance(2300ms);
        QVERIFY(f.waitFor(connected()));
        f.clock.advance(WebSocketClient::kWorkedAfter);
        QVERIFY(sendUntilDropped(3));
        const WebSocketClient::Error error = f.errors().last();
        QVERIFY(error.unread && error.worked);
        QVERIFY(!error.failedDial());
        QCOMPARE(f.client.state(), State::reconnecting(1));
    }

    // A server that answers the opening handshake wrongly and floods at
    // once, or never ends its answer: the client holds no more of it than
    // the largest answer it takes, drops the connection and tells its owner
    // the dial failed (the retries count on, as for a dial that found
    // nobody).
    void aFloodedOpeningIsDropped_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("flood");
        QTest::addColumn<QString>("description"); // a pattern
        const QByteArray wrongKey = test::webSocketAccept("Sec-WebSocket-Key: bm90IHRoZSBjbGllbnQncyBrZXk=\r\n");
        const QString tooLarge = QStringLiteral("^The server's answer to the opening handshake was larger than 65536 "
                                                "bytes; the connection was dropped$");
        QTest::newRow("a wrong key, then pings") << wrongKey << frame(0x89, QByteArray(125, 'p'))
                                                 << QStringLiteral("^Accept-Key received from server .+ does not "
                                                                   "match the client key .+\\.$");
        QTest::newRow("a refusal, then a body without end")
            << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 1000000000\r\n\r\n") << QByteArray(1024, 'x')
            << QStringLiteral("Unhandled http status code: 403");
        QTest::newRow("headers without end") << QByteArray("HTTP/1.1 101 Switching Protocols\r\n")
                                             << QByteArray("X-Filler: " + QByteArray(100, 'x') + "\r\n") << tooLarge;
        QTest::newRow("a status line without end") << QByteArray("HTTP/1.1 101 ") << QByteArray(1024, 'x') << tooLarge;
    }

    void aFloodedOpeningIsDropped()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, flood);
        QFETCH(QString, description);
        Fixture f;
        constexpr qint64 kFloods = 200'000; // 200 MB and more
        FloodingServer server({}, flood, std::max<qint64>(kFloods, kFloods * 1024 / flood.size()));
        server.answer = [answer](const QByteArray &) {
            return answer;
        };
        qint64 mostHeld = 0;
        // What the connection's own socket holds unread after each read.
        const auto watch = [&] {
            QTcpSocket *transport = f.client.findChildren<QWebSocket *>().last()->findChild<QTcpSocket *>();
            if (!transport)
                return false;
            connect(transport, &QTcpSocket::readyRead, transport,
                    [&, transport] { mostHeld = std::max(mostHeld, transport->bytesAvailable()); });
            return true;
        };
        for (int attempt = 1; attempt <= 2; ++attempt) {
            if (attempt == 1)
                f.client.connectTo(server.url());
            else
                f.clock.advance(1300ms);
            QVERIFY(watch());
            QVERIFY(QTest::qWaitFor([&] { return f.messages.size() == attempt; }, 30000));
            const auto *error = std::get_if<WebSocketClient::Error>(&f.messages.last());
            QVERIFY(error);
            QVERIFY2(error->description.contains(QRegularExpression(description)), qPrintable(error->description));
            QVERIFY(!error->failedDial()); // it never opened: a failed dial as it is
            QCOMPARE(f.client.state(), State::reconnecting(attempt));
            QVERIFY(QTest::qWaitFor([&] { return server.ended() == attempt; }, 10000));
            QVERIFY2(mostHeld <= WebSocketClient::kMaxHandshakeBytes, qPrintable(QString::number(mostHeld)));
        }
        // What the kernel holds for a loopback connection, a few megabytes,
        // is all a server gets onto it.
        QVERIFY2(server.delivered() < qint64(32) * 1024 * 1024, qPrintable(QString::number(server.delivered())));
        QVERIFY(f.closes.isEmpty());
        QCOMPARE(f.states.count(connected()), 0);
    }

    void aServerThatPingsAtANormalRateIsKept_data()
    {
        QTest::addColumn<int>("messagesPerPing");
        QTest::addColumn<int>("secondsPerPing");
        QTest::newRow("a ping after every message") << 1 << 0;
        QTest::newRow("keep-alive pings on a quiet connection") << 0 << 5;
    }

    // A server that pings as often as it sends, or keeps a quiet connection
    // alive, many times over the allowance, and sends its messages in short
    // frames: the connection stays open and every message arrives.
    void aServerThatPingsAtANormalRateIsKept()
    {
        QFETCH(int, messagesPerPing);
        QFETCH(int, secondsPerPing);
        Fixture f;
        QPointer<QWebSocket> server;
        int pongs = 0;
        f.server.onWebSocket(QStringLiteral("/ws/lively/"), [&](QWebSocket *socket, const QUrl &) {
            server = socket;
            socket->setOutgoingFrameSize(16);
            connect(socket, &QWebSocket::pong, socket, [&] { ++pongs; });
        });
        f.client.connectTo(f.url(QStringLiteral("/ws/lively/")));
        QVERIFY(f.waitFor(connected()) && QTest::qWaitFor([&] { return !server.isNull(); }));
        constexpr int kRounds = 24;
        constexpr int kPingsPerRound = WebSocketClient::kIdleFrameAllowance / 8;
        int sent = 0;
        for (int round = 1; round <= kRounds; ++round) {
            f.clock.advance(std::chrono::seconds(secondsPerPing * kPingsPerRound));
            for (int ping = 0; ping < kPingsPerRound; ++ping) {
                for (int message = 0; message < messagesPerPing; ++message)
                    server->sendTextMessage(QStringLiteral("message %1, sent in frames of 16 bytes").arg(++sent));
                server->ping();
            }
            QVERIFY(QTest::qWaitFor([&] { return pongs == round * kPingsPerRound; }, 10000));
        }
        QVERIFY(QTest::qWaitFor([&] { return f.messages.size() == sent; }, 10000));
        QCOMPARE(f.client.state(), connected());
        for (int i = 0; i < sent; ++i)
            QCOMPARE(std::get<QString>(f.messages.at(i)),
                     QStringLiteral("message %1, sent in frames of 16 bytes").arg(i + 1));
    }

    // A server whose first messages follow its answer to the handshake at
    // once, many times the answer's bound, in one write: they are the
    // connection's, and all arrive.
    void messagesRightBehindTheOpeningAnswerAreKept()
    {
        Fixture f;
        constexpr int kMessages = 4000; // frames of 127 bytes: 500 KB
        QByteArray opening;
        for (int i = 0; i < kMessages; ++i)
            opening += frame(0x81, QByteArray::number(i).leftJustified(125, '.'));
        FloodingServer server({}, frame(0x81, "unused"), 0);
        server.answer = [opening](const QByteArray &request) {
            return test::webSocketAccept(request) + opening;
        };
        f.client.connectTo(server.url());
        QVERIFY(QTest::qWaitFor([&] { return f.messages.size() == kMessages; }, 20000));
        QCOMPARE(f.client.state(), connected());
        QCOMPARE(std::get<QString>(f.messages.last()), QString::number(kMessages - 1).leftJustified(125, u'.'));
    }

    void refusedHandshake()
    {
        Fixture f;
        f.client.autoReconnect = false;
        f.client.connectTo(f.url(QStringLiteral("/ws/refuse/")));
        QVERIFY(QTest::qWaitFor([&] { return !f.messages.isEmpty(); }, 10000));
        QVERIFY(std::holds_alternative<WebSocketClient::Error>(f.messages.first()));
        QVERIFY(f.closes.isEmpty());
        QCOMPARE(f.client.state(), disconnected());
    }
};

QTEST_GUILESS_MAIN(TestWebSocketClient)
#include "tst_websocketclient.moc"
