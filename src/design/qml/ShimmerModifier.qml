import QtQuick
import Parleyhound.Design

// A soft highlight that sweeps across its parent and back, 1.2 s each way,
// while it is seen, for the first seconds of a wait (WaitMotion). It covers
// the parent's whole frame.
Rectangle {
    id: root

    property real phase: -0.5

    anchors.fill: parent
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: Kit.shimmerStops(root.phase)[0]; color: Qt.rgba(1, 1, 1, 0) }
        GradientStop { position: Kit.shimmerStops(root.phase)[1]; color: Qt.rgba(1, 1, 1, 0.25) }
        GradientStop { position: Kit.shimmerStops(root.phase)[2]; color: Qt.rgba(1, 1, 1, 0) }
    }

    SequentialAnimation {
        loops: Animation.Infinite
        running: motion.running
        NumberAnimation { target: root; property: "phase"; from: -0.5; to: 1.5; duration: 1200; easing.type: Easing.InOutQuad }
        NumberAnimation { target: root; property: "phase"; from: 1.5; to: -0.5; duration: 1200; easing.type: Easing.InOutQuad }
    }

    WaitMotion {
        id: motion
    }
}
