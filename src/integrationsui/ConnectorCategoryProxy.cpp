/*
 * Narrows a ConnectorStatusModel to the rows whose CategoryIndexRole equals the chosen category,
 * leaving their source order as it is.
 */
#include "integrationsui/ConnectorCategoryProxy.h"

#include "integrationsui/ConnectorStatusModel.h"

namespace ph::integrationsui {

ConnectorCategoryProxy::ConnectorCategoryProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A status change never moves a card between categories.
    setDynamicSortFilter(false);
}

void ConnectorCategoryProxy::setCategory(int category)
{
    if (m_category == category)
        return;
    m_category = category;
    // Has to follow the assignment: filterAcceptsRow() reads m_category, and with dynamic
    // filtering off this call makes the rows follow the new category.
    invalidateRowsFilter();
    emit categoryChanged();
}

bool ConnectorCategoryProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(ConnectorStatusModel::CategoryIndexRole).toInt() == m_category;
}

} // namespace ph::integrationsui

#include "moc_ConnectorCategoryProxy.cpp"
