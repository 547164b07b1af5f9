#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::harness {

// The harnesses that start with the normal launch, in their order: the
// surface preview, the Ask overlay probe, the onboarding walk, the diarizer's
// harnesses, the menu-bar probe and the recorder widget's liveshot. Each
// tests its own switch; a user build reads none.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::harness
