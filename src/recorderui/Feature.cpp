#include "recorderui/Feature.h"

#include "recorderui/RecorderDesktop.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::recorderui {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("recorder.widget"), shell::Placement::Panel, QStringLiteral("recorder"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoWidgetRoot.qml"))});
    context.screens.add({QStringLiteral("recorder.settings"), shell::Placement::SettingsPage, QStringLiteral("orvo"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/RecorderUI/OrvoSettingsView.qml"))});
    // The recorder itself, made by its launch steps; it lives as long as the
    // application, as a child of the terminate sequence.
    new RecorderDesktop(context);
}

} // namespace ph::recorderui
