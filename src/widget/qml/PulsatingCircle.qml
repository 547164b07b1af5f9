import QtQuick
import Parleyhound.Design

// Three rings that grow and fade one after another: a call is starting.
Item {
    id: root

    implicitWidth: 14
    implicitHeight: 14

    Repeater {
        model: 3
        Rectangle {
            id: ring
            required property int index
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: "transparent"
            border.width: 1.5
            border.color: Theme.phShellBody

            SequentialAnimation {
                running: motion.running
                PauseAnimation { duration: ring.index * 300 }
                ParallelAnimation {
                    loops: Animation.Infinite
                    NumberAnimation { target: ring; property: "scale"; from: 1; to: 2; duration: 1500; easing.type: Easing.OutQuad }
                    NumberAnimation { target: ring; property: "opacity"; from: 1; to: 0; duration: 1500; easing.type: Easing.OutQuad }
                }
            }
        }
    }

    WaitMotion {
        id: motion
    }
}
