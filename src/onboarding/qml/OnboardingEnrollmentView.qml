import QtQuick
import Parleyhound.Onboarding

OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow

    objectName: "onboardingEnrollmentView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52

    OnboardingTitle {
        topPadding: 60
        text: qsTr("Read a few lines aloud")
    }
}
