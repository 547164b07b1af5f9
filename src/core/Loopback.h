#pragma once

#include <QHostAddress>
#include <QString>

namespace ph {

// Whether `host` names this computer: "localhost" or a loopback address.
inline bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace ph
