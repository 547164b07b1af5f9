#include "knowledge/Feature.h"

#include "dashboard/DashboardTab.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::knowledge {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("knowledge.root"), shell::Placement::Tab,
                         dashboard::tabKey(dashboard::DashboardTab::Knowledge),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Knowledge/SalesKnowledgeRootView.qml"))});
}

} // namespace ph::knowledge
