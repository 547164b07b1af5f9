#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::meetinglibrary {

// Offers a stored meeting's detail screen to the Calls tab's detail pane.
void registerFeature(shell::FeatureContext &context);

} // namespace ph::meetinglibrary
