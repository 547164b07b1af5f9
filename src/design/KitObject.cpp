/*
 * Hands QML calls on to the functions of kit and logo, changing only the argument and result types
 * on the way. Plain doubles become kit::Seconds, JavaScript arrays become lists of double through
 * numbers(), and an empty optional becomes an invalid QVariant. The kit wrappers hold no state.
 * BrandLogos does: it copies its base URLs when constructed, from the process-wide overrides if
 * set, else from AppConfig, and builds its service URLs from those copies. An override must
 * therefore be in place before the object is made; afterwards only the setters change an instance.
 */
#include "design/KitObject.h"

#include "core/AppConfig.h"
#include "core/CompanyDomain.h"
#include "design/BrandLogo.h"
#include "design/Kit.h"

#include <limits>
#include <optional>

#ifndef PH_LOGO_SERVICE_URL
#define PH_LOGO_SERVICE_URL ""
#endif
#ifndef PH_LOGO_SERVICE_TOKEN
// Has to be a string literal when the build defines it, because logoUrl wraps it in
// QStringLiteral, which works at compile time.
#define PH_LOGO_SERVICE_TOKEN ""
#endif
#ifndef PH_FAVICON_SERVICE_URL
#define PH_FAVICON_SERVICE_URL ""
#endif

namespace ph::design {

namespace {
// Gives exactly one output per input, so an index into the result is also an index into the
// caller's array: [1, "x", 3] becomes [1, NaN, 3]. Dropping the bad entry would shift the ones
// after it.
QList<double> numbers(const QVariantList &list)
{
    QList<double> values;
    values.reserve(list.size());
    for (const QVariant &v : list) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        values.append(ok ? d : std::numeric_limits<double>::quiet_NaN());
    }
    return values;
}
} // namespace

KitObject::KitObject(QObject *parent)
    : QObject(parent)
{ }

QString KitObject::formatCallTime(double seconds) const
{
    return kit::formatCallTime(kit::Seconds(seconds));
}
QString KitObject::rateText(double rate) const
{
    return kit::rateText(rate);
}
double KitObject::playbackProgress(double position, double duration) const
{
    return kit::playbackProgress(kit::Seconds(position), kit::Seconds(duration));
}
bool KitObject::isBarPlayed(int index, int count, double progress) const
{
    return kit::isBarPlayed(index, count, progress);
}
double KitObject::waveformBarHeight(double peak, double stripHeight) const
{
    return kit::waveformBarHeight(peak, stripHeight);
}
QVariant KitObject::seekTime(double x, double width, double duration) const
{
    const auto t = kit::seekTime(x, width, kit::Seconds(duration));
    // Tests the optional and not the time in it: 0 seconds is a valid place to seek to and must
    // not turn into undefined.
    return t ? QVariant(t->count()) : QVariant();
}
// The times keep the order and length of `starts`, entries that are not numbers included, so
// positions in both lists match.
int KitObject::activeSectionIndex(const QVariantList &starts, double position) const
{
    QList<kit::Seconds> times;
    times.reserve(starts.size());
    for (const double start : numbers(starts))
        times.append(kit::Seconds(start));
    return kit::activeSectionIndex(times, kit::Seconds(position));
}

// Each entry of `series` is itself a list of numbers. One that cannot be read as a list converts
// to an empty list and still takes its place among the series.
double KitObject::trendMaxValue(const QVariantList &series) const
{
    QList<QList<double>> values;
    values.reserve(series.size());
    for (const QVariant &s : series)
        values.append(numbers(s.toList()));
    return kit::trendMaxValue(values);
}
QList<QPointF> KitObject::trendPoints(const QVariantList &values, double maxValue, double width, double height) const
{
    return kit::trendPoints(numbers(values), maxValue, width, height);
}
double KitObject::barMaxValue(const QVariantList &values) const
{
    return kit::barMaxValue(numbers(values));
}
double KitObject::barFillWidth(double value, double maxValue, double trackWidth) const
{
    return kit::barFillWidth(value, maxValue, trackWidth);
}
QString KitObject::barValueCaption(double value, const QString &unit) const
{
    // An empty unit goes on as a null QString, so the kit function gets one form of "no unit"
    // whether QML passed a null or an empty string.
    return kit::barValueCaption(value, unit.isEmpty() ? QString() : unit);
}
QList<QPointF> KitObject::sparklinePoints(const QVariantList &values, double width, double height) const
{
    return kit::sparklinePoints(numbers(values), width, height);
}
QList<double> KitObject::columnWidths(const QVariantList &fixedWidths, double width, double sidePadding,
                                      double spacing) const
{
    return kit::columnWidths(numbers(fixedWidths), width, sidePadding, spacing);
}
double KitObject::meterBarHeight(int index, double level, double maxHeight) const
{
    return kit::meterBarHeight(index, level, maxHeight);
}
int KitObject::meterBarDurationMs(int index) const
{
    return int(kit::meterBarDuration(index).count());
}
QString KitObject::filterCode(const QString &text, int maxLength) const
{
    return kit::filterCode(text, maxLength);
}

