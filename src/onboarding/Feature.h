#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::onboarding {

// Adds the onboarding route's screen and keeps the onboarding's settings per
// account.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::onboarding
