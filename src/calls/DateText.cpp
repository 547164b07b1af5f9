#include "calls/DateText.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

namespace ph::calls {
namespace {

// One formatter per locale, zone and skeleton: the pattern generator is slow
// to open, and the list prints a date on every row it draws.
icu::SimpleDateFormat *formatter(const CalendarContext &calendar, const char *skeleton)
{
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> cache;
    const std::string localeName = calendar.locale.bcp47Name().toStdString();
    const QByteArray zoneId = calendar.zone.isValid() ? calendar.zone.id() : QByteArray("UTC");
    const std::string key = localeName + '|' + zoneId.toStdString() + '|' + skeleton;
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localeName, status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status))
        pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty()) {
        status = U_ZERO_ERROR;
        pattern = icu::UnicodeString::fromUTF8(skeleton);
    }
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.toStdString())));
    return cache.emplace(key, std::move(format)).first->second.get();
}

QString format(const QDateTime &date, const CalendarContext &calendar, const char *skeleton)
{
    icu::SimpleDateFormat *format = formatter(calendar, skeleton);
    if (!format)
        return {};
    icu::UnicodeString out;
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

QString shortDateText(const QDateTime &date, const QDateTime &now, const CalendarContext &calendar)
{
    const bool sameYear = date.toTimeZone(calendar.zone).date().year() == now.toTimeZone(calendar.zone).date().year();
    return format(date, calendar, sameYear ? "EEEdMMM" : "EEEdMMMy");
}

QString timeText(const QDateTime &date, const CalendarContext &calendar)
{
    return format(date, calendar, "jmm");
}

QString dateText(const std::optional<QDateTime> &date, const QDateTime &now, const CalendarContext &calendar)
{
    if (!date)
        return {};
    return shortDateText(*date, now, calendar) + QStringLiteral(", ") + timeText(*date, calendar);
}

QString headerDateText(const QDateTime &date, const CalendarContext &calendar)
{
    return format(date, calendar, "EEEMMMdjmm");
}

} // namespace ph::calls
