// What a flooding socket server costs the client: a server on its own thread
// that, after the handshake, sends 125-byte pings, empty continuations of a
// message it opened, or a message before every ping, as fast as loopback
// takes them, and never reads what the client answers; or one that answers
// the handshake with a wrong key and sends pings behind it at once. Reports,
// until the client tells its owner the connection failed: the seconds, the
// processor time of the client's thread (the server's own thread not
// counted), the peak resident growth and what stays resident after, beside
// a quiet connection that gets one message. Budgets: closed within 2 s, at
// most 16 MB of peak growth; a client that has not closed after 40 s is
// given up on (closed: 0).

#include "core/WebSocketClient.h"

#include "BenchTiming.h"
#include "Resident.h"
#include "support/WebSocketHandshake.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace {

enum class Flood { Quiet, Pings, EmptyContinuations, MessagesAndPings, WrongKey };

// A server frame (unmasked) with a payload of at most 125 bytes.
QByteArray frame(quint8 firstByte, const QByteArray &payload = {})
{
    return QByteArray(1, char(firstByte)) + char(payload.size()) + payload;
}

// Floods each connection until it ends or `maxFrames` are sent.
class FloodingServer
{
public:
    FloodingServer(Flood flood, qint64 maxFrames)
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, flood, maxFrames] {
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this, flood, maxFrames] {
                    QTcpSocket *socket = m_server->nextPendingConnection();
                    // Reads the handshake, and then nothing: the client's
                    // answers wait on the client's side.
                    socket->setReadBufferSize(qint64(64) * 1024);
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, flood, maxFrames] {
                        const QByteArray request = socket->peek(socket->bytesAvailable());
                        if (socket->property("answered").toBool() || !request.contains("\r\n\r\n"))
                            return;
                        socket->readAll();
                        socket->setProperty("answered", true);
                        if (flood == Flood::WrongKey)
                            socket->write(ph::test::webSocketAccept("Sec-WebSocket-Key: bm90IHRoZSBjbGllbnQncw==\r\n"));
                        else
                            socket->write(ph::test::webSocketAccept(request));
                        if (flood == Flood::Quiet) {
                            socket->write(frame(0x81, "one message, then nothing"));
                            return;
                        }
                        const QByteArray ping = frame(0x89, QByteArray(125, 'p'));
                        const QByteArray one = flood == Flood::EmptyContinuations ? frame(0x00)
                            : flood == Flood::MessagesAndPings                    ? frame(0x81, "a message") + ping
                                                                                  : ping;
                        if (flood == Flood::EmptyContinuations)
                            socket->write(frame(0x01, "x"));
                        auto burst = std::make_shared<QByteArray>();
                        while (burst->size() < qsizetype(64) * 1024)
                            *burst += one;
                        const qint64 framesPerBurst = burst->size() / one.size();
                        auto sent = std::make_shared<qint64>(0);
                        const auto more = [this, socket, burst, framesPerBurst, sent, maxFrames] {
                            while (*sent < maxFrames && socket->bytesToWrite() < qint64(1024) * 1024
                                   && socket->state() == QAbstractSocket::ConnectedState) {
                                socket->write(*burst);
                                *sent += framesPerBurst;
                                m_sent = *sent;
                            }
                        };
                        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                        more();
                    });
                });
                m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    ~FloodingServer()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port)); }
    qint64 sent() const { return m_sent; }

private:
    QThread m_thread;
    QObject m_anchor;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent = 0;
};

double threadCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval &t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// arg: the flood (0 quiet, 1 pings, 2 empty continuations, 3 a message before
// every ping, 4 pings behind a wrong handshake answer)
void BM_WebSocketFlood(benchmark::State &state)
{
    const auto flood = Flood(state.range(0));
    // The server stops by itself after a minute's worth of the rate.
    FloodingServer server(flood, qint64(300'000'000));
    bool closed = true;
    double seconds = 0;
    double cpu = 0;
    double growth = 0;
    double held = 0;
    for (auto _ : state) {
        const double before = ph::bench::residentMegabytes();
        ph::bench::resetPeakResident();
        const double cpuBefore = threadCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        bool ended = false;
        {
            ph::WebSocketClient client;
            client.autoReconnect = false;
            QEventLoop loop;
            QObject::connect(&client, &ph::WebSocketClient::messageReceived, &loop,
                             [&](const ph::WebSocketClient::Message &message) {
                                 ended = std::holds_alternative<ph::WebSocketClient::Error>(message);
                                 if (ended || flood == Flood::Quiet)
                                     loop.quit();
                             });
            // A client that never ends the connection is given up on.
            QTimer::singleShot(40'000, &loop, &QEventLoop::quit);
            client.connectTo(server.url());
            loop.exec();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            cpu = threadCpuSeconds() - cpuBefore;
            growth = std::max(growth, double(ph::bench::statusKilobytes("VmHWM")) / 1024.0 - before);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        held = std::max(held, ph::bench::residentMegabytes() - before);
        closed = closed && (flood == Flood::Quiet || ended);
    }
    // Reported rather than failed: the figures of a client that never
    // closes are the ones to see.
    state.counters["closed"] = closed ? 1 : 0;
    state.counters["seconds_to_close"] = seconds;
    state.counters["budget_seconds_to_close"] = 2.0;
    state.counters["client_cpu_s"] = cpu;
    state.counters["frames_sent"] = double(server.sent());
    state.counters["peak_growth_mb"] = growth;
    state.counters["budget_peak_growth_mb"] = 16.0;
    state.counters["held_mb"] = held;
}

BENCHMARK(BM_WebSocketFlood)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
