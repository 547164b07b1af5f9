#include "chat/ChatQuitGuard.h"

#include "chat/ChatHistoryStore.h"

#include <QLoggingCategory>
#include <QQmlEngine>

namespace ph::chat {

namespace {
Q_LOGGING_CATEGORY(lcChatQuit, "com.Tarnwick.Mirel.chat.ChatQuitGuard", QtInfoMsg)
}

ChatQuitGuard::ChatQuitGuard(ChatHistoryStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{ }

ChatQuitGuard &ChatQuitGuard::instance()
{
    static ChatQuitGuard *guard = new ChatQuitGuard(nullptr);
    return *guard;
}

ChatQuitGuard *ChatQuitGuard::create(QQmlEngine *, QJSEngine *)
{
    ChatQuitGuard *guard = &instance();
    QQmlEngine::setObjectOwnership(guard, QQmlEngine::CppOwnership);
    return guard;
}

ChatHistoryStore *ChatQuitGuard::store() const
{
    return m_store ? m_store : ChatHistoryStore::sharedIfMade();
}

bool ChatQuitGuard::mayQuit(std::function<void()> quit)
{
    if (m_losing)
        return true;
    if (m_asking)
        return false;
    ChatHistoryStore *threads = store();
    m_unsavedCount = threads ? threads->saveUnsaved() : 0;
    if (m_unsavedCount == 0)
        return true;
    m_folder = threads->directory();
    m_quit = std::move(quit);
    m_asking = true;
    qCWarning(lcChatQuit) << m_unsavedCount << "conversations could not be written again; the user is asked";
    emit askingChanged();
    return false;
}

void ChatQuitGuard::settleWithoutAsking()
{
    ChatHistoryStore *threads = store();
    if (const int left = threads ? threads->saveUnsaved() : 0; left > 0)
        qCWarning(lcChatQuit) << "ended by the system with" << left << "conversations that could not be written";
    m_losing = true;
    keepOpen(); // the question, if open, is moot
}

void ChatQuitGuard::keepOpen()
{
    if (!m_asking)
        return;
    m_asking = false;
    m_quit = {};
    emit askingChanged();
}

void ChatQuitGuard::quitAnyway()
{
    if (!m_asking)
        return;
    qCWarning(lcChatQuit) << "quitting without" << m_unsavedCount << "conversations, as the user chose";
    m_asking = false;
    m_losing = true;
    emit askingChanged();
    if (auto quit = std::exchange(m_quit, {}))
        quit();
}

} // namespace ph::chat
