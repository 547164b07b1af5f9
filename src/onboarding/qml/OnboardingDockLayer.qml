import QtQuick
import Parleyhound.Onboarding

// The layer, as large as the window, that stands the dock card beside the
// step column from the collapse width on; narrower, it shows nothing (the
// strip stands in). It takes no clicks.
Item {
    id: root

    property OnboardingState state
    property int step: -1
    property real collapseWidth: 900

    // The step column's share of the width.
    readonly property real askWeight: root.step === OnboardingStep.Confirm ? 0.58
        : root.step === OnboardingStep.Prove ? 0.56 : 0.52
    readonly property bool shown: root.width >= root.collapseWidth

    objectName: "onboardingDockLayer"

    Item {
        id: dockColumn
        visible: root.shown
        x: root.width * root.askWeight - 28
        y: 52
        width: root.width * (1 - root.askWeight)
        height: root.height - 52

        OnboardingDock {
            id: dock
            state: root.state
            step: root.step
            width: Math.min(360, dockColumn.width)
            height: Math.min(implicitHeight, Math.max(0, root.height - 96))
            anchors.centerIn: parent
            clip: implicitHeight > height
        }
    }
}
