#pragma once

// A speech model host for the download's pictures: it sends the headers and
// part of a file, then waits, so a download stays at that share until cut()
// closes the connection and the download fails. Listens on 127.0.0.1.

#include "speech/OrvoModelManager.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace ph::test {

class StalledModelHost : public QObject
{
public:
    // Announces `total` bytes and sends `sent` of them.
    StalledModelHost(qint64 total, qint64 sent)
        : m_total(total)
        , m_sent(sent)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request may come in pieces: answer once its head is whole.
                    QByteArray &head = m_heads[socket];
                    head += socket->readAll();
                    if (!head.contains("\r\n\r\n"))
                        return;
                    head.clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                  + QByteArray::number(m_total) + "\r\n\r\n" + QByteArray(m_sent, 'm'));
                });
            }
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/models/ggml-base.en.bin").arg(m_server.serverPort()));
    }

    void cut()
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
    }

    // A manager without a model whose download goes to this host.
    std::unique_ptr<speech::OrvoModelManager> manager(const QTemporaryDir &dir) const
    {
        speech::OrvoModelManager::Settings settings;
        settings.resourceModelPath = dir.filePath(QStringLiteral("absent.bin"));
        settings.modelsFolder = dir.filePath(QStringLiteral("Models"));
        settings.baseModelUrl = url();
        settings.baseModelSha256 = QByteArray(64, 'a');
        settings.requireHttps = false;
        return std::make_unique<speech::OrvoModelManager>(settings);
    }

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_heads;
    QList<QPointer<QTcpSocket>> m_sockets;
    qint64 m_total;
    qint64 m_sent;
};

} // namespace ph::test
