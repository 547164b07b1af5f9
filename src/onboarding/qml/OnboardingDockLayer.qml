import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

Item {
    id: root

    property OnboardingState state
    property int step: 0
    property real collapseWidth: 900

    objectName: "onboardingDockLayer"
    enabled: false

    Rectangle {
        visible: root.width >= root.collapseWidth && root.state !== null
        anchors.right: parent.right
        anchors.rightMargin: 48
        anchors.verticalCenter: parent.verticalCenter
        width: 320
        height: rows.height + 40
        radius: 16
        color: Theme.phShellCard
        border.color: Theme.phHair

        ReadinessRows {
            id: rows
            x: 20
            y: 20
            width: parent.width - 40
            model: root.state ? root.state.capabilities : null
        }
    }
}
