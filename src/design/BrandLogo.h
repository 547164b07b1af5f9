#pragma once

// The requests to the outside logo and favicon services for a company's web
// domain (ph::domainFromNameOrURL derives it from a website or name).

#include <QString>
#include <QUrl>

#include <optional>

namespace ph::design::logo {

// Pixels asked of the services: twice the size in points, truncated.
int pixelSize(double points);

// The logo service's request: base + "/" + domain, with the query items
// token, size, retina=true and format=png. The domain is percent-encoded as
// one path segment. Invalid when base or domain are unusable.
QUrl logoUrl(const QUrl &base, const QString &domain, const QString &token, int pixels);
// The favicon service's request: base + "/s2/favicons?domain=" + domain +
// "&sz=" + pixels, the domain percent-encoded as a query value.
QUrl faviconUrl(const QUrl &base, const QString &domain, int pixels);

// The letter of the fallback badge: the first character of the name, upper
// case; empty for an empty name.
QString initial(const QString &name);

} // namespace ph::design::logo
