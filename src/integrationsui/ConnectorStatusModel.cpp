/*
 * Serves the connectors as a fixed set of list rows, each backed by a cached status and connecting
 * mark. A signal from the manager runs refresh, which reads the manager row by row, stores what
 * differs and announces it. The counts, the lookups and the state roles in data() answer from that
 * cache, so they agree with what was last stored. A row number is a position in
 * kAllIntegrationProviders and the cache has the same length, so rows change in place and are not
 * inserted or removed.
 */
#include "integrationsui/ConnectorStatusModel.h"

#include "design/BrandLogo.h"
#include "integrations/IntegrationManager.h"
#include "integrationsui/IntegrationCatalogue.h"

#include <algorithm>

namespace ph::integrationsui {

using records::IntegrationConnectionStatus;
using records::IntegrationProvider;

// Fills the cache with one default entry per connector, so every row can be read, as not
// connected, before a manager is set.
ConnectorStatusModel::ConnectorStatusModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_shown(int(records::kAllIntegrationProviders.size()))
{ }

void ConnectorStatusModel::setManager(integrations::IntegrationManager *manager)
{
    if (m_manager == manager)
        return;
    // Cuts just this model's two links to the previous manager; left in place, a replaced manager
    // would go on triggering refresh.
    QObject::disconnect(m_statuses);
    QObject::disconnect(m_connecting);
    m_manager = manager;
    if (manager) {
        m_statuses = connect(manager, &integrations::IntegrationManager::statusesChanged, this,
                             &ConnectorStatusModel::refresh);
        m_connecting = connect(manager, &integrations::IntegrationManager::connectingChanged, this,
                               &ConnectorStatusModel::refresh);
    }
    // Runs for a null manager too: read() then returns defaults, and rows that showed anything
    // else are announced as not connected.
    refresh();
}

int ConnectorStatusModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(records::kAllIntegrationProviders.size());
}

IntegrationProvider ConnectorStatusModel::providerAt(int row) const
{
    // The row must lie between 0 and rowCount() - 1; data() checks its index before coming here.
    return records::kAllIntegrationProviders[size_t(row)];
}

int ConnectorStatusModel::rowOf(IntegrationProvider provider) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (providerAt(row) == provider)
            return row;
    }
    return -1;
}

ConnectorStatusModel::Shown ConnectorStatusModel::read(IntegrationProvider provider) const
{
    Shown shown;
    if (!m_manager)
        return shown;
    const auto it = m_manager->statuses().constFind(provider);
    // A connector that the manager's statuses do not name keeps the default, not connected, while
    // its connecting mark is still asked for separately.
    if (it != m_manager->statuses().constEnd())
        shown.status = it->status;
    shown.connecting = m_manager->isConnecting(provider);
    return shown;
}

IntegrationConnectionStatus ConnectorStatusModel::status(IntegrationProvider provider) const
{
    return m_shown[rowOf(provider)].status;
}

bool ConnectorStatusModel::isConnected(IntegrationProvider provider) const
{
    return status(provider) == IntegrationConnectionStatus::Connected;
}

bool ConnectorStatusModel::isConnecting(IntegrationProvider provider) const
{
    return m_shown[rowOf(provider)].connecting;
}

int ConnectorStatusModel::connectedCount() const
{
    return int(std::count_if(m_shown.cbegin(), m_shown.cend(), [](const Shown &shown) {
        return shown.status == IntegrationConnectionStatus::Connected;
    }));
}

void ConnectorStatusModel::refresh()
{
    // Counted before the loop overwrites the cache. If one connector links while another unlinks,
    // the total stays, say, 2: both rows are announced but countsChanged is not.
    const int before = connectedCount();
    for (int row = 0; row < rowCount(); ++row) {
        const Shown now = read(providerAt(row));
        if (now == m_shown[row])
            continue;
        // Stored before the signal, because IntegrationCategoryModel recounts through
        // isConnected() while dataChanged is being delivered and has to find the new value.
        m_shown[row] = now;
        const QModelIndex changed = index(row);
        // No role list is given, which marks all roles as changed: one status feeds the connected,
        // status, pill and pill label roles.
        emit dataChanged(changed, changed);
    }
    if (connectedCount() != before)
        emit countsChanged();
}

QVariant ConnectorStatusModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const IntegrationProvider provider = providerAt(index.row());
    const Shown &shown = m_shown[index.row()];
    const bool available = isAvailable(provider);
    switch (role) {
    case ProviderIdRole: return records::rawValue(provider);
    case NameRole: return records::displayName(provider);
    case CategoryRole: return categoryTitle(records::tier(provider));
    case CategoryIndexRole: return categoryIndex(records::tier(provider));
    case AvailableRole: return available;
    case ConnectedRole: return shown.status == IntegrationConnectionStatus::Connected;
    case ConnectingRole: return shown.connecting;
    case StatusRole: return records::rawValue(shown.status);
    // Availability outranks status here, so a connector that is connected but not available
    // answers true for ConnectedRole and "comingSoon" for PillRole.
    case PillRole: return pillKey(statusPill(available, shown.status));
    case PillLabelRole: return pillLabel(statusPill(available, shown.status));
    case LetterRole: return design::logo::initial(records::displayName(provider));
    case BadgeIndexRole: return badgeIndex(provider);
    case LogoSourceRole: return logoSource(provider);
    case DomainRole: return records::domain(provider);
    default: return {};
    }
}

QHash<int, QByteArray> ConnectorStatusModel::roleNames() const
{
    return {
        {ProviderIdRole, "providerId"},       {NameRole, "name"},           {CategoryRole, "category"},
        {CategoryIndexRole, "categoryIndex"}, {AvailableRole, "available"}, {ConnectedRole, "connected"},
        {ConnectingRole, "connecting"},       {StatusRole, "status"},       {PillRole, "pill"},
        {PillLabelRole, "pillLabel"},         {LetterRole, "letter"},       {BadgeIndexRole, "badgeIndex"},
        {LogoSourceRole, "logoSource"},       {DomainRole, "domain"},
    };
}

} // namespace ph::integrationsui

#include "moc_ConnectorStatusModel.cpp"
