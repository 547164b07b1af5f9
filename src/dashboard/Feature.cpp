/*
 * Registers the settings screen under the slot name that tabKey gives its tab, so slot and tab
 * share one source for the name.
 */
#include "dashboard/Feature.h"

#include "dashboard/DashboardTab.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::dashboard {

void registerFeature(shell::FeatureContext &context)
{
    using shell::Placement;
    context.screens.add({QStringLiteral("dashboard.settings"), Placement::Tab, tabKey(DashboardTab::Settings),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Dashboard/SettingsTab.qml"))});
}

} // namespace ph::dashboard
