#pragma once

// A stand-in for the user's browser: registered as the "http" URL handler, it
// follows every link the application asks it to open, as a browser would on
// the connector page.

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>

namespace ph::test {

class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> visited;
public slots:
    void open(const QUrl &url)
    {
        visited.append(url);
        QNetworkReply *reply = m_network.get(QNetworkRequest(url));
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

private:
    QNetworkAccessManager m_network;
};

} // namespace ph::test
