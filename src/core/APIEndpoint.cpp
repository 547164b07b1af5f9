/*
 * Turns an endpoint's parts into request text. target() encodes query values but takes the path as
 * it stands, so ids must go through pathSegment() before the endpoint is built.
 */
#include "core/APIEndpoint.h"

#include <QUrl>

namespace ph {

QString APIEndpoint::queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/"));
}

// "a/b" becomes "a%2Fb" here, while queryValue() leaves it unchanged.
QString APIEndpoint::pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString APIEndpoint::target() const
{
    QString target = m_path;
    QChar separator = u'?';
    for (const QueryItem &item : m_query) {
        target += separator + item.name + u'=' + queryValue(item.value);
        separator = u'&';
    }
    return target;
}

QByteArray APIEndpoint::methodName() const
{
    switch (m_method) {
    case Method::Get: return QByteArrayLiteral("GET");
    case Method::Post: return QByteArrayLiteral("POST");
    case Method::Patch: return QByteArrayLiteral("PATCH");
    case Method::Delete: return QByteArrayLiteral("DELETE");
    }
    return QByteArrayLiteral("GET");
}

} // namespace ph
