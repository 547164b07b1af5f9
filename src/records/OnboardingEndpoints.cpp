#include "records/OnboardingEndpoints.h"

namespace ph::records {
namespace {

constexpr std::tuple statusFields {wire::field("status", &OnboardingStatusRequest::status)};
constexpr std::tuple statusReplyFields {wire::field("status", &OnboardingStatusResponse::status)};

const QString statusPath = QStringLiteral("api/onboarding/status/");
const QString reportPath = QStringLiteral("api/onboarding/reports/");

} // namespace

Json OnboardingStatusRequest::toJson() const
{
    return wire::encodeFields(*this, statusFields);
}

OnboardingStatusResponse OnboardingStatusResponse::fromJson(const Json &value)
{
    return wire::decodeFields<OnboardingStatusResponse>(value, "onboarding status", statusReplyFields);
}

namespace OnboardingEndpoints {

APIEndpoint status()
{
    return APIEndpoint::get(statusPath);
}

APIEndpoint setStatus(const OnboardingStatusRequest &request)
{
    return APIEndpoint::patch(statusPath, request.toJson());
}

APIEndpoint report()
{
    return APIEndpoint::get(reportPath);
}

APIEndpoint startReport(const Json &start)
{
    return APIEndpoint::post(reportPath, start);
}

APIEndpoint updateReport(const Json &update)
{
    return APIEndpoint::patch(reportPath, update);
}

} // namespace OnboardingEndpoints

} // namespace ph::records
