#include "records/IntegrationStatus.h"

namespace ph::records {
namespace {

constexpr std::tuple itemFields {
    wire::field("integration_type", &IntegrationStatusItem::integrationType),
    wire::field("is_connected", &IntegrationStatusItem::isConnected),
    wire::field("is_expired", &IntegrationStatusItem::isExpired),
};

} // namespace

IntegrationStatusItem IntegrationStatusItem::fromJson(const Json &value)
{
    return wire::decodeFields<IntegrationStatusItem>(value, "integration status", itemFields);
}

Json IntegrationStatusItem::toJson() const
{
    return wire::encodeFields(*this, itemFields);
}

IntegrationStatusList IntegrationStatusList::fromJson(const Json &value)
{
    if (!value.is_array())
        wire::fail("integration status", "a list");
    wire::DecodedList<IntegrationStatusItem> decoded = wire::readEach<IntegrationStatusItem>(value);
    return {std::move(decoded.items), decoded.dropped};
}

} // namespace ph::records
