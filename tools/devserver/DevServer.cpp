/*
 * Serves HTTP and WebSocket traffic on the local host from a table of routes. A request is
 * recorded and announced through requestReceived, then goes to acceptsWebSocket if it asks for an
 * upgrade, else to replyFor, which takes a queued reply or runs a handler. The reply is written at
 * once, after its delay, or when its gate opens. Upgraded sockets come back through
 * acceptWebSocket, which finds their handler by path. close() swaps the inner HTTP server for a
 * new one while routes and recorded requests stay in the outer object, so listen() can follow it.
 */
#include "devserver/DevServer.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <QTimer>
#include <QWebSocket>

namespace ph::devserver {

class DevServer::HttpServer final : public QAbstractHttpServer
{
public:
    explicit HttpServer(DevServer *owner)
        : m_owner(owner)
    { }

protected:
    // Returning false for a plain request makes Qt call missingHandler, which sends the 404.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        Request recorded;
        recorded.method = methodName(request.method());
        recorded.url = request.url();
        recorded.path = request.url().path();
        recorded.query = request.url().query(QUrl::FullyEncoded);
        // Names are lowered to suit Request::header. A name that comes twice keeps its last value,
        // as insert replaces.
        for (const auto &[name, value] : request.headers())
            recorded.headers.insert(name.toLower(), value);
        recorded.body = request.body();
        // Recording comes before routing, so refused upgrades and 404s are listed too. A slot
        // connected directly to the signal can still queue the reply to this very request.
        m_owner->m_requests.append(recorded);
        emit m_owner->requestReceived(recorded);

        // A WebSocket upgrade goes ahead only when this returns true; refusing
        // it closes the connection before the handshake.
        if (recorded.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return m_owner->acceptsWebSocket(recorded.path);

        const std::optional<Reply> reply = m_owner->replyFor(recorded);
        if (!reply)
            return false;

        // A responder can only be moved, but send is copied into release and into the connection
        // below, so the responder is shared.
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        auto send = [responder, reply = *reply, connection = QPointer<QTcpSocket>(socket)] {
            responder->writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
            bool hasType = false;
            for (const auto &[name, value] : reply.headers) {
                hasType = hasType || name.compare("content-type", Qt::CaseInsensitive) == 0;
                responder->writeHeader(name, value);
            }
            if (!hasType)
                responder->writeHeader("Content-Type", "application/json");
            // The default of -1 is never above a body size, so ordinary replies take the real
            // length. With 11 bytes and 4096 announced, the header says 4096 and the connection
            // closes after the 11 bytes.
            const bool breaksOff = reply.announcedLength > reply.body.size();
            responder->writeHeader("Content-Length",
                                   QByteArray::number(breaksOff ? reply.announcedLength : reply.body.size()));
            responder->writeBody(reply.body);
            if (breaksOff && connection)
                connection->disconnectFromHost();
        };
        // The gate is looked at after the delay, not before it. It signals only once, so a gate
        // that opened meanwhile has to be seen here, or the reply would wait forever. Using the
        // socket as context drops the wait when the connection is gone.
        auto release = [send, gate = reply->gate, socket] {
            if (gate && !gate->isOpen())
                QObject::connect(gate.get(), &ReplyGate::opened, socket, send, Qt::SingleShotConnection);
            else
                send();
        };
        if (reply->delay > std::chrono::milliseconds::zero())
            QTimer::singleShot(reply->delay, socket, release);
        else
            release();
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket)
            .write(QByteArray(R"({"detail":"Not found."})"), "application/json",
                   QHttpServerResponder::StatusCode::NotFound);
    }

private:
    // These names are compared byte for byte with a route's method, so routes must be registered
    // in upper case.
    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Put: return "PUT";
        case QHttpServerRequest::Method::Delete: return "DELETE";
        case QHttpServerRequest::Method::Post: return "POST";
        case QHttpServerRequest::Method::Head: return "HEAD";
        case QHttpServerRequest::Method::Options: return "OPTIONS";
        case QHttpServerRequest::Method::Patch: return "PATCH";
        default: return "OTHER";
        }
    }

    DevServer *m_owner;
};

DevServer::DevServer(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<HttpServer>(this))
{
    // The connection belongs to this one HttpServer, which is why close() makes it again for the
    // replacement.
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptWebSocket);
}

// Defined here because the unique_ptr needs the complete HttpServer to delete it.
DevServer::~DevServer() = default;

void DevServer::close()
{
    // The listeners and the HTTP connections belong to the HTTP server; the
    // accepted WebSockets to this object.
    m_server = std::make_unique<HttpServer>(this);
    connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptWebSocket);
    // acceptWebSocket made these sockets direct children. abort() drops them without a closing
    // handshake, and their disconnected signal then schedules their deletion.
    for (QWebSocket *socket : findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly))
        socket->abort();
    m_port = 0;
}

