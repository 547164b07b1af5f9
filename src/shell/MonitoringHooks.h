#pragma once

#include <functional>

namespace ph {
class NetworkClient;
}

namespace ph::shell {

// What the shell asks of the live-call window manager, which owns meeting
// monitoring and the floating widget. Unset operations do nothing.
struct MonitoringHooks
{
    std::function<void(const NetworkClient &client, bool onboardingComplete)> startMonitoring;
    std::function<void()> stopMonitoring;
    std::function<void(bool onboardingComplete, bool finishedChecking)> updateWidgetReadiness;
    // The "Toggle Widget" and "Toggle Live Canvas" commands.
    std::function<void()> toggleWidget;
    std::function<void()> toggleLiveCanvas;

    void start(const NetworkClient &client) const;
    void stop() const;
    void updateReadiness() const;
};

} // namespace ph::shell
