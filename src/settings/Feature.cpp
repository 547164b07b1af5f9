#include "settings/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::settings {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.page"), shell::Placement::SettingsPage, QString(),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/DashboardSettingsView.qml"))});
}

} // namespace ph::settings
