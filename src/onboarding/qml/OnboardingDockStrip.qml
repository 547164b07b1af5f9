import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

Rectangle {
    id: root

    property OnboardingState state

    objectName: "onboardingDockStrip"
    height: 36
    color: Theme.phShellCard

    Text {
        anchors.verticalCenter: parent.verticalCenter
        x: 24
        text: qsTr("Getting ready")
        font: Theme.app(13)
        color: Theme.phShellDim
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.phHair
    }
}
