#include "chat/Feature.h"

#include "chat/ChatViewModel.h"
#include "dashboard/DashboardTab.h"
#include "shell/FeatureContext.h"
#include "shell/ScreenRegistry.h"

namespace ph::chat {

void registerFeature(shell::FeatureContext &context)
{
    ChatEnvironment::current().session = &context.session;
    context.screens.add({QStringLiteral("chat.view"), shell::Placement::Tab,
                         dashboard::tabKey(dashboard::DashboardTab::Ask),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Chat/ChatView.qml"))});
    context.screens.add({QStringLiteral("chat.recents"), shell::Placement::Detail, QStringLiteral("chat-recents"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Chat/ChatRecentsPanel.qml"))});
}

} // namespace ph::chat
