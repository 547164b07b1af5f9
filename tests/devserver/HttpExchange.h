#pragma once

// One JSON request to a test server, waited for; shared by the tests that talk
// to the development backend without the application's REST client.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

namespace ph::test {

struct HttpAnswer
{
    int status = 0; // 0 when no answer came within five seconds
    QByteArray body;
};

inline HttpAnswer exchange(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url,
                           const QByteArray &body = {}, const QByteArray &bearer = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(5000))
        return {};
    const HttpAnswer answer {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

} // namespace ph::test