bool DevServer::listen(quint16 port)
{
    // Qt returns the port it bound, or 0 on failure, so m_port holds the real number even when 0
    // was asked for.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

quint16 DevServer::port() const
{
    return m_port;
}

QUrl DevServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

// Compares the path as text, with "*" as an ordinary character. The pointer leads into m_routes
// and holds only until the next route is added.
DevServer::Route *DevServer::findRoute(const QByteArray &method, const QString &path, bool create)
{
    for (Route &route : m_routes) {
        if (route.method == method && route.path == path)
            return &route;
    }
    if (!create)
        return nullptr;
    m_routes.append(Route {method, path, {}, {}});
    return &m_routes.last();
}

void DevServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    Route *route = findRoute(method, path, true);
    // A route made by enqueue has no handler yet, so the first one is stored unwrapped. Later ones
    // nest: after A, B and C, a request tries C, then B, then A.
    if (!route->handler) {
        route->handler = std::move(handler);
        return;
    }
    // What the new handler passes on, the one it replaces answers.
    route->handler = [handler = std::move(handler), replaced = std::move(route->handler)](const Request &request) {
        Reply reply = handler(request);
        return reply.passedOn ? replaced(request) : reply;
    };
}

void DevServer::route(const QByteArray &method, const QString &path, const Reply &reply)
{
    route(method, path, [reply](const Request &) { return reply; });
}

// Creates the route if needed. Without a handler it stops answering once its queue is empty, and
// broader prefixes take over.
void DevServer::enqueue(const QByteArray &method, const QString &path, const Reply &reply)
{
    findRoute(method, path, true)->queued.append(reply);
}

std::optional<Reply> DevServer::replyFor(const Request &request)
{
    // Exact paths win over prefixes; among prefixes the longest wins. A route
    // with nothing to answer (its queue drained, no handler, or a handler that
    // passes the request on) falls through.
    QList<Route *> candidates;
    for (Route &route : m_routes) {
        if (route.method != request.method)
            continue;
        if (route.path == request.path
            || (route.path.endsWith(u'*') && request.path.startsWith(QStringView(route.path).chopped(1))))
            candidates.append(&route);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Route *a, const Route *b) {
        const bool aExact = a->path == request.path, bExact = b->path == request.path;
        if (aExact != bExact)
            return aExact;
        return a->path.size() > b->path.size();
    });
    for (Route *route : candidates) {
        // A queued reply is used up by one request, and the handler does not run for it.
        if (!route->queued.isEmpty())
            return route->queued.takeFirst();
        if (!route->handler)
            continue;
        Reply reply = route->handler(request);
        if (!reply.passedOn)
            return reply;
    }
    return std::nullopt;
}

// Lifting a refusal needs the same prefix text that set it; a shorter or longer one removes
// nothing.
void DevServer::refuseWebSockets(const QString &pathPrefix, bool refuse)
{
    if (refuse)
        m_refusedSockets.insert(pathPrefix);
    else
        m_refusedSockets.remove(pathPrefix);
}

// A refused prefix wins over a registered handler, however long the handler's prefix is.
bool DevServer::acceptsWebSocket(const QString &path) const
{
    for (const QString &prefix : m_refusedSockets) {
        if (path.startsWith(prefix))
            return false;
    }
    return socketHandlerFor(path) != nullptr;
}

void DevServer::onWebSocket(const QString &pathPrefix, SocketHandler handler)
{
    m_socketHandlers.append({pathPrefix, std::move(handler)});
}

void DevServer::acceptWebSocket()
{
    while (m_server->hasPendingWebSocketConnections()) {
        // Ownership passes from the unique_ptr to this object as parent, which also lets close()
        // find the socket. It deletes itself after disconnecting.
        QWebSocket *socket = m_server->nextPendingWebSocketConnection().release();
        socket->setParent(this);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        const QUrl url = socket->requestUrl();
        if (const SocketHandler *handler = socketHandlerFor(url.path()))
            (*handler)(socket, url);
        else
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no such socket"));
    }
}

const DevServer::SocketHandler *DevServer::socketHandlerFor(const QString &path) const
{
    const SocketHandler *match = nullptr;
    // Starting at -1 lets even an empty prefix match. The strict comparison below keeps the first
    // handler when a prefix is registered twice.
    qsizetype matchLength = -1;
    for (const auto &[prefix, handler] : m_socketHandlers) {
        if (path.startsWith(prefix) && prefix.size() > matchLength) {
            match = &handler;
            matchLength = prefix.size();
        }
    }
    return match;
}

QList<Request> DevServer::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &request : m_requests) {
        if (request.path == path)
            out.append(request);
    }
    return out;
}

#if defined(__GNUC__)
// Switches off the sanitizer's enum check for this function alone; a code such as 4001 would
// otherwise be reported.
__attribute__((no_sanitize("enum")))
#endif
void closeWebSocket(QWebSocket *socket, int code, const QString &reason)
{
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

} // namespace ph::devserver

#include "moc_DevServer.cpp"
