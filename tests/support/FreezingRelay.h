#pragma once

// A stand-in for a backend whose process is stopped (SIGSTOP) and later goes
// on: it passes the bytes of every connection both ways to a server on this
// computer until freeze(). Frozen, it takes connections and holds what
// arrives, but sends nothing, answers nothing and closes nothing, as the
// kernel does for a stopped process; thaw() passes on what waited and lets
// closes through. Listens on 127.0.0.1 on a free port.

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace ph::test {

class FreezingRelay : public QObject
{
public:
    explicit FreezingRelay(quint16 targetPort)
        : m_targetPort(targetPort)
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("the relay cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                client->setParent(this);
                auto link = std::make_shared<Link>();
                link->client = client;
                m_links.append(link);
                ++m_connections;
                connect(client, &QTcpSocket::readyRead, this, [this, link] { pass(link); });
                connect(client, &QTcpSocket::disconnected, this, [this, link] { pass(link); });
                pass(link);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // The target's URL with this relay's port.
    QUrl url(QUrl target) const
    {
        target.setPort(port());
        return target;
    }
    int connections() const { return m_connections; }
    bool isFrozen() const { return m_frozen; }

    void freeze() { m_frozen = true; }
    void thaw()
    {
        m_frozen = false;
        for (const auto &link : std::as_const(m_links))
            pass(link);
    }

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server; // opened once the relay first passes bytes on
    };

    void pass(const std::shared_ptr<Link> &link)
    {
        if (m_frozen)
            return;
        QTcpSocket *client = link->client;
        if (!link->server) {
            if (!client || client->state() != QAbstractSocket::ConnectedState)
                return; // gone before anything reached the server
            link->server = new QTcpSocket(this);
            QTcpSocket *server = link->server;
            connect(server, &QTcpSocket::connected, this, [this, link] { pass(link); });
            connect(server, &QTcpSocket::readyRead, this, [this, link] { pass(link); });
            connect(server, &QTcpSocket::disconnected, this, [this, link] { pass(link); });
            server->connectToHost(QHostAddress::LocalHost, m_targetPort);
            return;
        }
        QTcpSocket *server = link->server;
        if (!server || server->state() == QAbstractSocket::ConnectingState)
            return;
        if (client && server->bytesAvailable() > 0)
            client->write(server->readAll());
        if (client && client->bytesAvailable() > 0)
            server->write(client->readAll());
        // A side that closed closes the other once its bytes are through.
        for (auto [from, to] : {std::pair {client, server}, std::pair {server, client}}) {
            if ((!from || from->state() == QAbstractSocket::UnconnectedState) && to
                && to->state() == QAbstractSocket::ConnectedState)
                to->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    const quint16 m_targetPort;
    QList<std::shared_ptr<Link>> m_links;
    int m_connections = 0;
    bool m_frozen = false;
};

} // namespace ph::test
