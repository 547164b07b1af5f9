/*
 * Maps a connector, its category or its status to the fixed texts, icons, keys and positions the
 * pane draws. The functions hold no state and depend on their arguments alone, apart from the
 * constant record tables. The list models call them to answer their roles, and IntegrationsPane
 * also asks isAvailable before a card's switch may act.
 */
#include "integrationsui/IntegrationCatalogue.h"

#include "design/BrandLogo.h"

namespace ph::integrationsui {

using records::IntegrationProvider;
using records::IntegrationTier;

QString categoryTitle(IntegrationTier tier)
{
    switch (tier) {
    case IntegrationTier::Calendars: return QStringLiteral("Calendars");
    case IntegrationTier::Crm: return QStringLiteral("CRM");
    case IntegrationTier::Communication: return QStringLiteral("Communication");
    case IntegrationTier::SalesEngagement: return QStringLiteral("Sales Engagement");
    case IntegrationTier::DataEnrichment: return QStringLiteral("Data & Enrichment");
    case IntegrationTier::Productivity: return QStringLiteral("Productivity");
    }
    // The switch has no default, so a compiler can warn when a new tier lacks a case; only a value
    // outside the listed ones gets here.
    return {};
}

QString categoryIcon(IntegrationTier tier)
{
    switch (tier) {
    case IntegrationTier::Calendars: return QStringLiteral("calendar");
    case IntegrationTier::Crm: return QStringLiteral("building.2.fill");
    case IntegrationTier::Communication: return QStringLiteral("phone.fill");
    case IntegrationTier::SalesEngagement: return QStringLiteral("megaphone.fill");
    case IntegrationTier::DataEnrichment: return QStringLiteral("chart.bar.doc.horizontal.fill");
    case IntegrationTier::Productivity: return QStringLiteral("square.grid.2x2.fill");
    }
    return {};
}

// The result doubles as the row in IntegrationCategoryModel and the slot in the pane's list of
// card proxies, so all three rely on the order of kAllIntegrationTiers.
int categoryIndex(IntegrationTier tier)
{
    for (int i = 0; i < int(records::kAllIntegrationTiers.size()); ++i) {
        if (records::kAllIntegrationTiers[size_t(i)] == tier)
            return i;
    }
    // A tier absent from the list falls in with the first category.
    return 0;
}

bool isAvailable(IntegrationProvider provider)
{
    switch (provider) {
    case IntegrationProvider::GoogleCalendar:
    case IntegrationProvider::OutlookCalendar:
    case IntegrationProvider::Hubspot:
    case IntegrationProvider::GoogleWorkspace:
    case IntegrationProvider::Microsoft365: return true;
    // A provider added to the enum counts as coming soon, and its switch does nothing, until it is
    // listed above.
    default: return false;
    }
}

// The order of the tests is the priority: (false, Connected) gives ComingSoon, and (true, Error)
// gives Error.
StatusPill statusPill(bool available, records::IntegrationConnectionStatus status)
{
    if (!available)
        return StatusPill::ComingSoon;
    if (status == records::IntegrationConnectionStatus::Error)
        return StatusPill::Error;
    if (status == records::IntegrationConnectionStatus::Connected)
        return StatusPill::Connected;
    // The connecting status has no pill of its own and ends here as well.
    return StatusPill::NotConnected;
}

QString pillKey(StatusPill pill)
{
    switch (pill) {
    case StatusPill::ComingSoon: return QStringLiteral("comingSoon");
    case StatusPill::Error: return QStringLiteral("error");
    case StatusPill::Connected: return QStringLiteral("connected");
    case StatusPill::NotConnected: return QStringLiteral("notConnected");
    }
    return {};
}

QString pillLabel(StatusPill pill)
{
    switch (pill) {
    case StatusPill::ComingSoon: return QStringLiteral("Coming Soon");
    case StatusPill::Error: return QStringLiteral("Error");
    case StatusPill::Connected: return QStringLiteral("Connected");
    case StatusPill::NotConnected: return QStringLiteral("Not connected");
    }
    return {};
}

QString logoSource(IntegrationProvider provider)
{
    if (provider == IntegrationProvider::GoogleCalendar)
        return QStringLiteral("calendar");
    if (provider == IntegrationProvider::OutlookCalendar)
        return QStringLiteral("drawn");
    return QStringLiteral("favicon");
}

int badgeIndex(IntegrationProvider provider, int count)
{
    // Hashes the identifier rather than the display name, so rewording a name leaves the tile's
    // colour alone.
    return design::logo::badgeIndex(records::rawValue(provider), count);
}

} // namespace ph::integrationsui
