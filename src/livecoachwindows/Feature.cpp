#include "livecoachwindows/Feature.h"

#include "core/AuthManager.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/x11/WindowStates.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/Sequences.h"

#include <memory>

namespace ph::livecoachwindows {

namespace {
struct Shared
{
    std::unique_ptr<platform::x11::WindowStates> windowStates;
    std::unique_ptr<WindowManager> manager;
};

Shared &shared()
{
    static Shared instance;
    return instance;
}
} // namespace

WindowManager *sharedWindowManager()
{
    return shared().manager.get();
}

void registerFeature(shell::FeatureContext &context)
{
    AuthManager *session = &context.session;
    context.launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("live-coach-windows"), [session] {
        Shared &s = shared();
        if (s.manager)
            return;
        s.windowStates = platform::x11::WindowStates::create();
        WindowManager::Options options;
        options.auth = session;
        options.windowStates = s.windowStates.get();
        s.manager = std::make_unique<WindowManager>(std::move(options));
    });

    shell::MonitoringHooks &hooks = context.monitoring;
    hooks.startMonitoring = [](const NetworkClient &client, bool onboardingComplete) {
        if (WindowManager *manager = sharedWindowManager())
            manager->startMonitoring(client, onboardingComplete);
    };
    hooks.stopMonitoring = [] {
        if (WindowManager *manager = sharedWindowManager())
            manager->stopMonitoring();
    };
    hooks.updateWidgetReadiness = [](bool onboardingComplete, bool finishedChecking) {
        if (WindowManager *manager = sharedWindowManager())
            manager->updateWidgetReadiness(onboardingComplete, finishedChecking);
    };
    hooks.toggleWidget = [] {
        if (WindowManager *manager = sharedWindowManager())
            manager->toggleWidget();
    };
    hooks.toggleLiveCanvas = [] {
        if (WindowManager *manager = sharedWindowManager())
            manager->showLiveCanvas();
    };

    // Quitting ends a running call: its capture, sockets and backend record.
    context.terminate.addAsync(shell::TerminatePhase::StopCalls, QStringLiteral("live-call"),
                               [](shell::TerminateSequence::Done done) {
                                   WindowManager *manager = sharedWindowManager();
                                   if (!manager)
                                       return done();
                                   manager->stopCall(std::move(done));
                               });
}

} // namespace ph::livecoachwindows
