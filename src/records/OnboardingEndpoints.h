#pragma once

// The backend's onboarding: the user's step and the onboarding report. The
// report's bodies are passed as JSON until the onboarding screens own their
// records.

#include "core/APIEndpoint.h"
#include "records/Wire.h"

namespace ph::records {

struct OnboardingStatusRequest
{
    QString status;

    Json toJson() const;
};

// The reply of reading or setting the step: {"status": "..."}.
struct OnboardingStatusResponse
{
    QString status;

    static OnboardingStatusResponse fromJson(const Json &value);
};

namespace OnboardingEndpoints {

APIEndpoint status();
APIEndpoint setStatus(const OnboardingStatusRequest &request);
APIEndpoint report();
APIEndpoint startReport(const Json &start);
APIEndpoint updateReport(const Json &update);

} // namespace OnboardingEndpoints

} // namespace ph::records
