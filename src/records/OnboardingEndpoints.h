#pragma once

// The backend's onboarding: the user's step ("api/onboarding/status/") and the
// onboarding report ("api/onboarding/reports/"), with their request records.
// Requests leave absent members out of the body, so an update carries only
// what its caller set; a member set to an empty list is sent as [].

#include "core/APIEndpoint.h"
#include "records/OnboardingReport.h"

namespace ph::records {

// Sets the step: {"status": "step_two"}.
struct OnboardingSetStatusRequest
{
    QString status;

    Json toJson() const;
};
using OnboardingStatusRequest = OnboardingSetStatusRequest;

// The reply of reading or setting the step: {"status": "..."}. Strict.
struct OnboardingStatusResponse
{
    QString status;

    static OnboardingStatusResponse fromJson(const Json &value);
    Json toJson() const;
};

// Starts the analysis of the seller's website.
struct OnboardingReportStart
{
    QString productOrServiceUrl;

    Json toJson() const;
};

// A partial update of the report; only the members set are sent.
struct OnboardingReportUpdate
{
    std::optional<QString> companyOverview;
    std::optional<QList<ProductBucket>> selectedProductBuckets; // "selected_product_buckets"
    std::optional<QList<ProductBucket>> newProductBucket; // a list despite the key
    std::optional<QStringList> sellToCompany;
    std::optional<QStringList> sellToCompanySize;
    std::optional<QStringList> painsSolved;
    std::optional<QString> idealCustomer;
    std::optional<QStringList> mainCompetitors;

    Json toJson() const;
};

namespace OnboardingEndpoints {

APIEndpoint status();
APIEndpoint setStatus(const OnboardingSetStatusRequest &request);
APIEndpoint report();
APIEndpoint startReport(const OnboardingReportStart &start);
APIEndpoint updateReport(const OnboardingReportUpdate &update);

} // namespace OnboardingEndpoints

} // namespace ph::records
