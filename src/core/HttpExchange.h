#pragma once

// One HTTP/1.1 request and its answer over a connection of its own, read off
// the socket by us so every byte of the answer is counted from the first:
// the status line and the headers join the body in the answer's size bound
// and in the longest wait between two of its bytes, and the header section
// has a small bound of its own, so a server whose headers never end is cut
// as soon as they pass it. The body is held once, in the buffer the caller
// is handed (sized by its announced length when there is one). The REST
// client's requests and the local model server's go through it.
//
// Runs on the thread that starts it (an event loop must turn there); the
// exchange deletes itself after `done`, which runs exactly once.

#include "core/NetworkClient.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAbstractSocket;

namespace ph {

struct HttpExchangeLimits
{
    std::chrono::milliseconds deadline {60'000}; // the whole exchange
    std::chrono::milliseconds silence {30'000}; // the longest wait for the next byte either way
    // The wait for the answer's first byte once the request has left (a
    // server that works out its whole answer first takes longer).
    std::chrono::milliseconds firstByte {30'000};
    qint64 maxBytes = 64 * 1024 * 1024; // status line, headers and body together
    qint64 maxHeaderBytes = 64 * 1024; // status line and headers
    bool direct = false; // no proxy, whatever the application's
};

class HttpExchange : public QObject
{
public:
    using Done = std::function<void(NetworkClient::Transfer)>;

    // Sends `request` (its URL, http or https, and its raw headers) with
    // `method` and `body`. Redirects are not followed: a 3xx is an answer.
    static HttpExchange *start(const QNetworkRequest &request, const QByteArray &method,
                               const std::optional<QByteArray> &body, const HttpExchangeLimits &limits, Done done);

    // Ends the exchange now, as a transport failure (nothing once it ended).
    void abort();

    ~HttpExchange() override;

private:
    class Reader;

    HttpExchange(const HttpExchangeLimits &limits, Done done);
    void send(const QNetworkRequest &request, const QByteArray &method, const std::optional<QByteArray> &body);
    void readAvailable();
    void closed();
    void fail(APIError error, int networkError, bool cut = false);
    void finish(NetworkClient::Transfer transfer);

    HttpExchangeLimits m_limits;
    Done m_done;
    QAbstractSocket *m_socket = nullptr;
    std::unique_ptr<Reader> m_reader;
    QByteArray m_outgoing;
    QTimer m_deadline;
    QTimer m_silence;
    qint64 m_received = 0;
    bool m_ended = false;
};

} // namespace ph
