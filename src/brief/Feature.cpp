/*
 * Adds three QML screens to the context's registry, all placed as details. The QML addresses are
 * plain text that the compiler does not check, so a renamed or moved QML file must be changed here
 * as well.
 */
#include "brief/Feature.h"

#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::brief {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("brief.brief"), shell::Placement::Detail, QStringLiteral("brief"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Brief/CallBriefView.qml"))});
    context.screens.add({QStringLiteral("brief.home"), shell::Placement::Detail, QStringLiteral("home"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Brief/UpcomingActivitiesPanel.qml"))});
    context.screens.add({QStringLiteral("brief.newCall"), shell::Placement::Detail, QStringLiteral("new-call"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Brief/NewCallModal.qml"))});
}

} // namespace ph::brief
