#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class QWebSocket;

namespace ph::devserver {

// One request as the server received it.
struct Request
{
    QByteArray method; // "GET", "POST", ...
    QString path; // decoded path, e.g. "/api/calls/12/"
    QString query; // the raw query text, without "?"
    QUrl url;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// "METHOD /path" of each request, in order (what tests compare).
inline QStringList methodsAndPaths(const QList<Request> &requests)
{
    QStringList list;
    for (const Request &request : requests)
        list << QString::fromLatin1(request.method) + u' ' + request.path;
    return list;
}

// Holds back the replies that name it until open() (and none after): a test
// lets a reply go at the moment it means, rather than after a guessed delay.
class ReplyGate : public QObject
{
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        if (std::exchange(m_open, true))
            return;
        emit opened();
    }

signals:
    void opened();

private:
    bool m_open = false;
};

// One scripted answer.
struct Reply
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // Content-Type defaults to JSON
    std::chrono::milliseconds delay {0};
    // A Content-Length above the body's size: the connection closes after the
    // body, as when a transfer breaks off (tests of partial downloads).
    qint64 announcedLength = -1;
    // Not this handler's request: the handler it replaced on the same route
    // answers it, else the next route that matches (a shorter prefix), else
    // the server's not-found.
    bool passedOn = false;
    // Sent only once this gate is open (after `delay`, when both are set).
    std::shared_ptr<ReplyGate> gate = nullptr;

    static Reply json(int status, const QByteArray &body) { return Reply {status, body, {}, {}}; }
    static Reply passOn()
    {
        Reply reply;
        reply.passedOn = true;
        return reply;
    }
    static Reply empty(int status) { return Reply {status, {}, {}, {}}; }
    // A file's bytes, served as a binary download.
    static Reply file(const QByteArray &bytes)
    {
        Reply reply = empty(200);
        reply.body = bytes;
        reply.headers = {{"Content-Type", "application/octet-stream"}};
        return reply;
    }
};

// A local backend for tests and demos. Routes match a method and a path; a
// path ending in "*" matches every path with that prefix. Queued replies
// (enqueue) are served first, in order, before the route's handler. Routing
// a path again puts the new handler in front of the old one: a handler that
// answers Reply::passOn() hands the request to the one it replaced, and the
// last one to the next route that matches. Every request is recorded.
// Listens on 127.0.0.1 only.
class DevServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<Reply(const Request &)>;
    using SocketHandler = std::function<void(QWebSocket *socket, const QUrl &requestUrl)>;

    explicit DevServer(QObject *parent = nullptr);
    ~DevServer() override;

    // Port 0 picks a free port. Returns false when it cannot listen.
    bool listen(quint16 port = 0);
    // Stops listening and drops every connection, sockets included, as a
    // backend that went away; the routes stay for a later listen().
    void close();
    quint16 port() const;
    // "http://127.0.0.1:<port>/"
    QUrl baseUrl() const;

    void route(const QByteArray &method, const QString &path, Handler handler);
    void route(const QByteArray &method, const QString &path, const Reply &reply);
    void enqueue(const QByteArray &method, const QString &path, const Reply &reply);

    // WebSocket connections whose path starts with `pathPrefix` (the longest
    // prefix wins). The socket is owned by the server; the handler wires it up.
    // An upgrade request no prefix matches is refused before the handshake.
    void onWebSocket(const QString &pathPrefix, SocketHandler handler);

    // Refuses the handshake of WebSocket requests under `pathPrefix` (the
    // connection closes before the upgrade) until called with false.
    void refuseWebSockets(const QString &pathPrefix, bool refuse = true);

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const ph::devserver::Request &request);

private:
    class HttpServer;
    friend class HttpServer;

    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
        QList<Reply> queued;
    };

    Route *findRoute(const QByteArray &method, const QString &path, bool create);
    std::optional<Reply> replyFor(const Request &request);
    void acceptWebSocket();
    const SocketHandler *socketHandlerFor(const QString &path) const;
    bool acceptsWebSocket(const QString &path) const;

    std::unique_ptr<HttpServer> m_server;
    QList<Route> m_routes;
    QList<QPair<QString, SocketHandler>> m_socketHandlers;
    QList<Request> m_requests;
    QSet<QString> m_refusedSockets;
    quint16 m_port = 0;
};

// Closes a socket with any close code, the live coach's own 4000-4999 codes
// included. QWebSocket::close takes Qt's CloseCode enumeration, whose values
// end at 1015, so a code past them is out of the enumeration's range: the
// conversion happens here, once, and the socket passes it on unread.
void closeWebSocket(QWebSocket *socket, int code, const QString &reason = {});

} // namespace ph::devserver
