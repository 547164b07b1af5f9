#include "design/BrandLogo.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <array>

namespace ph::design::logo {

namespace {

bool isNoiseWord(const QString &word)
{
    static const std::array<QLatin1String, 14> noise {
        QLatin1String("phone"), QLatin1String("phones"), QLatin1String("connect"),  QLatin1String("teams"),
        QLatin1String("voice"), QLatin1String("meet"),   QLatin1String("meetings"), QLatin1String("cloud"),
        QLatin1String("suite"), QLatin1String("one"),    QLatin1String("hub"),      QLatin1String("desk"),
        QLatin1String("chat"),  QLatin1String("video")};
    return std::find(noise.begin(), noise.end(), word) != noise.end();
}

QStringList wordsOf(const QString &lower)
{
    QStringList words;
    QString word;
    for (const char32_t c : lower.toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

} // namespace

std::optional<QString> domainFromNameOrURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    if (!trimmed.contains(QLatin1Char('.'))) {
        const QStringList words = wordsOf(trimmed.toLower());
        if (words.isEmpty())
            return std::nullopt;
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (!isNoiseWord(words[i]))
                return std::nullopt;
        }
        return words.first() + QStringLiteral(".com");
    }

    const QString address = trimmed.startsWith(QLatin1String("http")) ? trimmed : QStringLiteral("https://") + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    QString host = url.isValid() ? url.host().toLower() : QString();
    if (host.isEmpty())
        return std::nullopt;
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    return host;
}

int pixelSize(double points)
{
    const double px = 2 * points;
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
    path += QString::fromLatin1(QUrl::toPercentEncoding(domain));
    QUrl url = base;
    url.setPath(path, QUrl::StrictMode);
    QUrlQuery query;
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
    text += QStringLiteral("/s2/favicons?domain=") + QString::fromLatin1(QUrl::toPercentEncoding(domain))
        + QStringLiteral("&sz=") + QString::number(pixels);
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    const char32_t c = name.toUcs4().first();
    return QString::fromUcs4(&c, 1).toUpper();
}

} // namespace ph::design::logo
