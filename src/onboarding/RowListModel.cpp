#include "onboarding/RowListModel.h"

namespace ph::onboarding {

RowListModel::RowListModel(QStringList roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{ }

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int column = role - Qt::UserRole - 1;
    if (column < 0 || column >= m_roles.size())
        return role == Qt::DisplayRole && !m_roles.isEmpty() ? key(m_rows.at(index.row())) : QVariant();
    return m_rows.at(index.row()).value(m_roles.at(column));
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i).toUtf8());
    return names;
}

QVariant RowListModel::key(const QVariantMap &row) const
{
    return m_roles.isEmpty() ? QVariant() : row.value(m_roles.first());
}

void RowListModel::setRows(const QList<QVariantMap> &rows)
{
    const qsizetype common = std::min(rows.size(), m_rows.size());
    bool sameKeys = true;
    for (qsizetype i = 0; i < common && sameKeys; ++i)
        sameKeys = key(rows.at(i)) == key(m_rows.at(i));
    if (!sameKeys) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < common; ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size() - 1));
        m_rows.append(rows.mid(common));
        endInsertRows();
        emit countChanged();
    } else if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size() - 1));
        m_rows.resize(rows.size());
        endRemoveRows();
        emit countChanged();
    }
}

} // namespace ph::onboarding

#include "moc_RowListModel.cpp"
