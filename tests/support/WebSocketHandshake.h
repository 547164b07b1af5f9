#pragma once

// The server's half of a WebSocket opening handshake, for test and benchmark
// servers that speak the protocol by hand on a plain TCP socket.

#include <QByteArray>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QString>

namespace ph::test {

// The "101 Switching Protocols" answer to `request`, the client's whole
// request header.
inline QByteArray webSocketAccept(const QByteArray &request)
{
    const QRegularExpression key(QStringLiteral("Sec-WebSocket-Key: *([^\r]+)"),
                                 QRegularExpression::CaseInsensitiveOption);
    const QByteArray accept = QCryptographicHash::hash(key.match(QString::fromLatin1(request)).captured(1).toLatin1()
                                                           + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                       QCryptographicHash::Sha1)
                                  .toBase64();
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: "
        + accept + "\r\n\r\n";
}

} // namespace ph::test
