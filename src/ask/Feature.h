#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::ask {

// Adds the Ask overlay's launch step: the overlay armed over the desktop.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::ask
