#include "harness/Feature.h"

#include "ask/AskOverlayController.h"
#include "harness/AskOverlayProbe.h"
#include "harness/DiarizerSelfTest.h"
#include "harness/Liveshot.h"
#include "harness/MenuBarProbe.h"
#include "harness/OnboardingWalk.h"
#include "harness/preview/PreviewLaunch.h"
#include "shell/FeatureContext.h"
#include "shell/Sequences.h"

#include <QCoreApplication>

namespace ph::harness {

void registerFeature(shell::FeatureContext &context)
{
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("surface-preview"),
                       [] { PreviewLaunch::launchIfRequested(); });
    // "PH_ASK_PROBE=1" opens the Ask overlay (made by the launch step
    // "ask-overlay"), checks its window and ends the process with the
    // result. A probe's launch is a harness launch: its session is the
    // harness session, never the user's.
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("ask-probe"), [&session = context.session] {
        ask::AskOverlayController *overlay = ask::AskOverlayController::shared();
        if (!AskOverlayProbe::isRequested() || !overlay)
            return;
        AskOverlayProbe::run(*overlay, session, [](int status) { QCoreApplication::exit(status); });
    });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("onboarding-walk"),
                       [] { OnboardingWalk::startIfRequested(); });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("diarizer-harness"),
                       [] { DiarizerSelfTest::runIfRequested(); });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("menu-bar-probe"),
                       [] { MenuBarProbe::scheduleIfRequested(); });
    context.launch.add(shell::LaunchPhase::HarnessHooks, QStringLiteral("recorder-liveshot"),
                       [] { Liveshot::startIfRequested(); });
}

} // namespace ph::harness
