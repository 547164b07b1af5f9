import QtQuick
import Parleyhound.Onboarding

OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow

    objectName: "onboardingConnectView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52

    OnboardingTitle {
        topPadding: 60
        text: qsTr("Connect your calendar")
    }
}
