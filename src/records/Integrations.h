#pragma once

// The outside services a user links through the backend: which providers
// exist, how the integrations settings group them, what state a link is in,
// and the record of one linked provider. The integration manager builds the
// `ConnectedIntegration` records in memory from the backend's status list;
// they are neither sent nor stored.
//
// Providers, tiers and states are written as their raw values, which are the
// names below ("googleCalendar", "salesEngagement", "notConnected"); reading
// matches a raw value exactly, so another letter case or the backend's own
// snake_case integration names give nothing.

#include "records/Wire.h"

#include <QDateTime>

#include <array>

namespace ph::records {

enum class IntegrationTier {
    Calendars,
    Crm,
    Communication,
    SalesEngagement,
    DataEnrichment,
    Productivity,
};

enum class IntegrationProvider {
    GoogleCalendar,
    OutlookCalendar,
    Salesforce,
    Hubspot,
    Pipedrive,
    GotoConnect,
    Zoom,
    Ringcentral,
    Dialpad,
    Outreach,
    Salesloft,
    LinkedinSalesNav,
    Zoominfo,
    Apollo,
    GoogleWorkspace,
    Microsoft365,
    Slack,
};

enum class IntegrationConnectionStatus { NotConnected, Connecting, Connected, Error };

inline constexpr std::array kAllIntegrationTiers {
    IntegrationTier::Calendars,      IntegrationTier::Crm,
    IntegrationTier::Communication,  IntegrationTier::SalesEngagement,
    IntegrationTier::DataEnrichment, IntegrationTier::Productivity,
};

inline constexpr std::array kAllIntegrationProviders {
    IntegrationProvider::GoogleCalendar, IntegrationProvider::OutlookCalendar, IntegrationProvider::Salesforce,
    IntegrationProvider::Hubspot,        IntegrationProvider::Pipedrive,       IntegrationProvider::GotoConnect,
    IntegrationProvider::Zoom,           IntegrationProvider::Ringcentral,     IntegrationProvider::Dialpad,
    IntegrationProvider::Outreach,       IntegrationProvider::Salesloft,       IntegrationProvider::LinkedinSalesNav,
    IntegrationProvider::Zoominfo,       IntegrationProvider::Apollo,          IntegrationProvider::GoogleWorkspace,
    IntegrationProvider::Microsoft365,   IntegrationProvider::Slack,
};

QString rawValue(IntegrationProvider provider);
QString rawValue(IntegrationTier tier);
QString rawValue(IntegrationConnectionStatus status);
std::optional<IntegrationProvider> parseIntegrationProvider(QStringView text);
std::optional<IntegrationTier> parseIntegrationTier(QStringView text);
std::optional<IntegrationConnectionStatus> parseIntegrationConnectionStatus(QStringView text);

// The provider's name as the settings and the logs show it ("HubSpot").
QString displayName(IntegrationProvider provider);
// The symbol drawn on the provider's card ("calendar.badge.clock").
QString systemImage(IntegrationProvider provider);
// The provider's public web host, whose favicon is its logo: the calendar
// web application's host for the two calendars, else the vendor's domain.
QString domain(IntegrationProvider provider);
IntegrationTier tier(IntegrationProvider provider);

// The section title in the integrations settings ("Data & Enrichment").
QString displayName(IntegrationTier tier);
// The providers of a tier, in provider order.
QList<IntegrationProvider> providers(IntegrationTier tier);

// One linked provider. Its keys are the member names as written (not
// snake_case); the times are ISO 8601 texts in UTC with milliseconds.
struct ConnectedIntegration
{
    IntegrationProvider provider = IntegrationProvider::GoogleCalendar; // required
    IntegrationConnectionStatus status = IntegrationConnectionStatus::NotConnected; // required
    std::optional<QDateTime> connectedAt;
    QStringList scopes; // required
    QString displayName; // required
    std::optional<QDateTime> lastSyncAt;
    std::optional<QString> errorMessage;

    // One identity per provider, whatever the link's state.
    QString id() const { return rawValue(provider); }

    static ConnectedIntegration fromJson(const Json &value);
    Json toJson() const;
    friend bool operator==(const ConnectedIntegration &, const ConnectedIntegration &) = default;
};

} // namespace ph::records
