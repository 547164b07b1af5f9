#pragma once

#include <functional>
#include <vector>

namespace ph {
class NetworkClient;
}

namespace ph::shell {

// What the shell asks of the live-call window manager, which owns meeting
// monitoring and the floating widget. Unset operations do nothing.
struct MonitoringHooks
{
    using StartStep = std::function<void(const NetworkClient &client, bool onboardingComplete)>;

    // The window manager's own start and stop (its feature sets them).
    StartStep startMonitoring;
    std::function<void()> stopMonitoring;
    // What other features do as monitoring starts and stops (the recorder,
    // the integrations' poll). Each runs after the window manager's own
    // operation, which builds the window manager they may read, in the order
    // added: the order in which the features registered does not matter.
    // Without startMonitoring (a harness launch) none of the started ones runs.
    std::vector<StartStep> afterStart;
    std::vector<std::function<void()>> afterStop;
    std::function<void(bool onboardingComplete, bool finishedChecking)> updateWidgetReadiness;
    // The "Toggle Widget" and "Toggle Live Canvas" commands.
    std::function<void()> toggleWidget;
    std::function<void()> toggleLiveCanvas;
    // Starting and ending a live-coached call for a meeting the recorder's
    // auto-start detected: `startGuidance` answers, on the main thread,
    // whether the listen session started; `stopGuidance` ends the call and
    // returns at once.
    std::function<void(std::function<void(bool started)> done)> startGuidance;
    std::function<void()> stopGuidance;

    void start(const NetworkClient &client) const;
    void stop() const;
    void updateReadiness() const;
};

} // namespace ph::shell
