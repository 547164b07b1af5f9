import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The painted ground behind the onboarding: the picture of `ground` fills the
// right (1 - askWeight) of the width at full height, cropped evenly at its
// sides, fading in from its left edge. A new ground crossfades over 0.85 s; a
// new weight widens or narrows the pane over 0.45 s. Clicks pass through.
Item {
    id: root

    property int ground: OnboardingGround.StillWater
    property real askWeight: 0.52
    // The pane's width as drawn (it follows askWeight with the animation).
    readonly property real paneWidth: pane.width

    objectName: "onboardingGroundLayer"
    enabled: false

    Item {
        id: pane
        objectName: "onboardingGroundPane"
        anchors.right: parent.right
        width: root.width * (1 - weight)
        height: root.height
        clip: true

        property real weight: root.askWeight
        Behavior on weight {
            NumberAnimation {
                duration: 450
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
            }
        }

        Repeater {
            model: [OnboardingGround.StillWater, OnboardingGround.Hills, OnboardingGround.Arrival]

            Image {
                required property int modelData

                objectName: "ground:" + modelData
                anchors.fill: parent
                source: OnboardingScreens.groundSource(modelData)
                fillMode: Image.PreserveAspectCrop
                horizontalAlignment: Image.AlignHCenter
                verticalAlignment: Image.AlignVCenter
                asynchronous: false
                smooth: true
                opacity: root.ground === modelData ? 1 : 0
                visible: opacity > 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 850
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                    }
                }
            }
        }

        // The fade from the pane's left edge: the page colour over the picture,
        // opaque at the edge, 65 % at 18 % of the pane, gone from 55 %.
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.phShellContent }
                GradientStop { position: 0.18; color: Theme.alpha(Theme.phShellContent, 0.65) }
                GradientStop { position: 0.55; color: Theme.alpha(Theme.phShellContent, 0) }
                GradientStop { position: 1; color: Theme.alpha(Theme.phShellContent, 0) }
            }
        }
    }
}
