/*
 * Hooks the calls feature into the app at start-up: it provides a default meeting source if none
 * is set, then registers the QML screen under the Calls tab's key.
 */
#include "calls/Feature.h"

#include "calls/CallsViewState.h"
#include "calls/StoredMeetingSource.h"
#include "dashboard/DashboardTab.h"
#include "recorder/OrvoHistoryStore.h"
#include "recorder/OrvoStores.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::calls {

void registerFeature(shell::FeatureContext &context)
{
    // The meetings recorded on this computer, beside the team's calls.
    if (!CallsViewState::defaultMeetingSource()) {
        // A function-local static, built on first use, so the pointer handed over next stays valid
        // after this function returns.
        static StoredMeetingSource storedMeetings(recorder::OrvoHistoryStore::shared(),
                                                  recorder::OrvoDictionaryStore::shared());
        CallsViewState::setDefaultMeetingSource(&storedMeetings);
    }
    context.screens.add({QStringLiteral("calls.list"), shell::Placement::Tab,
                         dashboard::tabKey(dashboard::DashboardTab::Calls),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Calls/CallsView.qml"))});
}

} // namespace ph::calls
