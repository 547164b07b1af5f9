// The REST client against the development backend on loopback: 1,000
// sequential signed-in requests, each decoding a page of 50 calls. Reports
// requests per second and the 99th-percentile time per request (budget: 5 ms).
// The backend runs on its own thread, as a real server would.
//
// And what a large reply costs in memory while it arrives: a 48 MiB reply,
// announced or chunked, and a 96 MiB one cut at the 64 MiB bound, from a
// server on its own thread that makes its bytes as it sends them. Reports
// the peak resident growth over the reply (or the bound) it held (budget:
// 1.5, one copy and the transfer's small buffers) and what stays resident
// after (budget: 8 MB).

#include "core/AuthManager.h"
#include "core/AuthRecords.h"
#include "core/NetworkClient.h"
#include "devserver/Backend.h"
#include "devserver/DevServer.h"
#include "platform/MemoryKeychain.h"
#include "platform/UserDefaults.h"

#include "BenchTiming.h"
#include "Resident.h"
#include "ThreadedDevServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// Each benchmark sets up a server on a second thread, an AuthManager over in-memory stores and a
// NetworkClient, then makes one request at a time. The client answers through callbacks, so a
// local QEventLoop blocks the measuring thread until the callback quits it; that works only
// because the callback comes after exec() has begun. The first benchmark decodes replies through
// the from_json overloads here, while the second takes the raw body and compares the process's
// resident memory before and after. In both, the server is declared first and so outlives the
// client.
struct CallItem
{
    qint64 id = 0;
    QString title;
    QString company;
    QString startedAt;
    int durationSeconds = 0;
    bool hasSummary = false;
};

// at() throws on a missing key and get() on a wrong type, so all six keys are required and the
// struct's defaults never stand in for an absent one.
void from_json(const ph::Json &j, CallItem &c)
{
    c.id = j.at("id").get<qint64>();
    c.title = j.at("title").get<QString>();
    c.company = j.at("company").get<QString>();
    c.startedAt = j.at("started_at").get<QString>();
    c.durationSeconds = j.at("duration_seconds").get<int>();
    c.hasSummary = j.at("has_summary").get<bool>();
}

struct CallPage
{
    std::vector<CallItem> calls;
};

// The vector conversion runs the CallItem overload for each element, so one bad call fails the
// whole page. The reply's "count" is not read.
void from_json(const ph::Json &j, CallPage &page)
{
    page.calls = j.at("calls").get<std::vector<CallItem>>();
}

QByteArray pageOf50()
{
    ph::Json calls = ph::Json::array();
    for (int i = 0; i < 50; ++i) {
        calls.push_back({{"id", 1000 + i},
                         {"title", "Discovery call with the north star team #" + std::to_string(i)},
                         {"company", "Example Industries"},
                         {"started_at", "2025-03-01T14:05:09Z"},
                         {"duration_seconds", 1800 + i},
                         {"has_summary", i % 2 == 0}});
    }
    return QByteArray::fromStdString(ph::Json {{"calls", calls}, {"count", 50}}.dump());
}

