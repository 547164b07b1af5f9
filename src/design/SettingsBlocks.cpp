/*
 * Turns names, addresses and counts into what the settings blocks show. Logo requests go from a
 * text to a domain and then to logo::faviconUrl; badge colours go from a name to a hash, to an
 * index and then to a fixed table. The functions keep no state apart from colour tables built on
 * first use.
 */
#include "design/SettingsBlocks.h"

#include "design/BrandLogo.h"
#include "design/Theme.h"

#include <algorithm>

namespace ph::design::blocks {

QString guessedDomain(const QString &name)
{
    QString text = name.toLower();
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    text = text.mid(begin, end - begin);
    // Only a space ends the first word, so "Blue Fern" gives "blue.com"; a tab inside the text
    // stays part of the word.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString word = space < 0 ? text : text.left(space);
    return word.contains(QLatin1Char('.')) ? word : word + QStringLiteral(".com");
}

QString websiteDomain(const QString &url)
{
    if (url.isEmpty())
        return {};
    const bool hasScheme = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Without a scheme QUrl would read a bare domain as a path and leave the host empty.
    const QUrl parsed(hasScheme ? url : QStringLiteral("https://") + url);
    if (!parsed.isValid())
        return {};
    QString host = parsed.host(); // lower case
    if (host.startsWith(QLatin1String("www.")))
        host.remove(0, 4);
    return host;
}

QUrl companyLogoUrl(const QUrl &faviconBase, const QString &url)
{
    const QString domain = websiteDomain(url);
    if (domain.isEmpty())
        return {};
    return logo::faviconUrl(faviconBase, domain, kCompanyLogoPixels);
}

// Needs no check for an empty domain, unlike companyLogoUrl: guessedDomain returns at least
// ".com".
QUrl competitorIconUrl(const QUrl &faviconBase, const QString &name)
{
    return logo::faviconUrl(faviconBase, guessedDomain(name), kCompetitorIconPixels);
}

std::uint64_t nameHash(const QString &name)
{
    // Changing either constant would give existing names other badge colours.
    std::uint64_t hash = 14695981039346656037ull;
    for (const QChar c : name) {
        // Mixes in a whole 16-bit unit per step, so results differ from an FNV-1a run over single
        // bytes. The multiplication wraps modulo 2^64, which is defined for unsigned values.
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return hash;
}

int badgeIndexOfHash(std::uint64_t hash)
{
    // The remainder is taken before narrowing to int, so a large hash cannot turn negative. The 5
    // must match the size of the table in badgeColor.
    return int(hash % 5);
}

int badgeIndex(const QString &name)
{
    return badgeIndexOfHash(nameHash(name));
}

QColor badgeColor(int index)
{
    static const std::array<QColor, 5> colours {
        namedColor(u"phAccent"),
        QColor::fromRgbF(0.20f, 0.60f, 0.90f),
        QColor::fromRgbF(0.70f, 0.30f, 0.80f),
        QColor::fromRgbF(0.20f, 0.70f, 0.50f),
        QColor::fromRgbF(0.92f, 0.30f, 0.42f),
    };
    // Accepts any int: for -1 the inner remainder is -1, plus 5 is 4, the last colour. A bare %
    // would index before the table.
    return colours[std::size_t(((index % 5) + 5) % 5)];
}

int gradientIndex(int index)
{
    // -1 gives 3 and 5 gives 1.
    return ((index % 4) + 4) % 4;
}

std::array<QColor, 2> gradient(int index)
{
    static const std::array<std::array<QColor, 2>, 4> gradients {{
        {QColor::fromRgbF(0.45f, 0.35f, 0.95f), QColor::fromRgbF(0.30f, 0.20f, 0.80f)},
        {QColor::fromRgbF(0.20f, 0.60f, 0.90f), QColor::fromRgbF(0.10f, 0.40f, 0.70f)},
        {QColor::fromRgbF(0.70f, 0.30f, 0.80f), QColor::fromRgbF(0.40f, 0.10f, 0.60f)},
        {QColor::fromRgbF(0.20f, 0.70f, 0.50f), QColor::fromRgbF(0.10f, 0.50f, 0.35f)},
    }};
    return gradients[std::size_t(gradientIndex(index))];
}

int visibleCount(int count, int limit, bool expanded)
{
    // Must come before the clamp, which is undefined when its upper bound is below its lower one.
    count = std::max(0, count);
    return expanded ? count : std::clamp(limit, 0, count);
}

int hiddenCount(int count, int limit, bool expanded)
{
    // With 8 items and a limit of 5 this gives 3; expanded, or with a limit of 8 or more, it gives
    // 0.
    return count - visibleCount(count, limit, expanded);
}

} // namespace ph::design::blocks
