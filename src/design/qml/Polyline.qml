import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// A stroked polyline through `points` (plot coordinates), round caps and
// joins; nothing for fewer than two points.
Shape {
    id: root

    property var points: []
    property color color: Theme.ink
    property real lineWidth: 1.5

    // Multisampled where the scene graph runs on the GPU; the software
    // renderer antialiases shapes itself.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4

    ShapePath {
        strokeColor: root.points.length >= 2 ? root.color : "transparent"
        strokeWidth: root.lineWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin

        PathPolyline {
            path: root.points
        }
    }
}
