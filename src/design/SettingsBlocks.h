#pragma once

// The arithmetic of the settings building blocks: the favicon requests of
// company logos and competitor pills, the avatar gradients and badge colours,
// and what a collapsible list shows. Pure functions, no UI types beyond
// colours and URLs.

#include <QColor>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>

namespace ph::design::blocks {

// Pixels asked of the favicon service for a company logo and a pill's icon.
inline constexpr int kCompanyLogoPixels = 64;
inline constexpr int kCompetitorIconPixels = 32;
// Rows a bullet list shows at most.
inline constexpr int kBulletListRows = 5;

// A competitor's web domain guessed from its name: lower case, spaces and
// tabs trimmed at both ends, the first word; that word as it stands when it
// holds a dot, else followed by ".com" (an empty name gives ".com").
QString guessedDomain(const QString &name);

// The host of a website address or bare domain, without a leading "www.";
// "" when the text has no host. A text without an "http://" or "https://"
// scheme (in any letter case) is read as "https://" + text.
QString websiteDomain(const QString &url);

// The favicon requests (empty URL when there is nothing to ask for): a
// company's website at 64 pixels, a competitor's guessed domain at 32.
QUrl companyLogoUrl(const QUrl &faviconBase, const QString &url);
QUrl competitorIconUrl(const QUrl &faviconBase, const QString &name);

// A hash of the name that stays the same across runs and machines (FNV-1a
// over the UTF-16 code units).
std::uint64_t nameHash(const QString &name);
// The badge colour's position for a hash: hash modulo the five badge colours,
// read as unsigned so that every hash gives 0 to 4.
int badgeIndexOfHash(std::uint64_t hash);
int badgeIndex(const QString &name);
// The five badge colours, the first the accent.
QColor badgeColor(int index);

// The gradient of an avatar: index modulo the four gradients (a negative
// index counts back from the end), then its first and second colour.
int gradientIndex(int index);
std::array<QColor, 2> gradient(int index);

// A collapsible list of `count` items that shows `limit` until expanded:
// how many it shows, and how many the "Show N more" button names (0: no
// button).
int visibleCount(int count, int limit, bool expanded);
int hiddenCount(int count, int limit, bool expanded);

} // namespace ph::design::blocks
