#include "settings/Feature.h"

#include "intelligence/LocalModelServer.h"
#include "intelligence/LocalModelServerEmbedder.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"
#include "workmemory/SentenceEmbedder.h"

namespace ph::settings {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("settings.page"), shell::Placement::SettingsPage, QString(),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/DashboardSettingsView.qml"))});
    context.screens.add({QStringLiteral("settings.audio"), shell::Placement::SettingsPage, QStringLiteral("widget"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/WidgetSettingsView.qml"))});
    context.screens.add({QStringLiteral("settings.sync"), shell::Placement::SettingsPage, QStringLiteral("sync"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Settings/SyncSettingsView.qml"))});
    // Work memory's sentence vectors come from the local model server the
    // on-device summaries use, when it offers an embedding model; from the
    // dictionary's word senses or the hashed words otherwise.
    context.launch.add(shell::LaunchPhase::WorkMemory, QStringLiteral("work-memory-embedder"), [] {
        workmemory::WorkMemoryEmbedding::shared().setPreferred(
            std::make_unique<intelligence::LocalModelServerEmbedder>(intelligence::LocalModelServer::shared()));
    });
}

} // namespace ph::settings
