#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::workmemoryui {

// Registers the work memory pane as the settings page "workmemory", and
// work memory's launch and terminate steps.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::workmemoryui
