#pragma once

namespace ph::shell {
struct FeatureContext;
}

namespace ph::livecoachwindows {

class WindowManager;

// Creates the window manager at launch (meeting services), fills the shell's
// monitoring hooks with it and ends a running call when the application quits.
void registerFeature(shell::FeatureContext &context);

// The application's window manager, once the launch created it.
WindowManager *sharedWindowManager();

} // namespace ph::livecoachwindows
