import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// An indeterminate circular progress indicator. It turns while it is seen,
// for the first seconds of a wait (WaitMotion), then stands still.
Item {
    id: root

    property color color: Theme.phAccent
    property real size: 20

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Loading")

    Shape {
        id: arc
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.alpha(root.color, 0.18)
            strokeWidth: Math.max(1.5, root.size / 9)
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 1.5
                radiusY: root.size / 2 - 1.5
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: root.color
            strokeWidth: Math.max(1.5, root.size / 9)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 1.5
                radiusY: root.size / 2 - 1.5
                startAngle: -90
                sweepAngle: 100
            }
        }
    }

    // Turns in twelve steps a revolution (0.9 s), not a smooth animation:
    // a continuous one redraws the window every frame for as long as a
    // request waits, which costs whole processor cores where the scene is
    // drawn without a graphics card; twelve frames a turn cost a fraction.
    Timer {
        interval: 75
        repeat: true
        running: motion.running
        onTriggered: arc.rotation = (arc.rotation + 30) % 360
    }

    WaitMotion {
        id: motion
    }
}
