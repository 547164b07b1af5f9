/*
 * Holds up quitting while conversations are not on disk. The guard registers two callbacks:
 * question() retries the writes and asks the user only if some still fail, and letGo() makes a
 * last attempt and logs what is left.
 */
#include "chat/ChatQuitGuard.h"

#include "chat/ChatHistoryStore.h"

#include <QLoggingCategory>

#include <utility>

namespace ph::chat {

namespace {
Q_LOGGING_CATEGORY(lcChatQuit, "com.Tarnwick.Mirel.chat.ChatQuitGuard", QtInfoMsg)
}

ChatQuitGuard::ChatQuitGuard(ChatHistoryStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{ }

ChatHistoryStore *ChatQuitGuard::store() const
{
    // Looked up on each call, so a shared store made after this guard is still found. Null means
    // that no store exists, which the callers treat as nothing unsaved.
    return m_store ? m_store : ChatHistoryStore::sharedIfMade();
}

void ChatQuitGuard::addTo(shell::QuitGuards &guards)
{
    // Both callbacks capture this, so the guard has to live for as long as they can be called.
    guards.add(this,
               {[this] { return question(); },
                [this] {
                    letGo();
                }});
}

std::optional<shell::QuitQuestion> ChatQuitGuard::question()
{
    ChatHistoryStore *threads = store();
    const int unsaved = threads ? threads->saveUnsaved() : 0;
    // Asked again whenever another guard's question changes: the log says
    // what changed, not every ask.
    if (std::exchange(m_unsavedAsked, unsaved) != unsaved && unsaved > 0)
        qCWarning(lcChatQuit, "Conversations not written again, the user is asked: %d", unsaved);
    if (unsaved == 0)
        return std::nullopt;
    // threads can't be null here, as a missing store gave 0 above and returned.
    const QString folder = threads->directory();
    // The folder is filled in last, so a "%1" inside its path is not taken for a placeholder.
    const QString what = unsaved > 1
        ? QStringLiteral("%1 conversations in Ask could not be saved to %2.").arg(unsaved).arg(folder)
        : QStringLiteral("A conversation in Ask could not be saved to %1.").arg(folder);
    return shell::QuitQuestion {
        QStringLiteral("Quit and lose a conversation?"),
        what + u' '
            + QStringLiteral("If you quit now, what was not saved is lost. Keep Parleyhound open, make room on the "
                             "disk or let it write to that folder, then quit again: it is saved then.")};
}

void ChatQuitGuard::letGo()
{
    ChatHistoryStore *threads = store();
    if (const int left = threads ? threads->saveUnsaved() : 0; left > 0)
        qCWarning(lcChatQuit) << "quitting without" << left << "conversations that could not be written";
}

} // namespace ph::chat

#include "moc_ChatQuitGuard.cpp"
