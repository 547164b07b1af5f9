#include "shell/MonitoringHooks.h"

namespace ph::shell {

void MonitoringHooks::start(const NetworkClient &client) const
{
    if (startMonitoring)
        startMonitoring(client, true);
}

void MonitoringHooks::stop() const
{
    if (stopMonitoring)
        stopMonitoring();
}

void MonitoringHooks::updateReadiness() const
{
    if (updateWidgetReadiness)
        updateWidgetReadiness(true, true);
}

} // namespace ph::shell
