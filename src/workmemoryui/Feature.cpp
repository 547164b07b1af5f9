#include "workmemoryui/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::workmemoryui {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.workmemory"), shell::Placement::SettingsPage,
                         QStringLiteral("workmemory"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/WorkMemoryUI/WorkMemorySettingsView.qml"))});
}

} // namespace ph::workmemoryui
