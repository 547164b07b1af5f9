import QtQuick
import Parleyhound.Harness

// An onboarding route's window: the step the route names, over the state
// the preview prepared.
OnboardingPage {
    id: root

    required property OnboardingStepPreview preview

    objectName: "onboardingStepPreview"
    onboarding: root.preview.onboarding
    flow: root.preview.flow
    endingShown: root.preview.endingShown
}
