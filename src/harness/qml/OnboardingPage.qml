import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// One onboarding step laid out as the onboarding lays it out: the painted
// ground, the dock, the header and the step's own screen (the one
// OnboardingScreens names, built with the properties it gives), over a state
// someone else drives. A new step replaces the screen at once, with no slide
// and no waiting screen. The onboarding walk and the step preview show it.
Rectangle {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    // The proof step's ending: the ground at its widest, the header and the
    // step's screen faded out.
    property bool endingShown: false
    property real safeTop: 28
    readonly property int step: root.onboarding ? root.onboarding.step : OnboardingStep.UrlEntry

    objectName: "onboardingPage"
    color: Theme.phShellContent

    function showStep() {
        const properties = OnboardingScreens.screenProperties(root.step);
        properties.onboarding = root.onboarding;
        properties.flow = root.flow;
        stepScreen.setSource(OnboardingScreens.source(root.step), properties);
        const shown = stepScreen.item as OnboardingAnalyzingView;
        if (shown)
            shown.report = Qt.binding(() => root.flow ? root.flow.shownReport : undefined);
    }

    // A screen that moves the onboarding on as it opens (the permissions
    // step when both are allowed already) is replaced once it is in.
    onStepChanged: nextStep.restart()
    Component.onCompleted: root.showStep()

    Timer {
        id: nextStep
        interval: 0
        onTriggered: root.showStep()
    }

    OnboardingGroundLayer {
        anchors.fill: parent
        ground: OnboardingScreens.ground(root.step)
        askWeight: OnboardingScreens.groundAskWeight(root.step, root.endingShown)
    }

    OnboardingDockLayer {
        anchors.fill: parent
        state: root.onboarding
        step: root.step
        collapseWidth: OnboardingScreens.collapseWidth
    }

    Column {
        anchors.fill: parent

        OnboardingHeaderBar {
            id: header
            width: parent.width
            safeTop: root.safeTop
            opacity: root.endingShown ? 0 : 1
        }
        Loader {
            id: stepScreen
            objectName: "onboardingStepContent"
            width: parent.width
            height: parent.height - header.height
            opacity: root.endingShown ? 0 : 1
        }
    }
}
