#pragma once

#include <QDateTime>

#include <array>
#include <cstdlib>

namespace ph {

// The distance from `now` to `date` in its largest whole unit, as "3 days
// ago" or "in 2 hours" say it: years of 365 days, months of 30, weeks, days,
// hours, minutes, seconds. Under a second is 0 seconds.
struct TimeSpan
{
    enum class Unit { Year, Month, Week, Day, Hour, Minute, Second };

    Unit unit = Unit::Second;
    qint64 count = 0;
    bool past = false; // `date` lies before `now`

    static TimeSpan between(const QDateTime &now, const QDateTime &date)
    {
        static constexpr std::array<qint64, 7> kSeconds {365 * 86400, 30 * 86400, 7 * 86400, 86400, 3600, 60, 1};
        const qint64 delta = now.secsTo(date);
        const qint64 magnitude = std::llabs(delta);
        size_t chosen = kSeconds.size() - 1;
        for (size_t i = 0; i < kSeconds.size(); ++i) {
            if (magnitude >= kSeconds[i]) {
                chosen = i;
                break;
            }
        }
        return {Unit(chosen), magnitude / kSeconds[chosen], delta < 0};
    }
};

} // namespace ph
