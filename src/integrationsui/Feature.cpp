#include "integrationsui/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::integrationsui {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.integrations"), shell::Placement::SettingsPage,
                         QStringLiteral("integrations"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/IntegrationsUI/IntegrationSettingsView.qml"))});
}

} // namespace ph::integrationsui
