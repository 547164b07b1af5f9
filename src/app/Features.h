#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::app {

// Calls the registration of every feature module linked into the application
// (generated at configure time from the modules' CMake declarations).
void registerFeatures(shell::FeatureContext &context);

} // namespace ph::app
