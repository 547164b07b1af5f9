import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The narrow window's stand-in for the dock: how many abilities are ready
// and the step that unlocks the next one.
Rectangle {
    id: root

    property OnboardingState state

    objectName: "onboardingDockStrip"
    width: parent ? parent.width : implicitWidth
    implicitHeight: row.implicitHeight + 16
    color: Theme.phShellCard

    DockViewModel {
        id: vm
        onboarding: root.state
    }

    Row {
        id: row
        x: 24
        y: 8
        width: parent.width - 48
        spacing: 8
        Text {
            objectName: "readyText"
            text: vm.readyText
            font: Theme.app(11, Font.DemiBold)
            color: Theme.phShellMuted
        }
        Text {
            objectName: "nextHint"
            visible: vm.nextHint !== ""
            width: Math.max(0, row.width - x)
            text: vm.nextHint
            font: Theme.app(11)
            color: Theme.phShellLabel
            elide: Text.ElideRight
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.phHair
    }
}
