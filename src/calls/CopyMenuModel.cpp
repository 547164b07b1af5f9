/*
 * Serves a stored list of entries to QML by role or as a map per row, and swaps in new lists
 * through update, which picks the smallest change signal that fits.
 */
#include "calls/CopyMenuModel.h"

#include <algorithm>

namespace ph::calls {

int CopyMenuModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CopyMenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole: return entry.text;
    case ActionRole: return entry.action;
    case EnabledRole: return entry.enabled;
    default: return {};
    }
}

QHash<int, QByteArray> CopyMenuModel::roleNames() const
{
    return {{TextRole, "text"}, {ActionRole, "action"}, {EnabledRole, "enabled"}};
}

QVariantMap CopyMenuModel::get(int row) const
{
    // QML can pass a row that is gone by now; it gets an empty map.
    if (row < 0 || row >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(row);
    return {{QStringLiteral("text"), entry.text},
            {QStringLiteral("action"), entry.action},
            {QStringLiteral("enabled"), entry.enabled}};
}

void CopyMenuModel::update(QList<Entry> entries)
{
    if (entries == m_entries)
        return;
    // The size test must come first, since std::equal reads as many elements of m_entries as
    // entries has.
    const bool sameActions = entries.size() == m_entries.size()
        && std::equal(entries.begin(), entries.end(), m_entries.begin(),
                      [](const Entry &a, const Entry &b) { return a.action == b.action; });
    if (!sameActions) {
        // Compared before the move below replaces the old list; the signal waits until the reset
        // has ended, so its receivers read the new count.
        const bool countChanges = entries.size() != m_entries.size();
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i) == m_entries.at(i))
            continue;
        m_entries[i] = entries.at(i);
        // The action is left out of the roles because this path runs only when actions match row
        // by row.
        emit dataChanged(index(int(i)), index(int(i)), {TextRole, EnabledRole});
    }
}

} // namespace ph::calls

#include "moc_CopyMenuModel.cpp"
