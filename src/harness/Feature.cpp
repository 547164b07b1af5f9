#include "harness/Feature.h"

#include "harness/DiarizerSelfTest.h"
#include "harness/MenuBarProbe.h"
#include "harness/OnboardingWalk.h"
#include "harness/preview/PreviewLaunch.h"
#include "shell/FeatureContext.h"
#include "shell/Sequences.h"

namespace ph::harness {

void registerFeature(shell::FeatureContext &context)
{
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("surface-preview"),
                       [] { PreviewLaunch::launchIfRequested(); });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("onboarding-walk"),
                       [] { OnboardingWalk::startIfRequested(); });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("diarizer-harness"),
                       [] { DiarizerSelfTest::runIfRequested(); });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("menu-bar-probe"),
                       [] { MenuBarProbe::scheduleIfRequested(); });
}

} // namespace ph::harness
