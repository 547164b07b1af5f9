/*
 * Answers from one fixed table what the onboarding shows for a step. QML passes steps and grounds
 * as plain numbers; stepOf turns a number into a known step, stepScreen finds its row, and the
 * invokable methods each read from that row. Unknown numbers fall back to the website step or the
 * still water ground, so QML gets a usable value in place of an error.
 */
#include "onboarding/OnboardingScreens.h"

#include <array>

namespace ph::onboarding {
namespace {

using enum OnboardingGrounds::OnboardingGround;

// In the order of OnboardingStep.
constexpr std::array<StepScreen, 9> kScreens {{
    {OnboardingStep::UrlEntry, "OnboardingURLView", 0.08, StillWater, 0.52},
    {OnboardingStep::Analysis, "OnboardingAnalyzingView", 0.44, StillWater, 0.52},
    {OnboardingStep::ProductBuckets, "OnboardingProductBucketsView", 0.56, Hills, 0.52},
    {OnboardingStep::WhoYouSellTo, "OnboardingWhoYouSellToView", 0.7, Hills, 0.52},
    {OnboardingStep::Confirm, "OnboardingConfirmView", 0.94, Arrival, 0.58},
    {OnboardingStep::Connect, "OnboardingConnectView", 0.82, Arrival, 0.52},
    {OnboardingStep::Prove, "OnboardingProveView", 1.0, Arrival, 0.56},
    {OnboardingStep::Permissions, "OnboardingPermissionsView", 0.22, Hills, 0.52},
    {OnboardingStep::Enrollment, "OnboardingEnrollmentView", 0.36, Hills, 0.52},
}};

// Replaces the 0.56 of the Prove row once the ending has played.
constexpr double kEndingAskWeight = 0.2;

// Compares with the rows instead of casting, so a number outside the enum does not become a step:
// 42 gives UrlEntry.
OnboardingStep stepOf(int value)
{
    for (const StepScreen &row : kScreens) {
        if (int(row.step) == value)
            return row.step;
    }
    return OnboardingStep::UrlEntry;
}

} // namespace

QString groundName(OnboardingGround ground)
{
    // Without a default label the compiler can warn about a ground that has no name here; the
    // empty return serves values cast from outside the enum.
    switch (ground) {
    case StillWater: return QStringLiteral("GroundStillWater");
    case Hills: return QStringLiteral("GroundHills");
    case Arrival: return QStringLiteral("GroundArrival");
    }
    return {};
}

std::optional<OnboardingGround> groundNamed(const QString &name)
{
    // The reverse lookup asks groundName, so the texts stand in one place. A new ground has to be
    // added to this list by hand.
    for (const OnboardingGround ground : {StillWater, Hills, Arrival}) {
        if (groundName(ground) == name)
            return ground;
    }
    return std::nullopt;
}

const StepScreen &stepScreen(OnboardingStep step)
{
    // Searches by step, so the lookup does not depend on the table's order. The reference points
    // into a constant of static lifetime and stays valid.
    for (const StepScreen &row : kScreens) {
        if (row.step == step)
            return row;
    }
    return kScreens.front();
}

double groundAskWeight(OnboardingStep step, bool endingPlayed)
{
    if (step == OnboardingStep::Prove && endingPlayed)
        return kEndingAskWeight;
    return stepScreen(step).askWeight;
}

QUrl OnboardingScreens::source(int step) const
{
    return QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/%1.qml").arg(screenName(step)));
}

QString OnboardingScreens::screenName(int step) const
{
    return QString::fromLatin1(stepScreen(stepOf(step)).screen);
}

double OnboardingScreens::progress(int step) const
{
    return stepScreen(stepOf(step)).progress;
}

int OnboardingScreens::ground(int step) const
{
    return int(stepScreen(stepOf(step)).ground);
}

QUrl OnboardingScreens::groundSource(int ground) const
{
    // Unlike groundNamed, an unknown number still yields a picture: 7 gives GroundStillWater.
    const OnboardingGround known = ground == int(Hills) ? Hills : ground == int(Arrival) ? Arrival : StillWater;
    return QUrl(QStringLiteral("qrc:/Parleyhound/Onboarding/grounds/%1.png").arg(groundName(known)));
}

double OnboardingScreens::askWeight(int step) const
{
    return stepScreen(stepOf(step)).askWeight;
}

double OnboardingScreens::groundAskWeight(int step, bool endingPlayed) const
{
    // The qualifier is required: inside the class the bare name finds this member, which hides the
    // free function.
    return onboarding::groundAskWeight(stepOf(step), endingPlayed);
}

QVariantMap OnboardingScreens::screenProperties(int step) const
{
    // The analysis texts go through translation at each call, while the company types are fixed
    // texts in every language.
    switch (stepOf(step)) {
    case OnboardingStep::Analysis:
        return {
            {QStringLiteral("message"), tr("Analyzing your company\u2026")},
            {QStringLiteral("detail"), tr("Researching your products, customers, and market position")},
        };
    case OnboardingStep::WhoYouSellTo:
        return {{QStringLiteral("businessTypes"),
                 QStringList {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Enterprise")}}};
    default: return {};
    }
}

} // namespace ph::onboarding

#include "moc_OnboardingScreens.cpp"
