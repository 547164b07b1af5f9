#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::calls {

// Puts the calls screen in the dashboard's Calls tab.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::calls
