#pragma once

// When the focused window is worth reading: at once after another application
// comes to the front, after half a second of stillness once it changed, and
// at most once per ceiling period while it keeps changing. A plain value the
// coordinator owns and changes on the main thread; times are monotonic
// seconds.

#include <QString>

#include <optional>

namespace ph::workmemory {

struct WorkMemoryTrigger
{
    // Why a capture fires; stored with the record as its trigger text.
    enum class Fire { Quiet, Ceiling, Focus };
    // "quiet", "ceiling" or "focus".
    static QString fireText(Fire fire);

    double quiet = 0.5;
    double ceiling = 15.0;
    std::optional<double> lastEventAt;
    std::optional<double> burstStartedAt;
    std::optional<double> lastFiredAt;
    std::optional<double> lastFinishedAt;
    bool focusPending = false;

    // Another application came to the front.
    void noteFocusChange(double now);
    // The observed window changed.
    void noteEvent(double now);
    // A capture ended (stored, dropped or refused); the next ceiling.
    void noteFinished(double now, double newCeiling);
    // Whether to capture now; a firing updates the bookkeeping, no firing
    // changes nothing.
    std::optional<Fire> decide(double now);
    // Whether decide may fire later without another event: when not, there
    // is nothing to ask it until the next event.
    bool isWaiting() const;
};

} // namespace ph::workmemory
