#include "chat/ChatRecents.h"

#include "chat/ChatViewModel.h"
#include "core/Clock.h"
#include "dashboard/DashboardState.h"

namespace ph::chat {

ChatRecents::ChatRecents(QObject *parent)
    : QObject(parent)
    , m_store(ChatEnvironment::current().store ? *ChatEnvironment::current().store : ChatHistoryStore::shared())
    , m_threads(new ChatThreadListModel(m_store, this))
{
    connect(&m_store, &ChatHistoryStore::threadsChanged, this, &ChatRecents::savedThreadsChanged);
    connect(&m_store, &ChatHistoryStore::problemChanged, this, &ChatRecents::problemChanged);
}

bool ChatRecents::hasSavedThreads() const
{
    return !m_store.threads().isEmpty();
}

void ChatRecents::open(const QString &id)
{
    if (m_dashState && m_dashState->tab() != dashboard::DashboardTab::Ask)
        m_dashState->setTab(dashboard::DashboardTab::Ask);
    const QUuid uuid = QUuid::fromString(id);
    if (uuid != m_store.activeThread().id)
        m_store.selectThread(uuid);
}

void ChatRecents::newChat()
{
    m_store.stashActiveDraft();
    Clock &clock = ChatEnvironment::current().clock ? *ChatEnvironment::current().clock : Clock::shared();
    m_store.setActiveThread(records::ChatThread::blank(clock.now()));
}

} // namespace ph::chat

#include "moc_ChatRecents.cpp"
