#include "settings/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::settings {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.page"), shell::Placement::SettingsPage, QString(),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/DashboardSettingsView.qml"))});
    context.screens.add({QStringLiteral("settings.audio"), shell::Placement::SettingsPage, QStringLiteral("widget"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/WidgetSettingsView.qml"))});
    context.screens.add({QStringLiteral("settings.sync"), shell::Placement::SettingsPage, QStringLiteral("sync"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/SyncSettingsView.qml"))});
}

} // namespace ph::settings
