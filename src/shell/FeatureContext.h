#pragma once

namespace ph {
class AuthManager;
}

namespace ph::shell {

class LaunchSequence;
class ScreenRegistry;
class TerminateSequence;
struct MonitoringHooks;

// What a feature module gets when the application starts: the places where it
// adds its screens, its launch and terminate steps, and the hooks it fills.
// What a feature makes at launch lives as long as the application: as a
// child of `terminate`, which the application owns and which deletes its
// children last made first.
// Each feature that declares REGISTER in its CMakeLists defines
//     void ph::<feature>::registerFeature(ph::shell::FeatureContext &);
// and the application calls every one of them before the launch sequence runs.
struct FeatureContext
{
    AuthManager &session;
    LaunchSequence &launch;
    TerminateSequence &terminate;
    MonitoringHooks &monitoring;
    ScreenRegistry &screens;
    // A developer's harness launch runs beside the user's copy: it starts
    // nothing that records, captures or writes the user's stores.
    bool harnessLaunch = false;
};

} // namespace ph::shell
