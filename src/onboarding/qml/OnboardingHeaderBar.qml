import QtQuick
import Parleyhound.Design

// The wordmark bar at the top of every onboarding screen: `safeTop` kept
// clear above an 80-high row with the wordmark centred, a hairline along the
// bottom edge.
Item {
    id: root

    property real safeTop: 0

    objectName: "onboardingHeaderBar"
    implicitHeight: safeTop + 80
    height: implicitHeight

    PHWordmark {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.safeTop + (80 - height) / 2
        wordmarkHeight: 24
        onInk: false
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.phHair
    }
}
