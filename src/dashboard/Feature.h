#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::dashboard {

// Adds the dashboard's own screen: the settings tab, whose
// page comes from the settings pages registered for its sub-page keys.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::dashboard
