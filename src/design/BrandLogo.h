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

// Google Calendar's logo of a day of the month (1 to 31, no leading zero):
// base + "/calendar/images/dynamiclogo_2020q4/calendar_" + day + "_2x.png".
// Invalid for an unusable base or day.
QUrl calendarLogoUrl(const QUrl &base, int day);

// The fallback gradient of a key among `count`: an unsigned hash of the key
// (the same in every run), modulo `count`; 0 when count is not positive.
int badgeIndex(const QString &key, int count);

// The letter of the fallback badge: the first character of the name, upper
// case; empty for an empty name.
QString initial(const QString &name);

} // namespace ph::design::logo
