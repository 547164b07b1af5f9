#pragma once

// For window tests that show one feature's screens without the application:
// the feature registers into the process's screen registry, and its launch
// and terminate steps and monitoring hooks are dropped.

#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"

namespace ph::test {

inline void registerFeatureScreens(AuthManager &session, void (*registerFeature)(shell::FeatureContext &))
{
    shell::LaunchSequence launch;
    shell::TerminateSequence terminate;
    shell::MonitoringHooks hooks;
    shell::FeatureContext context {session, launch, terminate, hooks, shell::ScreenRegistry::instance()};
    registerFeature(context);
}

} // namespace ph::test
