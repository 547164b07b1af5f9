#include "integrationsui/Feature.h"

#include "integrations/CalendarViewModel.h"
#include "integrations/IntegrationManager.h"
#include "livecoachwindows/Feature.h"
#include "livecoachwindows/WindowManager.h"
#include "shell/FeatureContext.h"
#include "shell/MonitoringHooks.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"

#include <QUrl>

namespace ph::integrationsui {

namespace {

integrations::IntegrationManager *manager()
{
    return integrations::IntegrationManager::shared();
}

// The start of the integrations for a session: the manager and the window
// manager's day model on the session's client (the day model is configured
// once in a run, reconfigured after), the statuses read now and every 30 s.
void startIntegrations(const NetworkClient &client)
{
    integrations::IntegrationManager *integrations = manager();
    if (!integrations)
        return;
    integrations->configure(client);
    if (livecoachwindows::WindowManager *windows = livecoachwindows::sharedWindowManager()) {
        integrations::CalendarViewModel &calendar = windows->calendarVM();
        if (windows->calendarConfigured()) {
            calendar.reconfigure(integrations, client);
        } else {
            calendar.configure(client, integrations);
            windows->setCalendarConfigured(true);
        }
    }
    integrations->fetchStatuses();
    integrations->startStatusPolling();
}

void stopIntegrations()
{
    if (integrations::IntegrationManager *integrations = manager())
        integrations->stopStatusPolling();
    // A preparation poll belongs to the session that started it.
    if (livecoachwindows::WindowManager *windows = livecoachwindows::sharedWindowManager())
        windows->calendarVM().stopPrepPolling();
}

} // namespace

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.integrations"), shell::Placement::SettingsPage,
                         QStringLiteral("integrations"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/IntegrationsUI/IntegrationSettingsView.qml"))});

    QObject *application = &context.terminate;
    context.launch.add(shell::LaunchPhase::MeetingServices, QStringLiteral("integrations"), [application] {
        integrations::IntegrationManager::setShared(new integrations::IntegrationManager(nullptr, application));
    });
    // After the live coach's monitoring has started: its window manager
    // holds the day model.
    context.monitoring.afterStart.push_back([](const NetworkClient &client, bool) { startIntegrations(client); });
    context.monitoring.afterStop.push_back([] { stopIntegrations(); });
}

void handleOAuthCallback(const QUrl &url)
{
    livecoachwindows::WindowManager *windows = livecoachwindows::sharedWindowManager();
    if (windows && windows->calendarVM().integrationManager()) {
        windows->calendarVM().handleOAuthCallback(url);
        return;
    }
    if (integrations::IntegrationManager *integrations = manager())
        integrations->handleOAuthRedirect(url);
}

} // namespace ph::integrationsui
