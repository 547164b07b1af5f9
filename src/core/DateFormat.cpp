#include "core/DateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ph {

namespace {

icu::DateFormat::EStyle dateStyle(std::string_view name)
{
    if (name == "short")
        return icu::DateFormat::kShort;
    if (name == "long")
        return icu::DateFormat::kLong;
    if (name == "full")
        return icu::DateFormat::kFull;
    return icu::DateFormat::kMedium;
}

// The pattern of the locale's date style; empty when ICU gives none.
icu::UnicodeString stylePattern(const icu::Locale &locale, const char *style)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(dateStyle(style), locale));
    icu::UnicodeString pattern;
    if (auto *simple = dynamic_cast<icu::SimpleDateFormat *>(format.get()))
        simple->toPattern(pattern);
    return pattern;
}

icu::UnicodeString resolvedPattern(const icu::Locale &locale, const char *pattern, DatePattern kind)
{
    if (kind == DatePattern::Exact)
        return icu::UnicodeString::fromUTF8(pattern);
    if (kind == DatePattern::DateStyle)
        return stylePattern(locale, pattern);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icu::UnicodeString best;
    if (U_SUCCESS(status))
        best = generator->getBestPattern(icu::UnicodeString::fromUTF8(pattern), status);
    if (U_FAILURE(status) || best.isEmpty())
        return icu::UnicodeString::fromUTF8(pattern);
    return best;
}

icu::SimpleDateFormat *formatter(const char *pattern, const QTimeZone &zone, const QLocale &locale, DatePattern kind)
{
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const std::string localeName = locale.bcp47Name().toStdString();
    const std::string zoneId = zone.isValid() ? zone.id().toStdString() : std::string("UTC");
    const std::string key = localeName + '|' + zoneId + '|' + std::to_string(int(kind)) + '|' + pattern;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(localeName, status);
    status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(resolvedPattern(icuLocale, pattern, kind), icuLocale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
    return cache.emplace(key, std::move(format)).first->second.get();
}

} // namespace

QString formatDate(const QDateTime &date, const char *pattern, const QTimeZone &zone, const QLocale &locale,
                   DatePattern kind)
{
    icu::SimpleDateFormat *format = formatter(pattern, zone, locale, kind);
    if (!format)
        return {};
    icu::UnicodeString out;
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace ph
