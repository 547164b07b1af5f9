#include "core/HttpExchange.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace ph {
namespace {

using Transfer = NetworkClient::Transfer;

// What waits unread in the socket at most: the answer is taken as it comes.
constexpr qint64 kSocketBuffer = 64 * 1024;
constexpr qsizetype kMaxChunkSizeLine = 1024;

QByteArray requestHead(const QNetworkRequest &request, const QByteArray &method, const std::optional<QByteArray> &body,
                       int defaultPort)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0 && url.port() != defaultPort)
        host += ':' + QByteArray::number(url.port());
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nConnection: close\r\nAccept-Encoding: identity\r\n";
    for (const QByteArray &name : request.rawHeaderList()) {
        const QByteArray lower = name.toLower();
        const QByteArray value = request.rawHeader(name);
        if (lower == "host" || lower == "connection" || lower == "content-length" || lower == "accept-encoding")
            continue;
        // A line break in a header would start another one: such a header
        // is never sent.
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n'))
            continue;
        head += name + ": " + value + "\r\n";
    }
    if (body || method == "POST" || method == "PATCH" || method == "PUT")
        head += "Content-Length: " + QByteArray::number(body ? body->size() : 0) + "\r\n";
    return head + "\r\n";
}

} // namespace

// The answer as it arrives: the status line and headers, then the body as
// it stands (with a Content-Length, chunked, or up to the close).
class HttpExchange::Reader
{
public:
    enum class State { Reading, Done, TooLarge, Malformed };

    explicit Reader(qint64 maxHeaderBytes)
        : m_maxHeaderBytes(maxHeaderBytes)
    { }

    State feed(const QByteArray &data)
    {
        if (!m_headersDone) {
            m_head.append(data);
            const State head = readHead();
            if (head != State::Reading || !m_headersDone)
                return head;
            QByteArray rest = std::exchange(m_rest, {});
            return readBody(rest);
        }
        return readBody(data);
    }

    // The server closed the connection: whether what came is a whole answer.
    bool closedWhole() const { return m_headersDone && !m_chunked && m_contentLength < 0; }

