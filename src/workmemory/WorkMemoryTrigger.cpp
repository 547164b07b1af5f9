#include "workmemory/WorkMemoryTrigger.h"

#include <limits>

namespace ph::workmemory {

QString WorkMemoryTrigger::fireText(Fire fire)
{
    switch (fire) {
    case Fire::Quiet: return QStringLiteral("quiet");
    case Fire::Ceiling: return QStringLiteral("ceiling");
    case Fire::Focus: break;
    }
    return QStringLiteral("focus");
}

void WorkMemoryTrigger::noteFocusChange(double now)
{
    lastEventAt = now;
    burstStartedAt = now;
    focusPending = true;
}

void WorkMemoryTrigger::noteEvent(double now)
{
    lastEventAt = now;
    if (!burstStartedAt)
        burstStartedAt = now;
}

void WorkMemoryTrigger::noteFinished(double now, double newCeiling)
{
    lastFinishedAt = now;
    ceiling = newCeiling;
}

std::optional<WorkMemoryTrigger::Fire> WorkMemoryTrigger::decide(double now)
{
    const auto fire = [&](Fire reason) {
        burstStartedAt.reset();
        lastFiredAt = now;
        return reason;
    };
    if (focusPending) {
        focusPending = false;
        return fire(Fire::Focus);
    }
    if (!lastEventAt)
        return std::nullopt;
    constexpr double kLongAgo = std::numeric_limits<double>::lowest();
    if (const std::optional<double> start = lastFiredAt ? lastFiredAt : burstStartedAt) {
        if (now - *start >= ceiling && *lastEventAt > lastFiredAt.value_or(kLongAgo))
            return fire(Fire::Ceiling);
    }
    const double finished = lastFinishedAt ? *lastFinishedAt : lastFiredAt.value_or(kLongAgo);
    if (*lastEventAt > finished && now - *lastEventAt >= quiet)
        return fire(Fire::Quiet);
    return std::nullopt;
}

} // namespace ph::workmemory
