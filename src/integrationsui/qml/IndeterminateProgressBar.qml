import QtQuick
import Parleyhound.Design

// A thin bar whose runner sweeps left to right again and again: a quarter of
// the width, never narrower than 60.
Item {
    id: root

    // 0 to 1 along the sweep; the animation below drives it.
    property real phase

    clip: true
    implicitHeight: 2

    Rectangle {
        anchors.fill: parent
        color: Theme.alpha(Theme.phAccent, 0.25)
    }
    Rectangle {
        objectName: "runner"
        width: Math.max(root.width * 0.25, 60)
        height: root.height
        x: (root.width + 60) * root.phase - 60
        color: Theme.phAccent
    }

    NumberAnimation on phase {
        running: motion.running
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
    }

    WaitMotion {
        id: motion
    }
}
