/*
 * Builds the addresses of logo, favicon and calendar images, and derives the fallback badge's
 * index and letter from a text. The functions share no state and send nothing themselves; those
 * that build an address answer unusable input with an empty URL, so callers can test the result
 * with isValid.
 */
#include "design/BrandLogo.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <array>

namespace ph::design::logo {

int pixelSize(double points)
{
    const double px = 2 * points;
    // A size of 20.3 doubles to 40.6 and gives 40; NaN, infinity, zero and negative sizes give 0.
    if (!std::isfinite(px) || px <= 0)
        return 0;
    return int(std::min(px, 1e6)); // keeps the conversion defined
}

QUrl logoUrl(const QUrl &base, const QString &domain, const QString &token, int pixels)
{
    if (!base.isValid() || base.isEmpty() || domain.isEmpty())
        return {};
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // A slash in the domain becomes %2F and opens no further segment. StrictMode below reads the
    // path as already encoded; the default mode would turn that into %252F.
    path += QString::fromLatin1(QUrl::toPercentEncoding(domain));
    QUrl url = base;
    url.setPath(path, QUrl::StrictMode);
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, which many servers read as a space, so the token is
    // encoded first and carries %2B.
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    query.addQueryItem(QStringLiteral("size"), QString::number(pixels));
    query.addQueryItem(QStringLiteral("retina"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("png"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl faviconUrl(const QUrl &base, const QString &domain, int pixels)
{
    if (!base.isValid() || base.isEmpty() || domain.isEmpty())
        return {};
    QString text = base.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1); // a base at the root keeps its slash through StripTrailingSlash
    text += QStringLiteral("/s2/favicons?domain=") + QString::fromLatin1(QUrl::toPercentEncoding(domain))
        + QStringLiteral("&sz=") + QString::number(pixels);
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl calendarLogoUrl(const QUrl &base, int day)
{
    if (!base.isValid() || base.isRelative() || day < 1 || day > 31)
        return {};
    QUrl url = base;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/calendar/images/dynamiclogo_2020q4/calendar_") + QString::number(day)
                + QStringLiteral("_2x.png"));
    return url;
}

int badgeIndex(const QString &key, int count)
{
    if (count <= 0)
        return 0;
    // FNV-1a over the UTF-16 units: unsigned all the way, so no value's
    // absolute value can overflow.
    quint32 hash = 2166136261u;
    for (const QChar c : key) {
        hash ^= c.unicode();
        // The product wraps modulo 2^32. An empty key skips the loop and keeps the start value,
        // which for a count of 8 gives index 5.
        hash *= 16777619u;
    }
    return int(hash % quint32(count));
}

QString initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    // Going through UCS-4 keeps a surrogate pair whole. Upper-casing can lengthen the result: "ß"
    // becomes "SS".
    const char32_t c = name.toUcs4().first();
    return QString::fromUcs4(&c, 1).toUpper();
}

} // namespace ph::design::logo
