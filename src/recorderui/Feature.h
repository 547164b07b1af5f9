#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::recorderui {

// Puts the recorder's widget in the floating panel and the "Meeting capture"
// page in the settings, and adds the recorder's launch and terminate steps
// (RecorderDesktop).
void registerFeature(shell::FeatureContext &context);

} // namespace ph::recorderui
