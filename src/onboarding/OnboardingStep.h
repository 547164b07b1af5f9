#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace ph::onboarding {

// The onboarding's screens, in declaration order (the order a user sees them
// is urlEntry, permissions, enrollment, analysis, productBuckets,
// whoYouSellTo, connect, confirm, prove).
namespace OnboardingSteps {
Q_NAMESPACE
QML_NAMED_ELEMENT(OnboardingStep)
enum OnboardingStep {
    UrlEntry,
    Analysis,
    ProductBuckets,
    WhoYouSellTo,
    Confirm,
    Connect,
    Prove,
    Permissions,
    Enrollment,
};
Q_ENUM_NS(OnboardingStep)
} // namespace OnboardingSteps
using OnboardingStep = OnboardingSteps::OnboardingStep;

inline constexpr std::array kAllSteps {
    OnboardingStep::UrlEntry,     OnboardingStep::Analysis,    OnboardingStep::ProductBuckets,
    OnboardingStep::WhoYouSellTo, OnboardingStep::Confirm,     OnboardingStep::Connect,
    OnboardingStep::Prove,        OnboardingStep::Permissions, OnboardingStep::Enrollment,
};

// The case name ("urlEntry", "whoYouSellTo", ...), as log lines print it.
QString stepName(OnboardingStep step);

// Where the backend's onboarding status resumes: "step_two" the product
// buckets, "step_three" who-you-sell-to, "step_four" to "step_six" the
// confirmation, anything else the website.
OnboardingStep stepFromBackendStatus(const QString &status);

} // namespace ph::onboarding
