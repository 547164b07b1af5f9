/*
 * Counts the connected connectors of each category and serves the totals as one row per category.
 * A dataChanged from the connector model runs refresh, which recounts everything, compares with
 * the stored counts and announces the rows that moved. The connector model is held by reference
 * and must outlive this one.
 */
#include "integrationsui/IntegrationCategoryModel.h"

#include "integrationsui/ConnectorStatusModel.h"
#include "integrationsui/IntegrationCatalogue.h"
#include "records/Integrations.h"

namespace ph::integrationsui {

// m_connected is filled by count(), which reads m_connectors, so the reference has to stay
// declared before the list in the class.
IntegrationCategoryModel::IntegrationCategoryModel(ConnectorStatusModel &connectors, QObject *parent)
    : QAbstractListModel(parent)
    , m_connectors(connectors)
    , m_connected(count())
{
    connect(&connectors, &QAbstractItemModel::dataChanged, this, &IntegrationCategoryModel::refresh);
    connect(&connectors, &QAbstractItemModel::modelReset, this, &IntegrationCategoryModel::refresh);
}

QList<int> IntegrationCategoryModel::count() const
{
    QList<int> connected(int(records::kAllIntegrationTiers.size()), 0);
    // Walks the full provider list, so connected connectors count even when they are not available
    // for linking.
    for (const records::IntegrationProvider provider : records::kAllIntegrationProviders) {
        if (m_connectors.isConnected(provider))
            ++connected[categoryIndex(records::tier(provider))];
    }
    return connected;
}

void IntegrationCategoryModel::refresh()
{
    const QList<int> now = count();
    for (int row = 0; row < int(now.size()); ++row) {
        // A change that touches only a connecting mark leaves the counts equal and is not passed
        // on.
        if (now[row] == m_connected[row])
            continue;
        m_connected[row] = now[row];
        const QModelIndex changed = index(row);
        // The roles are limited to the two that depend on the count. When a category of three goes
        // from 0 to 1, its summary turns from "0/3" to "1/3" while title, icon and total stay.
        emit dataChanged(changed, changed, {ConnectedRole, SummaryRole});
    }
}

int IntegrationCategoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(records::kAllIntegrationTiers.size());
}

QVariant IntegrationCategoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const records::IntegrationTier tier = records::kAllIntegrationTiers[size_t(index.row())];
    const int total = int(records::providers(tier).size());
    // The stored count is used rather than a fresh one, so a view sees the number that refresh
    // last compared and announced.
    const int connected = m_connected[index.row()];
    switch (role) {
    case CategoryIndexRole: return index.row();
    case TitleRole: return categoryTitle(tier);
    case IconRole: return categoryIcon(tier);
    case ConnectedRole: return connected;
    case TotalRole: return total;
    case SummaryRole: return QStringLiteral("%1: %2/%3").arg(categoryTitle(tier)).arg(connected).arg(total);
    default: return {};
    }
}

QHash<int, QByteArray> IntegrationCategoryModel::roleNames() const
{
    return {{CategoryIndexRole, "categoryIndex"}, {TitleRole, "title"}, {IconRole, "icon"},
            {ConnectedRole, "connected"},         {TotalRole, "total"}, {SummaryRole, "summary"}};
}

} // namespace ph::integrationsui

#include "moc_IntegrationCategoryModel.cpp"
