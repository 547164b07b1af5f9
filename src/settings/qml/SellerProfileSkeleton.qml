import QtQuick
import Parleyhound.Design

// The seller profile's place while it loads: bars in the profile's shape
// with a bright band sweeping across them.
Column {
    id: root

    property real phase

    spacing: 24

    NumberAnimation on phase {
        from: -1.0
        to: 1.5
        duration: 1500
        loops: Animation.Infinite
        running: motion.running
    }

    WaitMotion {
        id: motion
    }

    component Bar: Rectangle {
        property real barHeight
        height: barHeight
        width: parent ? parent.width : 0
        radius: 14
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: Math.min(1, Math.max(0, root.phase - 0.5))
                color: Theme.alpha(Theme.phShellCard, 0.6)
            }
            GradientStop {
                position: Math.min(1, Math.max(0, root.phase))
                color: Theme.phShellCard
            }
            GradientStop {
                position: Math.min(1, Math.max(0, root.phase + 0.5))
                color: Theme.alpha(Theme.phShellCard, 0.6)
            }
        }
        border.width: 1
        border.color: Theme.phHair
    }

    Bar {
        barHeight: 78
        radius: 16
    }
    Repeater {
        model: [[110, 70], [130, 90, 90], [120]]

        Column {
            id: group
            required property var modelData
            width: root.width
            spacing: 10

            Bar {
                barHeight: 12
                radius: 4
                width: Math.min(100, group.width)
            }
            Repeater {
                model: group.modelData
                Bar {
                    required property int modelData
                    barHeight: modelData
                }
            }
        }
    }
}
