#include "accounts/AccountText.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <array>
#include <cstdlib>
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
    struct Unit
    {
        qint64 seconds;
        URelativeDateTimeUnit unit;
    };
    static constexpr std::array<Unit, 7> units {{
        {365 * 86400, UDAT_REL_UNIT_YEAR},
        {30 * 86400, UDAT_REL_UNIT_MONTH},
        {7 * 86400, UDAT_REL_UNIT_WEEK},
        {86400, UDAT_REL_UNIT_DAY},
        {3600, UDAT_REL_UNIT_HOUR},
        {60, UDAT_REL_UNIT_MINUTE},
        {1, UDAT_REL_UNIT_SECOND},
    }};
    const qint64 delta = now.secsTo(date);
    const qint64 magnitude = std::llabs(delta);
    const Unit *chosen = &units.back();
    for (const Unit &unit : units) {
        if (magnitude >= unit.seconds) {
            chosen = &unit;
            break;
        }
    }
    const qint64 count = magnitude / chosen->seconds;
    const double offset = delta < 0 ? -double(count) : double(count);
    const icu::RelativeDateTimeFormatter *formatter = relativeFormatter();
    if (!formatter)
        return {};
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter->formatNumeric(offset, chosen->unit, text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace ph::accounts::AccountText
