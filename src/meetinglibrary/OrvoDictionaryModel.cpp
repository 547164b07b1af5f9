/*
 * Mirrors a dictionary store's corrections as list rows. The rows are a copy of the store's list,
 * refreshed whenever the store signals a change, so a view can read them between signals. A
 * removal goes to the store first, and the copy changes only when entriesChanged() finds that the
 * two lists differ. That comparison also picks between a single row removal and a full reset.
 */
#include "meetinglibrary/OrvoDictionaryModel.h"

#include "recorder/OrvoStores.h"

namespace ph::meetinglibrary {

using recorder::OrvoVocabulary::Entry;

OrvoDictionaryModel::OrvoDictionaryModel(QObject *parent)
    : OrvoDictionaryModel(recorder::OrvoDictionaryStore::shared(), parent)
{ }

OrvoDictionaryModel::OrvoDictionaryModel(recorder::OrvoDictionaryStore &store, QObject *parent)
    : QAbstractListModel(parent)
{
    setStore(store);
}

int OrvoDictionaryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant OrvoDictionaryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case HeardRole: return entry.from;
    case WrittenRole: return entry.to;
    case AnyCaseRole: return entry.caseInsensitive;
    default: return {};
    }
}

QHash<int, QByteArray> OrvoDictionaryModel::roleNames() const
{
    return {{HeardRole, "heard"}, {WrittenRole, "written"}, {AnyCaseRole, "anyCase"}};
}

QObject *OrvoDictionaryModel::storeObject() const
{
    return m_store;
}

// An object of another type, or null, leaves the present store in place.
void OrvoDictionaryModel::setStoreObject(QObject *store)
{
    if (auto *dictionary = qobject_cast<recorder::OrvoDictionaryStore *>(store))
        setStore(*dictionary);
}

void OrvoDictionaryModel::setStore(recorder::OrvoDictionaryStore &store)
{
    if (m_store == &store)
        return;
    // The old store must stop driving the rows before the new one is connected; on the first call
    // the connection is empty and this does nothing.
    disconnect(m_connection);
    m_store = &store;
    m_connection
        = connect(&store, &recorder::OrvoDictionaryStore::entriesChanged, this, &OrvoDictionaryModel::entriesChanged);
    entriesChanged();
    emit storeChanged();
}

bool OrvoDictionaryModel::remove(int row)
{
    if (!m_store || row < 0 || row >= count())
        return false;
    if (!m_store->remove(m_entries.at(row).id)) {
        setError(QStringLiteral("Couldn't save that change"));
        // The store kept the entry, as the file does.
        entriesChanged();
        return false;
    }
    setError({});
    return true;
}

void OrvoDictionaryModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void OrvoDictionaryModel::entriesChanged()
{
    if (!m_store)
        return;
    const QList<Entry> &now = m_store->entries();
    // A signal that changed nothing in the list ends here, so views keep their selection and
    // scroll position.
    if (now == m_entries)
        return;
    const int before = count();
    // One removed entry is one removed row; anything else is a new list.
    if (now.size() == m_entries.size() - 1) {
        qsizetype gone = 0;
        while (gone < now.size() && now.at(gone) == m_entries.at(gone))
            ++gone;
        // With A, B, C becoming A, C the scan stops at 1, and the new tail C equals the old list
        // from index 2, so row 1 went. When the last row went, both tails are empty and match. A
        // list that is one shorter but edited elsewhere fails this test and is reset.
        if (std::equal(now.cbegin() + gone, now.cend(), m_entries.cbegin() + gone + 1)) {
            beginRemoveRows({}, int(gone), int(gone));
            m_entries = now;
            endRemoveRows();
            emit countChanged();
            return;
        }
    }
    beginResetModel();
    m_entries = now;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

} // namespace ph::meetinglibrary

#include "moc_OrvoDictionaryModel.cpp"
