#include "recorderui/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::recorderui {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("recorder.widget"), shell::Placement::Panel, QStringLiteral("recorder"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoWidgetRoot.qml"))});
    context.screens.add({QStringLiteral("recorder.settings"), shell::Placement::SettingsPage, QStringLiteral("orvo"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoSettingsView.qml"))});
}

} // namespace ph::recorderui
