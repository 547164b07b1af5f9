/*
 * Shows a copy of the store's corrections as rows and carries edits to the store. add and remove
 * change the store first and the rows only once saving has worked, so after a failure the rows
 * stand as they were. Meanwhile m_changing makes storeChanged ignore the signals their own edits
 * cause; a change from elsewhere finds it unset and resets the rows.
 */
#include "recorderui/OrvoDictionaryModel.h"

#include "recorder/OrvoStores.h"
#include "recorderui/RecorderUi.h"

#include <algorithm>

namespace ph::recorderui {

using recorder::OrvoVocabulary::Entry;

namespace {

const QString kNotSaved = QStringLiteral("The dictionary file could not be written, so the change was not kept.");

} // namespace

OrvoDictionaryModel::OrvoDictionaryModel(QObject *parent)
    : OrvoDictionaryModel(RecorderUi::instance().dictionary(), parent)
{ }

// The rows are copied at once and the store is held by a QPointer: if the store is destroyed
// first, add and remove return false while the rows stay readable.
OrvoDictionaryModel::OrvoDictionaryModel(recorder::OrvoDictionaryStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(&store)
    , m_entries(store.entries())
{
    connect(&store, &recorder::OrvoDictionaryStore::entriesChanged, this, &OrvoDictionaryModel::storeChanged);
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

bool OrvoDictionaryModel::add(const QString &heard, const QString &written, bool anyCase)
{
    if (!m_store)
        return false;
    if (heard.trimmed().isEmpty() || written.trimmed().isEmpty()) {
        setError(QStringLiteral("Write both the word as it is heard and as it should read."));
        return false;
    }
    m_changing = true;
    const bool saved = m_store->add(heard, written, anyCase);
    m_changing = false;
    if (!saved) {
        setError(kNotSaved);
        return false;
    }
    setError({});
    const QList<Entry> &now = m_store->entries();
    // Relies on the store having put the added correction first. The search below uses the texts
    // as stored, not the arguments.
    const Entry &added = now.first();
    // The id is left out, so an identical correction is found whatever its id.
    const auto same = [&added](const Entry &entry) {
        return entry.from == added.from && entry.to == added.to && entry.caseInsensitive == added.caseInsensitive;
    };
    // Three cases follow. With rows A, B, C, adding D inserts row 0, adding C again moves row 2 to
    // the top, and adding A again leaves the order alone. The row number is taken before m_entries
    // is replaced, which ends the iterator's validity.
    const auto existing = std::find_if(m_entries.cbegin(), m_entries.cend(), same);
    if (existing == m_entries.cend()) {
        beginInsertRows({}, 0, 0);
        m_entries = now;
        endInsertRows();
        emit countChanged();
    } else if (const int row = int(existing - m_entries.cbegin()); row > 0) {
        beginMoveRows({}, row, row, {}, 0);
        m_entries = now;
        endMoveRows();
    } else {
        // Qt refuses to move a row onto its own place, so here only the copy is renewed.
        m_entries = now;
    }
    return true;
}

bool OrvoDictionaryModel::remove(int row)
{
    // A row out of range or a store already gone gives false and leaves the error text as it was.
    if (!m_store || row < 0 || row >= count())
        return false;
    const QList<Entry> before = m_store->entries();
    QList<Entry> after = before;
    // The entry is matched by id, not by position in the store. m_entries still holds the old rows
    // here, so the row number is valid.
    after.removeIf([&](const Entry &entry) { return entry.id == m_entries.at(row).id; });
    // The flag covers the rollback too. A reset from storeChanged in between would drop the row
    // before beginRemoveRows announces its removal.
    m_changing = true;
    m_store->setEntries(after);
    const bool saved = m_store->save();
    // A failed write leaves the store as it was, so later transcripts keep
    // applying what the file still holds.
    if (!saved)
        m_store->setEntries(before);
    m_changing = false;
    if (!saved) {
        setError(kNotSaved);
        return false;
    }
    setError({});
    beginRemoveRows({}, row, row);
    m_entries = after;
    endRemoveRows();
    emit countChanged();
    return true;
}

void OrvoDictionaryModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}

void OrvoDictionaryModel::storeChanged()
{
    if (m_changing || !m_store)
        return;
    // Someone else replaced the list: show it whole.
    const int before = count();
    beginResetModel();
    m_entries = m_store->entries();
    endResetModel();
    if (count() != before)
        emit countChanged();
}

} // namespace ph::recorderui
