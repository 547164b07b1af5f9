#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::dictation {

// Arms dictation at launch when it is switched on (or PH_MIREL=1), follows the
// switch from then on, and disarms before the application quits.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::dictation
