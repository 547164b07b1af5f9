#pragma once

// What the integrations pane shows of each connector beside its state: the
// categories with their titles and summary icons, the connectors that can be
// linked from the pane today, and each card's status pill.

#include "records/Integrations.h"

#include <QString>

namespace ph::integrationsui {

// The category's title ("Data & Enrichment"), also the line on its cards.
QString categoryTitle(records::IntegrationTier tier);
// The category's symbol in the summary bar ("building.2.fill").
QString categoryIcon(records::IntegrationTier tier);
// The position of the category among the six (0 for calendars).
int categoryIndex(records::IntegrationTier tier);

// The connectors that link from the pane (through the hosted connector):
// the two calendars, HubSpot and the two suites. The others are coming soon.
bool isAvailable(records::IntegrationProvider provider);

// The card's status pill: the first that applies of coming soon, error,
// connected and not connected.
enum class StatusPill { ComingSoon, Error, Connected, NotConnected };
StatusPill statusPill(bool available, records::IntegrationConnectionStatus status);
QString pillKey(StatusPill pill); // "comingSoon", "error", "connected", "notConnected"
QString pillLabel(StatusPill pill); // "Coming Soon", "Error", "Connected", "Not connected"

// Where the card's logo comes from: "calendar" (the day's calendar logo),
// "drawn" (Outlook Calendar, drawn here) or "favicon" (the vendor's icon).
QString logoSource(records::IntegrationProvider provider);

// The letter tile's gradient among `count`: an unsigned hash of the
// connector's identifier, so no value overflows on the way.
int badgeIndex(records::IntegrationProvider provider, int count = 4);

} // namespace ph::integrationsui