// Returns maxLength boxes whatever the code's length, for example "1", "2", "", "" for "12" and 4.
// Characters past maxLength are left out, and a maxLength of 0 or less gives an empty list.
QStringList KitObject::codeSlots(const QString &code, int maxLength) const
{
    QStringList boxes;
    // Splits by code point, not by UTF-16 unit, so a character stored as a surrogate pair fills
    // one box instead of being cut in two.
    const QList<uint> characters = code.toUcs4();
    for (int i = 0; i < maxLength; ++i) {
        if (i < characters.size()) {
            const char32_t c = characters[i];
            boxes << QString::fromUcs4(&c, 1);
        } else {
            boxes << QString();
        }
    }
    return boxes;
}

int KitObject::activeCodeSlot(bool focused, int length, int maxLength) const
{
    return kit::activeCodeSlot(focused, length, maxLength);
}
QList<double> KitObject::shimmerStops(double phase) const
{
    return kit::shimmerStops(phase);
}
// Follows Unicode case mapping without regard to the user's locale, and the result can be longer
// than the input: "ß" becomes "SS".
QString KitObject::upper(const QString &text) const
{
    return text.toUpper();
}

namespace {
// Set by setDefaultServices; otherwise the configuration's addresses.
std::optional<QUrl> g_logoBase;
// An optional rather than a bare QUrl, so that an empty URL set on purpose still counts as an
// override.
std::optional<QUrl> g_faviconBase;
} // namespace

// Later calls of setDefaultServices do not reach an object already built, as the values are copied
// here. The calendar address has no process-wide override; it starts from the configuration and
// changes only through its setter.
BrandLogos::BrandLogos(QObject *parent)
    : QObject(parent)
    , m_logoBase(g_logoBase.value_or(AppConfig::logoServiceURL()))
    , m_faviconBase(g_faviconBase.value_or(AppConfig::faviconServiceURL()))
    , m_calendarLogoBase(AppConfig::calendarLogoURL())
{ }

void BrandLogos::setCalendarLogoBaseUrl(const QUrl &url)
{
    // Setting the same URL again stays silent. The three URL properties share one changed signal,
    // so each emission makes QML read again the bindings on all of them.
    if (url == m_calendarLogoBase)
        return;
    m_calendarLogoBase = url;
    emit changed();
}

QUrl BrandLogos::calendarLogoUrl(int day) const
{
    return logo::calendarLogoUrl(m_calendarLogoBase, day);
}

// Replaces both overrides together; there is no way here to set one and leave the other to the
// configuration.
void BrandLogos::setDefaultServices(const QUrl &logoBase, const QUrl &faviconBase)
{
    g_logoBase = logoBase;
    g_faviconBase = faviconBase;
}

void BrandLogos::setLogoBaseUrl(const QUrl &url)
{
    if (url == m_logoBase)
        return;
    m_logoBase = url;
    emit changed();
}

void BrandLogos::setFaviconBaseUrl(const QUrl &url)
{
    if (url == m_faviconBase)
        return;
    m_faviconBase = url;
    emit changed();
}

QString BrandLogos::domain(const QString &domainOrURL, const QString &name) const
{
    // A null string is passed on as "no value", while an empty but non-null one is passed as it
    // is. The name is tried only when this first lookup finds no domain.
    auto d = ph::domainFromNameOrURL(domainOrURL.isNull() ? std::nullopt : std::optional(domainOrURL));
    if (!d)
        d = ph::domainFromNameOrURL(name);
    return d.value_or(QString());
}

// The token goes only into logo requests; faviconUrl sends none. Both turn the size into pixels
// through logo::pixelSize, so equal sizes ask for equal pixels.
QUrl BrandLogos::logoUrl(const QString &domain, double size) const
{
    return logo::logoUrl(m_logoBase, domain, QStringLiteral(PH_LOGO_SERVICE_TOKEN), logo::pixelSize(size));
}

QUrl BrandLogos::faviconUrl(const QString &domain, double size) const
{
    return logo::faviconUrl(m_faviconBase, domain, logo::pixelSize(size));
}

QString BrandLogos::initial(const QString &name) const
{
    return logo::initial(name);
}

} // namespace ph::design

#include "moc_KitObject.cpp"
