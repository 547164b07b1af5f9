#pragma once

// The fixed backend data the screens show while a fixture route is open: five
// past calls and one finished call's summary. Both are written as JSON and
// read back by the records' own decoders, as the backend's answers are.

#include "records/CallList.h"
#include "records/CallSummary.h"

#include <QList>

#include <optional>

namespace ph {
class Clock;
}

namespace ph::harness {

// The first min(limit, 5) of five past calls, newest first (ids 1 to 5), the
// newest starting four hours before `clock`'s now (Clock::shared() when none),
// each one a day before the previous one. A negative limit counts as 0.
QList<records::CallListItem> fixtureCalls(qsizetype limit, const Clock *clock = nullptr);

// A finished call's summary whose commitments follow "PH_SURFACE_COMMITMENTS":
// absent or "ok", six commitments with the state "ok"; "legacy", no summary;
// any other value, no commitments and that value, verbatim, as the state.
std::optional<records::CallSummary> fixtureCallSummary();
// The same for a given switch value (none: the switch is absent).
std::optional<records::CallSummary> fixtureCallSummary(const std::optional<QString> &commitments);

} // namespace ph::harness