    int status() const { return m_status; }
    void setMaxBodyReserve(qint64 bytes) { m_maxBodyReserve = bytes; }
    QByteArray takeBody()
    {
        m_body.squeeze();
        return std::move(m_body);
    }

private:
    State readHead()
    {
        for (;;) {
            // Only the new bytes are searched (and the three before them), so
            // headers that come a byte at a time cost no more than at once.
            qsizetype end = m_head.indexOf("\r\n\r\n", m_scanned);
            qsizetype separator = 4;
            if (const qsizetype bare = m_head.indexOf("\n\n", m_scanned); bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                separator = 2;
            }
            if (end < 0) {
                m_scanned = std::max<qsizetype>(0, m_head.size() - 3);
                return m_head.size() > m_maxHeaderBytes ? State::TooLarge : State::Reading;
            }
            m_scanned = 0;
            if (end + separator > m_maxHeaderBytes)
                return State::TooLarge;
            m_headerBytes += end + separator;
            if (m_headerBytes > m_maxHeaderBytes)
                return State::TooLarge;
            const QByteArray head = m_head.left(end);
            m_rest = m_head.mid(end + separator);
            m_head.clear();
            const QList<QByteArray> lines = head.split('\n');
            const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
            bool ok = false;
            m_status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
            if (!statusLine.first().startsWith("HTTP/1.") || !ok || m_status < 100 || m_status > 999)
                return State::Malformed;
            // An interim answer: the real one follows.
            if (m_status >= 100 && m_status < 200) {
                m_head = std::exchange(m_rest, {});
                continue;
            }
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray &line = lines.at(i);
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length") {
                    m_contentLength = value.toLongLong(&ok);
                    if (!ok || m_contentLength < 0)
                        return State::Malformed;
                } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                    m_chunked = true;
                }
            }
            if (m_chunked)
                m_contentLength = -1;
            m_headersDone = true;
            if (m_status == 204 || m_status == 304 || m_contentLength == 0)
                return State::Done;
            // The one buffer the body is held in, sized once: by its announced
            // length, else by the bound (only the pages written become
            // resident, and what is left over goes when the body is taken),
            // so the body is never copied to grow.
            m_body.reserve(m_contentLength > 0 ? std::min(m_contentLength, m_maxBodyReserve) : m_maxBodyReserve);
            return State::Reading;
        }
    }

    State readBody(const QByteArray &data)
    {
        if (!m_chunked) {
            m_body.append(data);
            if (m_contentLength >= 0 && m_body.size() >= m_contentLength) {
                m_body.truncate(m_contentLength);
                return State::Done;
            }
            return State::Reading;
        }
        m_chunks.append(data);
        qsizetype at = 0;
        State state = State::Reading;
        while (state == State::Reading) {
            const qsizetype left = m_chunks.size() - at;
            if (m_chunkLeft > 0) {
                const qsizetype take = std::min<qsizetype>(m_chunkLeft, left);
                if (take == 0)
                    break;
                m_body.append(m_chunks.constData() + at, take);
                at += take;
                m_chunkLeft -= take;
                if (m_chunkLeft == 0)
                    m_chunkEnd = true;
                continue;
            }
            if (m_chunkEnd) {
                if (left < 1 || (m_chunks.at(at) == '\r' && left < 2))
                    break;
                if (m_chunks.at(at) == '\r' && m_chunks.at(at + 1) == '\n')
                    at += 2;
                else if (m_chunks.at(at) == '\n')
                    at += 1;
                else
                    return State::Malformed;
                m_chunkEnd = false;
                continue;
            }
            const qsizetype lineEnd = m_chunks.indexOf('\n', at);
            if (lineEnd < 0) {
                if (left > kMaxChunkSizeLine)
                    return State::Malformed;
                break;
            }
            QByteArray sizeText = m_chunks.mid(at, lineEnd - at);
            if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
                sizeText.truncate(extension);
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return State::Malformed;
            at = lineEnd + 1;
            if (size == 0)
                state = State::Done; // trailers, if any, are not read
            m_chunkLeft = size;
        }
        m_chunks.remove(0, at);
        return state;
    }

    const qint64 m_maxHeaderBytes;
    qint64 m_maxBodyReserve = 0;
    QByteArray m_head;
    qsizetype m_scanned = 0; // where the search for the headers' end goes on
    QByteArray m_rest;
    qint64 m_headerBytes = 0;
    bool m_headersDone = false;
    int m_status = 0;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    QByteArray m_chunks; // chunked framing not yet read
    qint64 m_chunkLeft = 0;
    bool m_chunkEnd = false;
    QByteArray m_body;
};

HttpExchange *HttpExchange::start(const QNetworkRequest &request, const QByteArray &method,
                                  const std::optional<QByteArray> &body, const HttpExchangeLimits &limits, Done done)
{
    auto *exchange = new HttpExchange(limits, std::move(done));
    // Never finished before its caller has it.
    QMetaObject::invokeMethod(
        exchange, [exchange, request, method, body] { exchange->send(request, method, body); }, Qt::QueuedConnection);
    return exchange;
}

HttpExchange::HttpExchange(const HttpExchangeLimits &limits, Done done)
    : m_limits(limits)
    , m_done(std::move(done))
    , m_reader(std::make_unique<Reader>(std::min(limits.maxHeaderBytes, limits.maxBytes)))
{
    m_reader->setMaxBodyReserve(limits.maxBytes);
    m_deadline.setSingleShot(true);
    m_silence.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { fail(APIError::timedOut(), QNetworkReply::TimeoutError, true); });
    connect(&m_silence, &QTimer::timeout, this,
            [this] { fail(APIError::timedOut(), QNetworkReply::TimeoutError, true); });
}

HttpExchange::~HttpExchange() = default;

