import QtQuick
import Parleyhound.Design

// Stands in for the Listen pill while the readiness is being worked out: the
// pill's shape with a highlight sweeping across it.
Item {
    id: root

    // The highlight's leading edge as a multiple of the width, -1 to 1.
    property real shimmerOffset

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.phShellCardAlt
    }

    Row {
        id: row
        Item {
            width: 12 + inner.implicitWidth + 8
            height: inner.implicitHeight + 10
            Row {
                id: inner
                x: 12
                y: 5
                spacing: 6
                Rectangle { width: 14; height: 14; radius: 3; color: Theme.fill }
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 42; height: 12; radius: 3; color: Theme.fill }
            }
        }
        Rectangle { width: 1; height: parent.height; color: Theme.phHair }
        Item {
            width: 26
            height: 18
            Rectangle { anchors.centerIn: parent; width: 10; height: 8; radius: 2; color: Theme.fill }
        }
    }

    Rectangle {
        width: root.width / 2
        height: root.height
        x: root.width * root.shimmerOffset
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: Theme.alpha(Theme.phShellCard, 0.8) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    NumberAnimation on shimmerOffset {
        from: -1
        to: 1
        duration: 1500
        loops: Animation.Infinite
        running: motion.running
    }

    WaitMotion {
        id: motion
    }
}
