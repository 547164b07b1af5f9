import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// Draws a cubic Bézier easing curve (control points from ShellMotion).
Item {
    id: plot

    property var curve: [0, 0, 1, 1, 1, 1]

    Rectangle { anchors.fill: parent; color: Theme.input; radius: 6 }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.ink
            strokeWidth: 1.5
            fillColor: "transparent"
            startX: 4
            startY: plot.height - 4
            PathCubic {
                x: plot.width - 4
                y: 4
                control1X: 4 + plot.curve[0] * (plot.width - 8)
                control1Y: plot.height - 4 - plot.curve[1] * (plot.height - 8)
                control2X: 4 + plot.curve[2] * (plot.width - 8)
                control2Y: plot.height - 4 - plot.curve[3] * (plot.height - 8)
            }
        }
    }
}
