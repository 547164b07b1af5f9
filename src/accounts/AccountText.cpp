/*
 * Computes the counts and short texts the accounts screens show from a deal or a date. The fixed
 * words are English, while month names and relative times follow the user's locale. Nothing is
 * stored except one ICU formatter per thread.
 */
#include "accounts/AccountText.h"

#include "core/TimeSpan.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <array>
#include <memory>

namespace ph::accounts::AccountText {

qsizetype openCount(const recorder::OrvoDeal &deal)
{
    return deal.owedByYou.size() + deal.owedByThem.size() + deal.unassigned.size();
}

QString openCountText(qsizetype open)
{
    return open > 0 ? QStringLiteral("%1 open").arg(open) : QStringLiteral("Nothing outstanding");
}

// Takes the first meeting as the latest, so the list must be ordered newest first;
// conversationsText relies on the same order when it reads the earliest from the end.
std::optional<QDateTime> lastContact(const recorder::OrvoDeal &deal)
{
    if (deal.meetings.isEmpty())
        return std::nullopt;
    return deal.meetings.first().startedAt;
}

QString conversationsText(const recorder::OrvoDeal &deal)
{
    const qsizetype n = deal.meetings.size();
    const QString count = n == 1 ? QStringLiteral("1 conversation") : QStringLiteral("%1 conversations").arg(n);
    // Returns before last() is reached, which must not be called on an empty list.
    if (n == 0)
        return count;
    return count + QStringLiteral(" since ") + monthYearText(deal.meetings.last().startedAt);
}

QString callsText(qsizetype appearances)
{
    return appearances == 1 ? QStringLiteral("1 call") : QStringLiteral("%1 calls").arg(appearances);
}

QString dayMonthText(const QDateTime &date)
{
    return QLocale::system().toString(date.toLocalTime(), QStringLiteral("d MMM"));
}

QString monthYearText(const QDateTime &date)
{
    return QLocale::system().toString(date.toLocalTime(), QStringLiteral("MMMM yyyy"));
}

namespace {

// Creates the formatter once per thread, as construction is costly. A failure is kept as null, so
// later calls on that thread do not try again and relativeText returns an empty text.
const icu::RelativeDateTimeFormatter *relativeFormatter()
{
    // The user's locale as ICU reads it from the environment.
    thread_local std::unique_ptr<icu::RelativeDateTimeFormatter> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale::getDefault(), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return formatter.get();
}

} // namespace

QString relativeText(const QDateTime &date, const QDateTime &now)
{
    // Indexed by span.unit, so the order must match that enum, from year down to second.
    static constexpr std::array<URelativeDateTimeUnit, 7> kUnits {
        UDAT_REL_UNIT_YEAR, UDAT_REL_UNIT_MONTH,  UDAT_REL_UNIT_WEEK,   UDAT_REL_UNIT_DAY,
        UDAT_REL_UNIT_HOUR, UDAT_REL_UNIT_MINUTE, UDAT_REL_UNIT_SECOND,
    };
    const TimeSpan span = TimeSpan::between(now, date);
    // ICU reads the sign as direction: a count of 3 in the past becomes -3, "3 days ago" in
    // English.
    const double offset = span.past ? -double(span.count) : double(span.count);
    const icu::RelativeDateTimeFormatter *formatter = relativeFormatter();
    if (!formatter)
        return {};
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter->formatNumeric(offset, kUnits[size_t(span.unit)], text, status);
    if (U_FAILURE(status))
        return {};
    // Both sides use UTF-16, so the units are copied without conversion.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace ph::accounts::AccountText
