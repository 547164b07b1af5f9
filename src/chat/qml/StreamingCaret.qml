import QtQuick
import Parleyhound.Design

// The blinking bar at the end of an answer that is still arriving: full and
// faint in turn, 0.6 s each way, from the moment it shows.
Rectangle {
    id: root

    property bool dim: false

    objectName: "streamingCaret"
    width: 2
    height: 15
    radius: 1
    color: Theme.phShellBody
    SequentialAnimation on opacity {
        running: motion.running && root.dim
        loops: Animation.Infinite
        NumberAnimation {
            to: 0.15
            duration: 600
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            to: 1
            duration: 600
            easing.type: Easing.InOutQuad
        }
    }
    Component.onCompleted: root.dim = true

    WaitMotion {
        id: motion
    }
}
