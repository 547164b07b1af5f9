#pragma once

#include "onboarding/OnboardingStep.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace ph::onboarding {

// The three pictures painted behind the onboarding's steps.
namespace OnboardingGrounds {
Q_NAMESPACE
QML_NAMED_ELEMENT(OnboardingGround)
enum OnboardingGround {
    StillWater,
    Hills,
    Arrival,
};
Q_ENUM_NS(OnboardingGround)
} // namespace OnboardingGrounds
using OnboardingGround = OnboardingGrounds::OnboardingGround;

// The ground's name, which is also its picture's name ("GroundHills").
QString groundName(OnboardingGround ground);
// The ground of exactly that name (letter case counts); none for any other text.
std::optional<OnboardingGround> groundNamed(const QString &name);

// What the onboarding shows for one step: its screen, how far the progress
// bar is filled, the ground behind it and the share of the width its column
// takes in a wide window.
struct StepScreen
{
    OnboardingStep step;
    const char *screen; // the QML file's name, without ".qml"
    double progress;
    OnboardingGround ground;
    double askWeight;
};

// The row of a step.
const StepScreen &stepScreen(OnboardingStep step);

// The ground's share of the width left to the step column: the step's own
// weight, but 0.2 on the proof step once its ending has played.
double groundAskWeight(OnboardingStep step, bool endingPlayed);

// The width at which the step screens and the dock go wide (at or above it),
// and below which the header shows the dock's strip.
inline constexpr double kCollapseWidth = 900;
inline bool isWide(double width)
{
    return width >= kCollapseWidth;
}

// The step table as QML reads it.
class OnboardingScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double collapseWidth READ collapseWidth CONSTANT)
public:
    using QObject::QObject;

    double collapseWidth() const { return kCollapseWidth; }

    // "qrc:/Parleyhound/Onboarding/OnboardingURLView.qml" for the website step.
    Q_INVOKABLE QUrl source(int step) const;
    Q_INVOKABLE QString screenName(int step) const;
    Q_INVOKABLE double progress(int step) const;
    Q_INVOKABLE int ground(int step) const;
    // The picture of a ground, as an image source.
    Q_INVOKABLE QUrl groundSource(int ground) const;
    Q_INVOKABLE double askWeight(int step) const;
    Q_INVOKABLE double groundAskWeight(int step, bool endingPlayed) const;
    // What the step's screen is built with besides the state and the flow:
    // the analysis step's headline and detail, the company types of the
    // who-you-sell-to step; nothing for the others.
    Q_INVOKABLE QVariantMap screenProperties(int step) const;
    Q_INVOKABLE bool isWide(double width) const { return onboarding::isWide(width); }
};

} // namespace ph::onboarding