void BM_RestRequests(benchmark::State &state)
{
    // Filled by the setup callback and read below when the session is saved, so the callback must
    // have run by the time the server's constructor returns.
    ph::devserver::Backend::Tokens tokens;
    ph::bench::ThreadedDevServer server([&](ph::devserver::DevServer &dev, ph::devserver::Backend &backend) {
        tokens = backend.issueTokens(QString::fromLatin1(ph::devserver::Backend::kDemoEmail));
        // The page is built here, when the route is registered, so making its JSON is not part of
        // any request's time.
        dev.route("GET", QStringLiteral("/api/calls/"), ph::devserver::Reply::json(200, pageOf50()));
    });

    auto keychain = std::make_unique<ph::platform::MemoryKeychain>();
    ph::platform::UserDefaults defaults(ph::platform::UserDefaults::memoryStore());
    ph::AuthManager auth(ph::AuthManager::defaultService(), *keychain, defaults);
    {
        QEventLoop loop;
        auth.saveAuthResponse({tokens.access, tokens.refresh, std::nullopt}, [&](auto) { loop.quit(); });
        loop.exec();
    }
    const ph::NetworkClient client(auth, server.baseUrl());
    // The call list's first page, as the dashboard asks for it.
    const ph::APIEndpoint firstPage
        = ph::APIEndpoint::get(QStringLiteral("api/calls/"), {{QStringLiteral("limit"), QStringLiteral("50")}});

    std::vector<double> milliseconds;
    size_t decoded = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QEventLoop loop;
        client.request<CallPage>(firstPage, nullptr, [&](const ph::APIResult<CallPage> &page) {
            // A failed request adds nothing but still quits the loop; it shows up in the count
            // check after the rounds instead of hanging the run.
            if (page)
                decoded += page->calls.size();
            loop.quit();
        });
        loop.exec();
        milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // 1,000 rounds must give 50,000 decoded calls; a single failed request leaves 49,950.
    if (decoded != milliseconds.size() * 50)
        state.SkipWithError("a request failed");

    std::sort(milliseconds.begin(), milliseconds.end());
    // With 1,000 sorted times the index is 990, so nine samples lie above the reported value.
    const double p99 = milliseconds[std::min(milliseconds.size() - 1, size_t(double(milliseconds.size()) * 0.99))];
    double total = 0;
    for (double ms : milliseconds)
        total += ms;
    // Divides by the summed request times, not by wall time, so work between rounds is left out:
    // an average of 2 ms gives 500 per second.
    state.counters["requests_per_s"] = double(milliseconds.size()) / (total / 1000.0);
    state.counters["p99_ms"] = p99;
    // Published beside the result for comparison; going over it does not fail the benchmark here.
    state.counters["budget_p99_ms"] = 5.0;
}

BENCHMARK(BM_RestRequests)->Iterations(1000)->Unit(benchmark::kMillisecond);

// A server on its own thread that answers with `bytes` of body, announced or
// chunked, made 256 KiB at a time as the connection takes them.
class StreamingServer
{
public:
    // Builds the server on its own thread and returns only once it is listening, so url() can be
    // used at once. The size and mode are captured by value because the handlers run long after
    // this call has ended.
    StreamingServer(qint64 bytes, bool announced)
    {
        // The thread has to be running before the blocking call below, which otherwise would wait
        // for an event loop that never starts.
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [this, bytes, announced] {
                // Made inside the call so that the server and its sockets belong to m_thread.
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this, bytes, announced] {
                    QTcpSocket *socket = m_server->nextPendingConnection();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes, announced] {
                        socket->readAll();
                        // One request may arrive in several readyRead signals; the flag lets only
                        // the first of them start a reply.
                        if (socket->property("answered").toBool())
                            return;
                        socket->setProperty("answered", true);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      + (announced ? "Content-Length: " + QByteArray::number(bytes)
                                                   : QByteArray("Transfer-Encoding: chunked"))
                                      + "\r\n\r\n");
                        // Shared because the lambda is copied into the bytesWritten connection as
                        // well as called directly, and both copies must count down the same total.
                        auto left = std::make_shared<qint64>(bytes);
                        const auto more = [socket, left, announced] {
                            const QByteArray piece(256 * 1024, 'x');
                            // Stops once 1 MiB is waiting and goes on when bytesWritten fires. The
                            // server lives in the process being measured, so queueing the whole
                            // body here would be counted as the client's memory.
                            while (*left > 0 && socket->bytesToWrite() < 1024 * 1024) {
                                const qint64 size = std::min<qint64>(*left, piece.size());
                                // A chunk starts with its size in hexadecimal: a full 256 KiB
                                // piece is announced as 40000.
                                if (!announced)
                                    socket->write(QByteArray::number(size, 16) + "\r\n");
                                socket->write(piece.constData(), size);
                                if (!announced)
                                    socket->write("\r\n");
                                *left -= size;
                            }
                            // bytesWritten keeps firing after the last piece, so the flag keeps
                            // the closing zero-length chunk from being sent twice. An announced
                            // reply ends by its Content-Length and needs none.
                            if (*left == 0 && !announced && !socket->property("ended").toBool()) {
                                socket->setProperty("ended", true);
                                socket->write("0\r\n\r\n");
                            }
                        };
                        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                        more();
                    });
                });
                m_server->listen(QHostAddress::LocalHost);
                m_port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }

    // The server is deleted on the thread it belongs to, taking its remaining sockets along, and
    // this must come before quit(): a blocking call to a thread without an event loop would never
    // return. A QThread must also have finished before it is destroyed, hence the wait.
    ~StreamingServer()
    {
        QMetaObject::invokeMethod(
            &m_anchor, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port)); }

