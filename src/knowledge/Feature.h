#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::knowledge {

// Registers the Varoz Izove screen as the knowledge tab's screen.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::knowledge
