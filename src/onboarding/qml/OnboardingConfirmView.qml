import QtQuick
import Parleyhound.Onboarding

OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow

    objectName: "onboardingConfirmView"
    step: onboarding ? onboarding.step : -1
    askWeight: OnboardingScreens.askWeight(onboarding ? onboarding.step : 0)

    OnboardingTitle {
        topPadding: 60
        text: qsTr("Check what we learned")
    }
}
