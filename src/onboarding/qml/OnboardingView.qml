import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Onboarding

// The onboarding route: resumes the account's onboarding behind a waiting
// screen, then shows one step screen at a time, the one OnboardingScreens
// names for the state's step, over the painted ground and the dock. A new
// step slides in from the right while the old one leaves to the left
// (0.38 s). Below 900 wide the dock's strip stands under the header.
Rectangle {
    id: root

    // Given by the main window to every route's screen.
    property var router
    property var shell
    property var gate

    readonly property OnboardingFlow flow: flowObject
    readonly property OnboardingState onboarding: flowObject.state
    // The window's title bar is the desktop's own, above the content, so
    // nothing has to be kept clear under it.
    readonly property real safeAreaTop: 0
    readonly property bool showsDockStrip: !OnboardingScreens.isWide(width)
    // The step whose screen stands (or is coming in).
    property int shownStep: -1

    objectName: "onboardingView"
    color: Theme.phShellContent

    OnboardingFlow {
        id: flowObject
    }

    Component.onCompleted: flowObject.start()

    // A screen that moves the onboarding on as it opens (the permissions
    // step when both are allowed already) does so inside the replace that
    // brings it in; the newer step is shown once that replace is over.
    property bool replacing: false

    function showStep(animated) {
        if (root.replacing) {
            pendingStep.animated = animated;
            pendingStep.restart();
            return;
        }
        const step = root.onboarding.step;
        if (step === root.shownStep)
            return;
        root.shownStep = step;
        const properties = OnboardingScreens.screenProperties(step);
        properties.onboarding = root.onboarding;
        properties.flow = root.flow;
        root.replacing = true;
        const screen = steps.replace(null, OnboardingScreens.source(step), properties,
                                     animated ? StackView.ReplaceTransition : StackView.Immediate);
        root.replacing = false;
        if (screen && step === OnboardingStep.Analysis)
            screen.report = Qt.binding(() => root.flow.shownReport);
    }

    Timer {
        id: pendingStep
        property bool animated: true
        interval: 0
        onTriggered: root.showStep(animated)
    }

    Connections {
        target: root.onboarding
        function onStepChanged() {
            if (!root.flow.resuming)
                root.showStep(true);
        }
    }
    Connections {
        target: root.flow
        function onResumingChanged() {
            if (!root.flow.resuming)
                root.showStep(false);
        }
    }

    // While resuming: the header over a spinner.
    Column {
        objectName: "onboardingWaiting"
        anchors.fill: parent
        visible: root.flow.resuming

        OnboardingHeaderBar {
            width: parent.width
            safeTop: root.safeAreaTop
        }
        Item {
            width: parent.width
            height: parent.height - root.safeAreaTop - 80

            Spinner {
                anchors.centerIn: parent
                size: 30
                color: Theme.phShellDim
            }
        }
    }

    OnboardingGroundLayer {
        anchors.fill: parent
        visible: !root.flow.resuming
        ground: OnboardingScreens.ground(root.onboarding.step)
        askWeight: OnboardingScreens.groundAskWeight(root.onboarding.step, root.flow.endingPlayed)
    }

    OnboardingDockLayer {
        anchors.fill: parent
        visible: !root.flow.resuming
        state: root.onboarding
        step: root.onboarding.step
        collapseWidth: OnboardingScreens.collapseWidth
    }

    Column {
        id: column
        anchors.fill: parent
        visible: !root.flow.resuming

        OnboardingHeaderBar {
            id: header
            objectName: "onboardingStepHeader"
            width: parent.width
            safeTop: root.safeAreaTop
            // Fades with the ending; comes back at once.
            opacity: root.flow.endingPlayed ? 0 : 1
            Behavior on opacity {
                enabled: root.flow.endingPlayed
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1]
                }
            }
        }
        OnboardingDockStrip {
            id: strip
            width: parent.width
            visible: root.showsDockStrip
            state: root.onboarding
        }
        StackView {
            id: steps
            objectName: "onboardingSteps"
            width: parent.width
            height: parent.height - header.height - (strip.visible ? strip.height : 0)
            clip: true

            replaceEnter: Transition {
                ParallelAnimation {
                    NumberAnimation {
                        property: "x"
                        from: steps.width
                        to: 0
                        duration: 380
                        easing.type: Easing.InOutQuad
                    }
                    NumberAnimation {
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: 380
                        easing.type: Easing.InOutQuad
                    }
                }
            }
            replaceExit: Transition {
                ParallelAnimation {
                    NumberAnimation {
                        property: "x"
                        from: 0
                        to: -steps.width
                        duration: 380
                        easing.type: Easing.InOutQuad
                    }
                    NumberAnimation {
                        property: "opacity"
                        from: 1
                        to: 0
                        duration: 380
                        easing.type: Easing.InOutQuad
                    }
                }
            }
        }
    }
}
