#include "recorderui/RecorderText.h"

#include <array>
#include <cstdlib>

namespace ph::recorderui::RecorderText {

QString ordinal(qint64 n)
{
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
    return minutes < 0 ? 0 : minutes;
}

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    struct Unit
    {
        qint64 seconds;
        const char *one;
        const char *many;
    };
    static constexpr std::array<Unit, 7> units {{
        {365 * 86400, "year", "years"},
        {30 * 86400, "month", "months"},
        {7 * 86400, "week", "weeks"},
        {86400, "day", "days"},
        {3600, "hour", "hours"},
        {60, "minute", "minutes"},
        {1, "second", "seconds"},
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
    const QString amount
        = QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? chosen->one : chosen->many);
    return delta < 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

} // namespace ph::recorderui::RecorderText
