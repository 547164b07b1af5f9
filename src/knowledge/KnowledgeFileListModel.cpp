#include "knowledge/KnowledgeFileListModel.h"

#include <QSet>

namespace ph::knowledge {

KnowledgeFileListModel::KnowledgeFileListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int KnowledgeFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant KnowledgeFileListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const records::KnowledgeItem &item = m_items.at(index.row());
    switch (role) {
    case KnowledgeUuidRole: return item.knowledgeUuid;
    case Qt::DisplayRole:
    case DisplayNameRole: return displayName(item);
    case IsIndexedRole: return item.isIndexed;
    case CreatedTextRole: return item.displayDate();
    default: return {};
    }
}

QHash<int, QByteArray> KnowledgeFileListModel::roleNames() const
{
    return {{KnowledgeUuidRole, "knowledgeUuid"},
            {DisplayNameRole, "displayName"},
            {IsIndexedRole, "isIndexed"},
            {CreatedTextRole, "createdText"}};
}

bool KnowledgeFileListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_canFetchMore && m_canFetchMore();
}

void KnowledgeFileListModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid() && m_fetchMore)
        m_fetchMore();
}

void KnowledgeFileListModel::setPaging(std::function<bool()> canFetchMore, std::function<void()> fetchMore)
{
    m_canFetchMore = std::move(canFetchMore);
    m_fetchMore = std::move(fetchMore);
}

void KnowledgeFileListModel::replace(const QList<records::KnowledgeItem> &items)
{
    beginResetModel();
    m_items.clear();
    QSet<QString> seen;
    for (const records::KnowledgeItem &item : items) {
        if (!seen.contains(item.knowledgeUuid)) {
            seen.insert(item.knowledgeUuid);
            m_items.append(item);
        }
    }
    endResetModel();
}

void KnowledgeFileListModel::append(const QList<records::KnowledgeItem> &items)
{
    QList<records::KnowledgeItem> fresh;
    for (const records::KnowledgeItem &item : items) {
        const bool listed = indexOf(item.knowledgeUuid) >= 0
            || std::any_of(fresh.cbegin(), fresh.cend(), [&](const records::KnowledgeItem &other) {
                                return other.knowledgeUuid == item.knowledgeUuid;
                            });
        if (!listed)
            fresh.append(item);
    }
    if (fresh.isEmpty())
        return;
    const int first = int(m_items.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    m_items.append(fresh);
    endInsertRows();
}

void KnowledgeFileListModel::prepend(const records::KnowledgeItem &item)
{
    if (indexOf(item.knowledgeUuid) >= 0)
        return;
    beginInsertRows({}, 0, 0);
    m_items.prepend(item);
    endInsertRows();
}

bool KnowledgeFileListModel::remove(const QString &knowledgeUuid)
{
    const int row = indexOf(knowledgeUuid);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    return true;
}

std::optional<records::KnowledgeItem> KnowledgeFileListModel::at(int row) const
{
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    return m_items.at(row);
}

QString KnowledgeFileListModel::displayName(const records::KnowledgeItem &item)
{
    return item.fileName.isEmpty() ? tr("Untitled") : item.fileName.first();
}

int KnowledgeFileListModel::indexOf(const QString &knowledgeUuid) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).knowledgeUuid == knowledgeUuid)
            return row;
    }
    return -1;
}

} // namespace ph::knowledge

#include "moc_KnowledgeFileListModel.cpp"
