#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::settings {

// Registers the settings page and the panes this module owns with the
// settings tab.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::settings
