#pragma once

// Where a company's logo comes from: its web domain, derived from a website
// or a name, and the requests to the outside logo and favicon services.

#include <QString>
#include <QUrl>

#include <optional>

namespace ph::design::logo {

// The company's web domain, lower case, from a website address or a name;
// nothing for blank text, an unparsable address or a name of several words
// that are not all noise words ("Acme Cloud" gives acme.com).
// The same rule as the models' helper of this name; this copy serves the
// design library, which links nothing above core.
std::optional<QString> domainFromNameOrURL(const std::optional<QString> &text);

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
