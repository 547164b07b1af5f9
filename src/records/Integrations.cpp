#include "records/Integrations.h"

#include "records/TimeText.h"

namespace ph::records {

namespace {

struct ProviderInfo
{
    QStringView rawValue;
    QStringView displayName;
    IntegrationTier tier;
    QStringView systemImage;
    QStringView domain;
};

// In the order of IntegrationProvider.
constexpr std::array<ProviderInfo, kAllIntegrationProviders.size()> providerInfo {{
    {u"googleCalendar", u"Google Calendar", IntegrationTier::Calendars, u"calendar", u"calendar.google.com"},
    {u"outlookCalendar", u"Outlook Calendar", IntegrationTier::Calendars, u"calendar.badge.clock",
     u"outlook.office.com"},
    {u"salesforce", u"Salesforce", IntegrationTier::Crm, u"cloud.fill", u"salesforce.com"},
    {u"hubspot", u"HubSpot", IntegrationTier::Crm, u"circle.hexagongrid.fill", u"hubspot.com"},
    {u"pipedrive", u"Pipedrive", IntegrationTier::Crm, u"pipe.and.drop.fill", u"pipedrive.com"},
    {u"gotoConnect", u"GoTo Connect", IntegrationTier::Communication, u"phone.connection.fill", u"goto.com"},
    {u"zoom", u"Zoom", IntegrationTier::Communication, u"video.fill", u"zoom.us"},
    {u"ringcentral", u"RingCentral", IntegrationTier::Communication, u"phone.circle.fill", u"ringcentral.com"},
    {u"dialpad", u"Dialpad", IntegrationTier::Communication, u"dial.low.fill", u"dialpad.com"},
    {u"outreach", u"Outreach", IntegrationTier::SalesEngagement, u"megaphone.fill", u"outreach.io"},
    {u"salesloft", u"Salesloft", IntegrationTier::SalesEngagement, u"waveform.path", u"salesloft.com"},
    {u"linkedinSalesNav", u"LinkedIn Sales Nav", IntegrationTier::SalesEngagement, u"person.crop.rectangle.fill",
     u"linkedin.com"},
    {u"zoominfo", u"ZoomInfo", IntegrationTier::DataEnrichment, u"magnifyingglass.circle.fill", u"zoominfo.com"},
    {u"apollo", u"Apollo", IntegrationTier::DataEnrichment, u"globe.americas.fill", u"apollo.io"},
    {u"googleWorkspace", u"Google Workspace", IntegrationTier::Productivity, u"envelope.fill", u"workspace.google.com"},
    {u"microsoft365", u"Microsoft 365", IntegrationTier::Productivity, u"rectangle.grid.2x2.fill", u"microsoft365.com"},
    {u"slack", u"Slack", IntegrationTier::Productivity, u"number.square.fill", u"slack.com"},
}};

struct TierInfo
{
    QStringView rawValue;
    QStringView displayName;
};

constexpr std::array<TierInfo, kAllIntegrationTiers.size()> tierInfo {{
    {u"calendars", u"Calendars"},
    {u"crm", u"CRM"},
    {u"communication", u"Communication"},
    {u"salesEngagement", u"Sales Engagement"},
    {u"dataEnrichment", u"Data & Enrichment"},
    {u"productivity", u"Productivity"},
}};

constexpr std::array<QStringView, 4> statusRawValues {u"notConnected", u"connecting", u"connected", u"error"};

const ProviderInfo &info(IntegrationProvider provider)
{
    return providerInfo.at(size_t(provider));
}

// The case whose raw value is exactly `text`.
template<typename Enum, typename Table, typename RawValue>
std::optional<Enum> parse(const Table &table, QStringView text, RawValue raw)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (raw(table[i]) == text)
            return Enum(i);
    }
    return std::nullopt;
}

std::optional<QDateTime> optionalTime(const Json &object, const char *key)
{
    const auto text = wire::optional<QString>(object, key);
    if (!text)
        return std::nullopt;
    auto time = parseInternetDateTime(*text);
    if (!time)
        wire::fail(key, "an ISO 8601 date-time");
    return time;
}

void putTime(Json &object, const char *key, const std::optional<QDateTime> &time)
{
    if (time)
        wire::put(object, key, time->toUTC().toString(Qt::ISODateWithMs));
}

} // namespace

QString rawValue(IntegrationProvider provider)
{
    return info(provider).rawValue.toString();
}

QString rawValue(IntegrationTier tier)
{
    return tierInfo.at(size_t(tier)).rawValue.toString();
}

QString rawValue(IntegrationConnectionStatus status)
{
    return statusRawValues.at(size_t(status)).toString();
}

std::optional<IntegrationProvider> parseIntegrationProvider(QStringView text)
{
    return parse<IntegrationProvider>(providerInfo, text, [](const ProviderInfo &each) { return each.rawValue; });
}

std::optional<IntegrationTier> parseIntegrationTier(QStringView text)
{
    return parse<IntegrationTier>(tierInfo, text, [](const TierInfo &each) { return each.rawValue; });
}

std::optional<IntegrationConnectionStatus> parseIntegrationConnectionStatus(QStringView text)
{
    return parse<IntegrationConnectionStatus>(statusRawValues, text, [](QStringView each) { return each; });
}

QString displayName(IntegrationProvider provider)
{
    return info(provider).displayName.toString();
}

QString systemImage(IntegrationProvider provider)
{
    return info(provider).systemImage.toString();
}

QString domain(IntegrationProvider provider)
{
    return info(provider).domain.toString();
}

IntegrationTier tier(IntegrationProvider provider)
{
    return info(provider).tier;
}

QString displayName(IntegrationTier tier)
{
    return tierInfo.at(size_t(tier)).displayName.toString();
}

QList<IntegrationProvider> providers(IntegrationTier tier)
{
    QList<IntegrationProvider> list;
    for (IntegrationProvider provider : kAllIntegrationProviders) {
        if (info(provider).tier == tier)
            list.append(provider);
    }
    return list;
}

ConnectedIntegration ConnectedIntegration::fromJson(const Json &value)
{
    const Json &object = wire::requireObject(value, "connected integration");
    ConnectedIntegration record;
    const QString provider = wire::required<QString>(object, "provider");
    const auto parsedProvider = parseIntegrationProvider(provider);
    if (!parsedProvider)
        wire::fail("provider", "an integration provider");
    record.provider = *parsedProvider;
    const auto status = parseIntegrationConnectionStatus(wire::required<QString>(object, "status"));
    if (!status)
        wire::fail("status", "a connection status");
    record.status = *status;
    record.connectedAt = optionalTime(object, "connectedAt");
    record.scopes = wire::required<QStringList>(object, "scopes");
    record.displayName = wire::required<QString>(object, "displayName");
    record.lastSyncAt = optionalTime(object, "lastSyncAt");
    record.errorMessage = wire::optional<QString>(object, "errorMessage");
    return record;
}

Json ConnectedIntegration::toJson() const
{
    Json object = Json::object();
    wire::put(object, "provider", rawValue(provider));
    wire::put(object, "status", rawValue(status));
    putTime(object, "connectedAt", connectedAt);
    wire::put(object, "scopes", scopes);
    wire::put(object, "displayName", displayName);
    putTime(object, "lastSyncAt", lastSyncAt);
    wire::put(object, "errorMessage", errorMessage);
    return object;
}

} // namespace ph::records
