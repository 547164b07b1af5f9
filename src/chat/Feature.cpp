#include "chat/Feature.h"

#include "chat/ChatQuitGuard.h"
#include "chat/ChatViewModel.h"
#include "dashboard/DashboardTab.h"
#include "shell/FeatureContext.h"
#include "shell/QuitGuards.h"
#include "shell/ScreenRegistry.h"
#include "shell/Sequences.h"

namespace ph::chat {

void registerFeature(shell::FeatureContext &context)
{
    ChatEnvironment::current().session = &context.session;
    context.screens.add({QStringLiteral("chat.view"), shell::Placement::Tab,
                         dashboard::tabKey(dashboard::DashboardTab::Ask),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Chat/ChatView.qml"))});
    context.screens.add({QStringLiteral("chat.recents"), shell::Placement::Detail, QStringLiteral("chat-recents"),
                         QUrl(QStringLiteral("qrc:/Parleyhound/Chat/ChatRecentsPanel.qml"))});
    // A quit while a conversation could not be saved writes it again, and
    // asks while it still cannot be.
    (new ChatQuitGuard(nullptr, &context.terminate))->addTo(shell::QuitGuards::instance());
}

} // namespace ph::chat
