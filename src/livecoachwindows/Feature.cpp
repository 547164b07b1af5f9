#include "livecoachwindows/Feature.h"

#include "core/AuthManager.h"
#include "livecoachwindows/WindowManager.h"
#include "platform/x11/WindowStates.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/Sequences.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace ph::livecoachwindows {

namespace {
struct Shared
{
    std::unique_ptr<platform::x11::WindowStates> windowStates;
    QPointer<WindowManager> manager;
    std::function<void()> create; // set by the launch
};

Shared &shared()
{
    static Shared instance;
    return instance;
}
} // namespace

WindowManager *sharedWindowManager()
{
    return shared().manager.data();
}

namespace {
WindowManager *windowManagerBuilt()
{
    Shared &s = shared();
    if (!s.manager && s.create)
        s.create();
    return s.manager.data();
}
} // namespace

WindowManager *windowManager()
{
    return windowManagerBuilt();
}

void registerFeature(shell::FeatureContext &context)
{
    AuthManager *session = &context.session;
    // The window manager lives as long as the application that launched it
    // (its terminate sequence stands for that lifetime). The launch step arms
    // it; it is built when monitoring first starts or a panel is first asked
    // for, so nothing of it runs before the user is signed in.
    QObject *application = &context.terminate;
    context.launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("live-coach-windows"),
                       [session, application] {
                           Shared &s = shared();
                           s.create = [session, application] {
                               Shared &shared_ = shared();
                               if (!shared_.windowStates)
                                   shared_.windowStates = platform::x11::WindowStates::create();
                               WindowManager::Options options;
                               options.auth = session;
                               options.windowStates = shared_.windowStates.get();
                               shared_.manager = new WindowManager(std::move(options), application);
                           };
                       });

    shell::MonitoringHooks &hooks = context.monitoring;
    hooks.startMonitoring = [](const NetworkClient &client, bool onboardingComplete) {
        if (WindowManager *manager = windowManagerBuilt())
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
        if (WindowManager *manager = windowManagerBuilt())
            manager->toggleWidget();
    };
    hooks.toggleLiveCanvas = [] {
        if (WindowManager *manager = windowManagerBuilt())
            manager->showLiveCanvas();
    };
    // A detected meeting's live call. The window manager exists once
    // monitoring started (signed in and onboarded); before that no call starts.
    hooks.startGuidance = [](std::function<void(bool)> done) {
        WindowManager *manager = sharedWindowManager();
        if (!manager)
            return done(false);
        manager->startListening(std::move(done));
    };
    hooks.stopGuidance = [] {
        if (WindowManager *manager = sharedWindowManager())
            manager->stopCall();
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
