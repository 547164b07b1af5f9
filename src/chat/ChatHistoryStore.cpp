/*
 * Keeps the chat threads in one sorted list and stores them in one file apiece. load() fills the
 * list at construction; after that new turns, titles and retries go through save(), which writes,
 * notes the outcome in m_unsaved, relists the thread through list() and then settles the problem
 * sentence. The active thread is a separate copy, which list() and deleteThread() bring into line
 * with the list. Once seed() has run, the file steps are skipped while the list and the signals
 * work as before.
 */
#include "chat/ChatHistoryStore.h"

#include "core/Clock.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChatHistory, "com.Tarnwick.Mirel.chat.ChatHistoryStore", QtInfoMsg)

namespace ph::chat {

using records::ChatThread;

// m_activeThread is built from m_clock, so m_clock has to stay declared before it. load() picks no
// active thread, so the blank one made here is active at the start.
ChatHistoryStore::ChatHistoryStore(const std::optional<QString> &directory, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_dir(directory.value_or(defaultDirectory()))
    , m_clock(clock ? *clock : Clock::shared())
    , m_activeThread(ChatThread::blank(m_clock.now()))
{
    if (!platform::Folders::ensurePrivateDirectory(m_dir))
        qCWarning(lcChatHistory) << "the chat threads folder could not be made";
    load();
}

namespace {
ChatHistoryStore *g_shared = nullptr;
}

ChatHistoryStore &ChatHistoryStore::shared()
{
    static ChatHistoryStore *store = g_shared = new ChatHistoryStore();
    return *store;
}

ChatHistoryStore *ChatHistoryStore::sharedIfMade()
{
    return g_shared;
}

// Works on copies of the set and the list, because save() changes m_unsaved and reorders m_threads
// while the loop runs. With three unsaved threads of which one can now be written, save() takes
// that id out and the answer is 2.
int ChatHistoryStore::saveUnsaved()
{
    const QSet<QUuid> unsaved = m_unsaved;
    for (const ChatThread &thread : QList<ChatThread>(m_threads)) {
        if (unsaved.contains(thread.id))
            save(thread);
    }
    return int(m_unsaved.size());
}

QString ChatHistoryStore::defaultDirectory()
{
    return platform::Folders::appData() + QStringLiteral("/ChatThreads");
}

QString ChatHistoryStore::filePath(const QUuid &id) const
{
    // load() builds the same name from the id inside the file and skips a mismatch, so a change to
    // this pattern has to be made there too.
    return m_dir + u'/' + ChatThread::idText(id) + QStringLiteral(".json");
}

void ChatHistoryStore::load()
{
    const QDir dir(m_dir);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QList<ChatThread> loaded;
    for (const QString &name : names) {
        // This test ignores case and the next one does not: "x.json.tmp" is passed over uncounted,
        // while "x.JSON" gets through here, fails the exact test and adds to m_skippedAtLoad.
        if (!name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
            continue; // not a thread file (the atomic writer's leftovers among them)
        QFile file(dir.filePath(name));
        std::optional<ChatThread> thread;
        if (name.endsWith(QStringLiteral(".json")) && file.open(QIODevice::ReadOnly)) {
            const auto decoded = records::decode<ChatThread>(QByteArrayView(file.readAll()));
            // Only the file named after the thread's own id holds it.
            if (decoded && name == ChatThread::idText(decoded->id) + QStringLiteral(".json"))
                thread = *decoded;
        }
        if (thread)
            loaded.append(*thread);
        else
            ++m_skippedAtLoad;
    }
    m_threads = loaded;
    sortThreads();
    if (m_skippedAtLoad > 0)
        qCWarning(lcChatHistory) << m_skippedAtLoad << "chat thread files left out";
    qCDebug(lcChatHistory) << m_threads.size() << "chat threads loaded";
}

void ChatHistoryStore::sortThreads()
{
    std::stable_sort(m_threads.begin(), m_threads.end(), &ChatThread::recencyBefore);
}

void ChatHistoryStore::setActiveThread(const ChatThread &thread)
{
    if (thread == m_activeThread)
        return;
    m_activeThread = thread;
    emit activeThreadChanged();
}

bool ChatHistoryStore::save(const ChatThread &thread)
{
    // A seeded store counts as written, because || stops before the disk is touched. m_unsaved is
    // updated before list() emits threadsChanged, so a slot that asks isSaved() gets the outcome
    // of this write.
    const bool written = m_seeded || platform::Folders::writePrivateFile(filePath(thread.id), thread.toFileBytes());
    if (!written) {
        qCWarning(lcChatHistory) << "a chat thread could not be written";
        m_unsaved.insert(thread.id);
    } else {
        m_unsaved.remove(thread.id);
    }
    // Listed either way: the conversation stays on screen while the
    // application runs, and the next save of it tries the file again.
    list(thread);
    settleProblem();
    return written;
}

// The argument must not refer to an element of m_threads, since the removal would destroy it
// before prepend() copies it. Prepending before a stable sort puts the thread ahead of others that
// compare equal to it.
void ChatHistoryStore::list(const ChatThread &thread)
{
    m_threads.removeIf([&](const ChatThread &each) { return each.id == thread.id; });
    m_threads.prepend(thread);
    sortThreads();
    emit threadsChanged();
    if (m_activeThread.id == thread.id)
        setActiveThread(thread);
}

void ChatHistoryStore::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void ChatHistoryStore::settleProblem()
{
    // Looks at m_unsaved alone, so one write that works does not clear the sentence while another
    // thread is still unwritten.
    setProblem(m_unsaved.isEmpty() ? QString()
                                   : tr("Couldn't save this conversation. It stays here until Parleyhound quits."));
}

bool ChatHistoryStore::saveActiveThread(const QList<records::ChatStoredTurn> &turns, const QString &draft)
{
    ChatThread thread = m_activeThread;
    thread.turns = turns;
    thread.draft = draft;
    thread.updatedAt = QDateTime::fromMSecsSinceEpoch(m_clock.now().toMSecsSinceEpoch(), QTimeZone::utc());
    if (thread.title.isEmpty()) {
        if (const auto title = ChatThread::titleFromTurns(turns))
            thread.title = *title;
    }
    // The id is unchanged, so save() reaches setActiveThread() through list(); that is how the new
    // turns and draft get into m_activeThread.
    return save(thread);
}

void ChatHistoryStore::renameThread(const QUuid &id, const QString &title)
{
    const auto entry
        = std::find_if(m_threads.cbegin(), m_threads.cend(), [&](const ChatThread &each) { return each.id == id; });
    const QString trimmed = title.trimmed();
    if (entry == m_threads.cend() || trimmed.isEmpty())
        return;
    // A copy, because save() removes the entry from m_threads and the iterator would dangle.
    // updatedAt is left alone, so a rename does not count as recent activity.
    ChatThread renamed = *entry;
    renamed.title = trimmed;
    save(renamed);
}

bool ChatHistoryStore::deleteThread(const QUuid &id)
{
    if (!m_seeded) {
        // A file that was never written (or is gone already) is no failure;
        // one that stays would bring the thread back at the next start.
        const QString path = filePath(id);
        // remove() also fails for a file that is not there, hence the second check. Returning
        // before the list is touched keeps the entry in step with the file that stayed.
        if (!QFile::remove(path) && QFileInfo::exists(path)) {
            qCWarning(lcChatHistory) << "a chat thread's file could not be removed";
            setProblem(tr("Couldn't delete this conversation: its file could not be removed."));
            return false;
        }
    }
    m_unsaved.remove(id);
    if (m_threads.removeIf([&](const ChatThread &each) { return each.id == id; }) > 0)
        emit threadsChanged();
    if (m_activeThread.id == id)
        setActiveThread(m_threads.isEmpty() ? ChatThread::blank(m_clock.now()) : m_threads.front());
    settleProblem();
    return true;
}

void ChatHistoryStore::selectThread(const QUuid &id)
{
    const auto entry
        = std::find_if(m_threads.cbegin(), m_threads.cend(), [&](const ChatThread &each) { return each.id == id; });
    if (entry == m_threads.cend())
        return;
    const ChatThread selected = *entry;
    stashActiveDraft();
    setActiveThread(selected);
}

// An active thread that was never saved has no entry here, and its draft is then kept nowhere but
// in m_activeThread.
void ChatHistoryStore::stashActiveDraft()
{
    for (ChatThread &thread : m_threads) {
        if (thread.id == m_activeThread.id) {
            if (thread.draft != m_activeThread.draft) {
                thread.draft = m_activeThread.draft;
                emit threadsChanged();
            }
            return;
        }
    }
}

QList<ChatThread> ChatHistoryStore::search(const QString &query) const
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return m_threads;
    QList<ChatThread> found;
    for (const ChatThread &thread : m_threads) {
        bool matches = thread.title.toLower().contains(needle);
        for (qsizetype index = 0; !matches && index < thread.turns.size(); ++index)
            matches = thread.turns.at(index).text.toLower().contains(needle);
        if (matches)
            found.append(thread);
    }
    return found;
}

void ChatHistoryStore::seed(const QList<ChatThread> &threads)
{
    // Nothing in this class sets the flag back. m_unsaved is emptied along with it, so
    // saveUnsaved() has nothing left to retry.
    m_seeded = true;
    m_unsaved.clear();
    setProblem(QString());
    m_threads = threads;
    sortThreads();
    emit threadsChanged();
    setActiveThread(m_threads.isEmpty() ? ChatThread::blank(m_clock.now()) : m_threads.front());
}

} // namespace ph::chat

#include "moc_ChatHistoryStore.cpp"
