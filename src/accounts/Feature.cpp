/*
 * Adds one screen to the registry held by the context, filed under the accounts tab's key, with
 * the address of its QML view.
 */
#include "accounts/Feature.h"

#include "dashboard/DashboardTab.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::accounts {

void registerFeature(shell::FeatureContext &context)
{
    context.screens.add({QStringLiteral("accounts.root"), shell::Placement::Tab,
                         dashboard::tabKey(dashboard::DashboardTab::Accounts),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Accounts/AccountsRootView.qml"))});
}

} // namespace ph::accounts
