#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::brief {

// Registers the pre-call brief ("brief"), the home panel ("home") and the
// new-call dialog ("new-call") as the dashboard's detail screens.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::brief
