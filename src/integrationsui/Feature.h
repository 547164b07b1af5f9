#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::integrationsui {

// Registers the integrations pane as the settings page "integrations".
void registerFeature(shell::FeatureContext &context);

} // namespace ph::integrationsui
