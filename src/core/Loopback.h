#pragma once

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace ph {

// Whether `host` names this computer: "localhost" or a loopback address.
inline bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Whether the application may reach or open a web address: https anywhere,
// plain http to this computer (the development backend), and plain http to
// any host only where `plainHttpAnywhere` (developer builds) says so.
inline bool isAllowedWebAddress(const QUrl &url, bool plainHttpAnywhere = false)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && (plainHttpAnywhere || isLoopbackHost(url.host()));
}

} // namespace ph
