#include "livecoach/SocketURLs.h"

#include "core/AppConfig.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace ph::livecoach {
namespace {

std::optional<QUrl> tokenURL(const QUrl &base, const QString &path, const QString &accessToken)
{
    const QString scheme = base.scheme().isEmpty() ? QStringLiteral("wss") : base.scheme();
    return AppConfig::tokenSocketURL(base, scheme, path, accessToken);
}

} // namespace

QUrl defaultLegacySocketBase()
{
    return AppConfig::legacySocketBaseURL();
}

std::optional<QUrl> legacyLiveCallSocketURL(const QUrl &base, const QString &accessToken)
{
    // The host's root: an empty path goes on the wire as "/" anyway.
    return tokenURL(base, QStringLiteral("/"), accessToken);
}

std::optional<QUrl> progressionSocketURL(const QUrl &base, const QString &accessToken)
{
    return tokenURL(base, QStringLiteral("/prod"), accessToken);
}

QString redactedURL(const QUrl &url, const QString &mask)
{
    // Works on the text, so an invalid URL or an odd query is masked as well.
    static const QRegularExpression token(QStringLiteral("([?&;]token=)[^&#]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString text = url.toString(QUrl::FullyEncoded);
    if (text.isEmpty()) // an invalid URL; its error text could quote the token
        return QStringLiteral("<invalid URL>");
    return text.replace(token, QStringLiteral("\\1") + mask);
}

Expected<QByteArray, QString> frameBytes(const WebSocketClient::Message &message)
{
    if (const auto *text = std::get_if<QString>(&message))
        return text->toUtf8();
    if (const auto *data = std::get_if<QByteArray>(&message))
        return *data;
    return std::get<WebSocketClient::Error>(message).description;
}

} // namespace ph::livecoach