void HttpExchange::send(const QNetworkRequest &request, const QByteArray &method, const std::optional<QByteArray> &body)
{
    if (m_ended)
        return;
    const QUrl url = request.url();
    const bool secure = url.scheme() == u"https";
    if ((!secure && url.scheme() != u"http") || url.host().isEmpty())
        return fail(APIError::invalidURL(), QNetworkReply::ProtocolUnknownError);
    const int defaultPort = secure ? 443 : 80;
    m_outgoing = requestHead(request, method, body, defaultPort);
    if (body)
        m_outgoing += *body;
    QSslSocket *ssl = secure ? new QSslSocket(this) : nullptr;
    m_socket = ssl ? static_cast<QAbstractSocket *>(ssl) : new QTcpSocket(this);
    if (m_limits.direct)
        m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kSocketBuffer);
    const auto write = [this] {
        m_silence.start(m_limits.silence);
        m_socket->write(std::exchange(m_outgoing, {}));
    };
    if (ssl) {
        connect(ssl, &QSslSocket::encrypted, this, write);
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, write);
    }
    connect(m_socket, &QAbstractSocket::bytesWritten, this, [this] {
        // The request has left: the server may now take its time to begin.
        m_silence.start(m_socket->bytesToWrite() > 0 ? m_limits.silence : m_limits.firstByte);
    });
    connect(m_socket, &QAbstractSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpExchange::closed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return closed();
        const QNetworkReply::NetworkError code = error == QAbstractSocket::ConnectionRefusedError
            ? QNetworkReply::ConnectionRefusedError
            : error == QAbstractSocket::HostNotFoundError       ? QNetworkReply::HostNotFoundError
            : error == QAbstractSocket::SslHandshakeFailedError ? QNetworkReply::SslHandshakeFailedError
                                                                : QNetworkReply::UnknownNetworkError;
        fail(APIError::networkError(m_socket->errorString()), code);
    });
    m_deadline.start(m_limits.deadline);
    m_silence.start(m_limits.silence);
    if (ssl)
        ssl->connectToHostEncrypted(url.host(), quint16(url.port(defaultPort)));
    else
        m_socket->connectToHost(url.host(), quint16(url.port(defaultPort)));
}

void HttpExchange::readAvailable()
{
    while (!m_ended && m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(std::min(m_socket->bytesAvailable(), kSocketBuffer));
        if (data.isEmpty())
            return;
        m_silence.start(m_limits.silence);
        m_received += data.size();
        if (m_received > m_limits.maxBytes)
            return fail(
                APIError::decodingError(QStringLiteral("The reply is larger than %1 bytes.").arg(m_limits.maxBytes)),
                QNetworkReply::UnknownContentError, true);
        switch (m_reader->feed(data)) {
        case Reader::State::Reading: break;
        case Reader::State::TooLarge:
            return fail(APIError::decodingError(QStringLiteral("The reply's headers are larger than %1 bytes.")
                                                    .arg(std::min(m_limits.maxHeaderBytes, m_limits.maxBytes))),
                        QNetworkReply::UnknownContentError, true);
        case Reader::State::Malformed:
            return fail(APIError::networkError(QStringLiteral("The server's answer is not HTTP.")),
                        QNetworkReply::ProtocolFailure);
        case Reader::State::Done: {
            Transfer transfer;
            transfer.status = m_reader->status();
            transfer.body = m_reader->takeBody();
            return finish(std::move(transfer));
        }
        }
    }
}

void HttpExchange::closed()
{
    if (m_ended)
        return;
    readAvailable();
    if (m_ended)
        return;
    if (m_reader->closedWhole()) {
        Transfer transfer;
        transfer.status = m_reader->status();
        transfer.body = m_reader->takeBody();
        return finish(std::move(transfer));
    }
    fail(APIError::networkError(QStringLiteral("The server closed the connection before its answer ended.")),
         QNetworkReply::RemoteHostClosedError);
}

void HttpExchange::abort()
{
    if (!m_ended)
        fail(APIError::networkError(QStringLiteral("Operation canceled")), QNetworkReply::OperationCanceledError);
}

void HttpExchange::fail(APIError error, int networkError, bool cut)
{
    Transfer transfer;
    transfer.transportError = std::move(error);
    transfer.networkError = networkError;
    transfer.cutShort = cut;
    finish(std::move(transfer));
}

void HttpExchange::finish(Transfer transfer)
{
    if (m_ended)
        return;
    m_ended = true;
    m_deadline.stop();
    m_silence.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    m_reader.reset();
    Done done = std::move(m_done);
    deleteLater();
    if (done)
        done(std::move(transfer));
}

} // namespace ph
