/*
 * Turns numbers and times into short English wording; the functions that deal with time take the
 * current moment as an argument.
 */
#include "recorderui/RecorderText.h"

#include "core/TimeSpan.h"

#include <array>
#include <utility>

namespace ph::recorderui::RecorderText {

QString ordinal(qint64 n)
{
    // The last two digits rule out the teens before the last one picks the suffix: 111 leaves 11
    // and keeps "th", while 121 leaves 21, then 1, and gets "st".
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    QString suffix = QStringLiteral("th");
    if (n >= 0 && (lastTwo < 11 || lastTwo > 13)) {
        if (last == 1)
            suffix = QStringLiteral("st");
        else if (last == 2)
            suffix = QStringLiteral("nd");
        else if (last == 3)
            suffix = QStringLiteral("rd");
    }
    return QString::number(n) + suffix;
}

qint64 minutesUntil(const QDateTime &startsAt, const QDateTime &now)
{
    const qint64 minutes = now.secsTo(startsAt) / 60; // truncates towards zero
    // 119 s ahead gives 1; 120 s past gives -2, raised to 0.
    return minutes < 0 ? 0 : minutes;
}

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    // Indexed by the numeric value of span.unit, so the rows must stay in that enum's order.
    static constexpr std::array<std::pair<const char *, const char *>, 7> kNames {{
        {"year", "years"},
        {"month", "months"},
        {"week", "weeks"},
        {"day", "days"},
        {"hour", "hours"},
        {"minute", "minutes"},
        {"second", "seconds"},
    }};
    const TimeSpan span = TimeSpan::between(now, date);
    const auto &[one, many] = kNames[size_t(span.unit)];
    const QString amount = QString::number(span.count) + QLatin1Char(' ') + QLatin1String(span.count == 1 ? one : many);
    return span.past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

} // namespace ph::recorderui::RecorderText
