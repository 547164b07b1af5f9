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

    // Drawn into a layer, multisampled where the scene graph runs on the GPU.
    // The software renderer (which antialiases shapes itself) draws a bare
    // shape unclipped once a scroll takes it out of its view; a layer it clips.
    layer.enabled: true
    layer.samples: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 4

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
