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
};

} // namespace ph::shell