private:
    QThread m_thread;
    QObject m_anchor;
    QTcpServer *m_server = nullptr;
    // Written on the server's thread during the blocking call in the constructor and not changed
    // afterwards, so url() reads it without a lock.
    quint16 m_port = 0;
};

// args: reply MiB, announced (1) or chunked (0)
void BM_RestLargeReplyMemory(benchmark::State &state)
{
    const qint64 replyBytes = state.range(0) * 1024 * 1024;
    const bool announced = state.range(1) != 0;
    // Read from the client's default limits, so the expected outcome follows if that bound
    // changes.
    const qint64 bound = ph::NetworkClient::Limits().maxReplyBytes;
    StreamingServer server(replyBytes, announced);
    auto keychain = std::make_unique<ph::platform::MemoryKeychain>();
    ph::platform::UserDefaults defaults(ph::platform::UserDefaults::memoryStore());
    ph::AuthManager auth(ph::AuthManager::defaultService(), *keychain, defaults);
    const ph::NetworkClient client(auth, server.url());
    const ph::APIEndpoint endpoint(ph::APIEndpoint::Method::Post, QStringLiteral("api/auth/v1/login/"), {},
                                   ph::Json::object(), ph::APIEndpoint::Access::Public);
    double growth = 0;
    double held = 0;
    bool failed = false;
    for (auto _ : state) {
        const double before = ph::bench::residentMegabytes();
        // The peak is a high-water mark for the whole process; without the reset, a later round
        // would report an earlier round's peak.
        ph::bench::resetPeakResident();
        qint64 received = -1;
        {
            QEventLoop loop;
            client.requestBody(endpoint, nullptr, [&](const ph::APIResult<QByteArray> &body) {
                received = body ? body->size() : -1;
                loop.quit();
            });
            loop.exec();
        }
        // Lets events already queued by the finished request run before the memory is read.
        QCoreApplication::processEvents();
        growth = std::max(growth, double(ph::bench::statusKilobytes("VmHWM")) / 1024.0 - before);
        held = std::max(held, ph::bench::residentMegabytes() - before);
        // A reply within the bound must arrive at its exact size; a larger one must end in an
        // error, which leaves -1. With a 64 MiB bound, 48 MiB has to arrive whole and 96 MiB has
        // to fail.
        failed = failed || (replyBytes <= bound ? received != replyBytes : received != -1);
    }
    if (failed)
        state.SkipWithError("the reply did not end as it should");
    // A cut reply is measured against the bound, not its full size: for 96 MiB the divisor is 64,
    // so a ratio of 1.5 means 96 MiB of growth.
    const double carried = double(std::min(replyBytes, bound)) / (1024.0 * 1024.0);
    state.counters["peak_growth_mb"] = growth;
    state.counters["peak_over_reply"] = growth / carried;
    state.counters["budget_peak_over_reply"] = 1.5;
    state.counters["held_mb"] = held;
    state.counters["budget_held_mb"] = 8.0;
}

// The oversized reply is chunked, so no header gives its size away and the client can find the
// excess only while receiving.
BENCHMARK(BM_RestLargeReplyMemory)
    ->Args({48, 1})
    ->Args({48, 0})
    ->Args({96, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
