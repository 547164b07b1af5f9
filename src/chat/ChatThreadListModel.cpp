/*
 * Shows the store's search result as list rows, reading from its own copy so that views see steady
 * data between updates. Store signals and a new query lead to sync(), which brings the copy to the
 * new result one row at a time. select(), rename() and remove() change no row themselves; they
 * pass the request to the store, and the rows follow when a store signal runs sync(). Besides the
 * rows, the model remembers which thread was active and which ones were unsaved, because these can
 * change while the thread itself stays equal.
 */
#include "chat/ChatThreadListModel.h"

namespace ph::chat {

using records::ChatThread;

ChatThreadListModel::ChatThreadListModel(ChatHistoryStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
{
    connect(&store, &ChatHistoryStore::threadsChanged, this, &ChatThreadListModel::sync);
    connect(&store, &ChatHistoryStore::activeThreadChanged, this, &ChatThreadListModel::sync);
    connect(&store, &ChatHistoryStore::problemChanged, this, &ChatThreadListModel::sync);
    // Filled directly, without row signals: no view can be attached while the constructor runs.
    m_rows = store.search(m_query);
    m_activeId = store.activeThread().id;
    for (const ChatThread &thread : m_rows) {
        if (!store.isSaved(thread.id))
            m_unsaved.insert(thread.id);
    }
}

int ChatThreadListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent (a row) has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatThreadListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChatThread &thread = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return thread.title.isEmpty() ? QStringLiteral("New chat") : thread.title;
    case IdRole: return ChatThread::idText(thread.id);
    case UpdatedAtRole: return thread.updatedAt;
    case TurnCountRole: return int(thread.turns.size());
    case IsActiveRole: return thread.id == m_activeId;
    case IsSavedRole: return !m_unsaved.contains(thread.id);
    default: return {};
    }
}

QHash<int, QByteArray> ChatThreadListModel::roleNames() const
{
    return {{IdRole, "threadId"},         {TitleRole, "title"},       {UpdatedAtRole, "updatedAt"},
            {TurnCountRole, "turnCount"}, {IsActiveRole, "isActive"}, {IsSavedRole, "isSaved"}};
}

void ChatThreadListModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    sync();
}

// Text that is not a UUID parses to a null id, which goes to the store as it is.
void ChatThreadListModel::select(const QString &id)
{
    if (m_store)
        m_store->selectThread(QUuid::fromString(id));
}

void ChatThreadListModel::rename(const QString &id, const QString &title)
{
    if (m_store)
        m_store->renameThread(QUuid::fromString(id), title);
}

void ChatThreadListModel::remove(const QString &id)
{
    if (m_store)
        m_store->deleteThread(QUuid::fromString(id));
}

void ChatThreadListModel::sync()
{
    if (!m_store)
        return;
    const QList<ChatThread> target = m_store->search(m_query);
    // The old id is kept so that the loop below can repaint both rows a switch touches: the one
    // losing the mark and the one gaining it.
    const QUuid oldActive = std::exchange(m_activeId, m_store->activeThread().id);
    const int before = int(m_rows.size());
    QSet<QUuid> wanted;
    for (const ChatThread &thread : target)
        wanted.insert(thread.id);
    // Removals run from the end, so the rows still to be visited keep their numbers. Afterwards
    // the remaining rows are all wanted ones, and only order, additions and content are left to
    // settle.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!wanted.contains(m_rows.at(row).id)) {
            beginRemoveRows({}, row, row);
            m_unsaved.remove(m_rows.at(row).id);
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    for (int row = 0; row < target.size(); ++row) {
        const ChatThread &thread = target.at(row);
        int found = -1;
        // Rows above `row` already match the target, so the search starts there. With rows A B C
        // and target C A B, C is found at 2 and moved to 0; A and B are then found in place.
        for (int index = row; index < m_rows.size(); ++index) {
            if (m_rows.at(index).id == thread.id) {
                found = index;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, row, row);
            m_rows.insert(row, thread);
            if (!m_store->isSaved(thread.id))
                m_unsaved.insert(thread.id);
            endInsertRows();
            continue;
        }
        if (found != row) {
            // `found` is greater than `row` here, so the move goes upwards and Qt's destination
            // row equals the list index. A downward move would need a destination one higher.
            beginMoveRows({}, found, found, {}, row);
            m_rows.move(found, row);
            endMoveRows();
        }
        const bool activeChanged = (thread.id == oldActive) != (thread.id == m_activeId);
        // Equal values mean disagreement: the row is marked unsaved while the store calls it
        // saved, or the other way round.
        const bool savedChanged = m_unsaved.contains(thread.id) == m_store->isSaved(thread.id);
        if (!(m_rows.at(row) == thread) || activeChanged || savedChanged) {
            m_rows[row] = thread;
            if (m_store->isSaved(thread.id))
                m_unsaved.remove(thread.id);
            else
                m_unsaved.insert(thread.id);
            emit dataChanged(index(row), index(row));
        }
    }
    // Compared once at the end, so one removal and one insertion in the same pass announce no new
    // count.
    if (before != m_rows.size())
        emit countChanged();
}

} // namespace ph::chat

#include "moc_ChatThreadListModel.cpp"
