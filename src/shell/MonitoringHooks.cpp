/*
 * Runs the installed monitoring callbacks, the main one before the added steps; without a main
 * start no start step runs, whereas stop steps run regardless.
 */
#include "shell/MonitoringHooks.h"

namespace ph::shell {

void MonitoringHooks::start(const NetworkClient &client) const
{
    if (!startMonitoring)
        return;
    startMonitoring(client, true);
    for (const StartStep &step : afterStart)
        step(client, true);
}

void MonitoringHooks::stop() const
{
    if (stopMonitoring)
        stopMonitoring();
    for (const std::function<void()> &step : afterStop)
        step();
}

void MonitoringHooks::updateReadiness() const
{
    if (updateWidgetReadiness)
        updateWidgetReadiness(true, true);
}

} // namespace ph::shell
