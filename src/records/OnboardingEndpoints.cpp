#include "records/OnboardingEndpoints.h"

namespace ph::records {
namespace {

using wire::field;

constexpr std::tuple statusFields {field("status", &OnboardingSetStatusRequest::status)};
constexpr std::tuple statusReplyFields {field("status", &OnboardingStatusResponse::status)};
constexpr std::tuple onboardingEndpointsStartFields {
    field("product_or_service_url", &OnboardingReportStart::productOrServiceUrl)};
constexpr std::tuple updateFields {
    field("company_overview", &OnboardingReportUpdate::companyOverview),
    field("selected_product_buckets", &OnboardingReportUpdate::selectedProductBuckets),
    field("new_product_bucket", &OnboardingReportUpdate::newProductBucket),
    field("sell_to_company", &OnboardingReportUpdate::sellToCompany),
    field("sell_to_company_size", &OnboardingReportUpdate::sellToCompanySize),
    field("pains_solved", &OnboardingReportUpdate::painsSolved),
    field("ideal_customer", &OnboardingReportUpdate::idealCustomer),
    field("main_competitors", &OnboardingReportUpdate::mainCompetitors),
};

const QString statusPath = QStringLiteral("api/onboarding/status/");
const QString reportPath = QStringLiteral("api/onboarding/reports/");

} // namespace

Json OnboardingSetStatusRequest::toJson() const
{
    return wire::encodeFields(*this, statusFields);
}

OnboardingStatusResponse OnboardingStatusResponse::fromJson(const Json &value)
{
    return wire::decodeFields<OnboardingStatusResponse>(value, "onboarding status", statusReplyFields);
}

Json OnboardingStatusResponse::toJson() const
{
    return wire::encodeFields(*this, statusReplyFields);
}

Json OnboardingReportStart::toJson() const
{
    return wire::encodeFields(*this, onboardingEndpointsStartFields);
}

Json OnboardingReportUpdate::toJson() const
{
    return wire::encodeFields(*this, updateFields);
}

namespace OnboardingEndpoints {

APIEndpoint status()
{
    return APIEndpoint::get(statusPath).withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint setStatus(const OnboardingSetStatusRequest &request)
{
    return APIEndpoint::patch(statusPath, request.toJson()).withMaxReplyBytes(APIEndpoint::kSmallReply);
}

APIEndpoint report()
{
    return APIEndpoint::get(reportPath).withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint startReport(const OnboardingReportStart &start)
{
    return APIEndpoint::post(reportPath, start.toJson()).withMaxReplyBytes(APIEndpoint::kPageReply);
}

APIEndpoint updateReport(const OnboardingReportUpdate &update)
{
    return APIEndpoint::patch(reportPath, update.toJson()).withMaxReplyBytes(APIEndpoint::kPageReply);
}

} // namespace OnboardingEndpoints

} // namespace ph::records
