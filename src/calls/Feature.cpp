#include "calls/Feature.h"

#include "calls/CallsViewState.h"
#include "dashboard/DashboardTab.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::calls {

void registerFeature(shell::FeatureContext &context)
{
    // Stored meetings come from the recorder's store once it is wired in;
    // until then the list holds the backend calls alone.
    static MemoryMeetingSource noStoredMeetings;
    if (!CallsViewState::defaultMeetingSource())
        CallsViewState::setDefaultMeetingSource(&noStoredMeetings);
    context.screens.add({QStringLiteral("calls.list"), shell::Placement::Tab,
                         dashboard::tabKey(dashboard::DashboardTab::Calls),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Calls/CallsView.qml"))});
}

} // namespace ph::calls
