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
// The same, built now when the launch armed it and nothing built it yet (the
// onboarding's calendar step wires the application's calendar model).
WindowManager *windowManager();

} // namespace ph::livecoachwindows
