#include "workmemory/WorkMemoryTrigger.h"

#include <limits>

namespace ph::workmemory {

namespace {

constexpr double kLongAgo = std::numeric_limits<double>::lowest();

// The end of the last capture, else its firing: events before it are served.
double servedUntil(const WorkMemoryTrigger &trigger)
{
    return trigger.lastFinishedAt ? *trigger.lastFinishedAt : trigger.lastFiredAt.value_or(kLongAgo);
}

} // namespace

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
    if (const std::optional<double> start = lastFiredAt ? lastFiredAt : burstStartedAt) {
        if (now - *start >= ceiling && *lastEventAt > lastFiredAt.value_or(kLongAgo))
            return fire(Fire::Ceiling);
    }
    if (*lastEventAt > servedUntil(*this) && now - *lastEventAt >= quiet)
        return fire(Fire::Quiet);
    return std::nullopt;
}

bool WorkMemoryTrigger::isWaiting() const
{
    if (focusPending)
        return true;
    if (!lastEventAt)
        return false;
    // A ceiling firing needs an event after the last firing, a quiet one an
    // event after the last finished capture; the time comes by itself.
    return *lastEventAt > lastFiredAt.value_or(kLongAgo) || *lastEventAt > servedUntil(*this);
}

} // namespace ph::workmemory
