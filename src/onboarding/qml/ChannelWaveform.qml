import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// A channel's bar meter: the step model's bars as capsules, 3 apart, vertically
// centred; live bars in the accent at 55 %, resting at 6 % of factor × height.
Item {
    id: root

    property bool isLive: false
    property real level: 0
    // The step's model, whose rule sets each bar's height.
    property OnboardingPermissionsModel rules

    implicitHeight: 26

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Repeater {
            model: root.rules ? root.rules.barCount : 0

            Rectangle {
                required property int index

                objectName: "bar" + index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: 3
                radius: 1.5
                height: root.rules.barHeightAt(root.isLive, root.level, index, root.height)
                color: root.isLive ? Theme.alpha(Theme.phAccent, 0.55) : Theme.phHair

                // A level arrives every 20 ms: the curve starts at full
                // speed, so each new level moves the bar at once.
                Behavior on height {
                    NumberAnimation {
                        duration: 80
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0, 0, 0.2, 1, 1, 1]
                    }
                }
            }
        }
    }
}
