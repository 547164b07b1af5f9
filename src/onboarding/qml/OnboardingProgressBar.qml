import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// How far the seller has come: an 8-high track with the step's share filled,
// at most 1064 wide and centred. A new share grows or shrinks the fill over
// 0.4 s.
Item {
    id: root

    property int step: 0
    readonly property real fraction: OnboardingScreens.progress(step)
    readonly property real fillWidth: fill.width

    objectName: "onboardingProgressBar"
    implicitHeight: 8
    height: 8

    Rectangle {
        id: track
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(root.width, 1064)
        height: 8
        radius: 4
        color: Theme.phProgressTrack

        Rectangle {
            id: fill
            objectName: "onboardingProgressFill"
            width: track.width * root.fraction
            height: 8
            radius: 4
            color: Theme.phAccent

            Behavior on width {
                NumberAnimation {
                    duration: 400
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }
        }
    }
}
