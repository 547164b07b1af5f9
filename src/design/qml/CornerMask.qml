import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// Paints the four areas outside a rounded rectangle's corners in the colour
// of the ground behind it, so content that runs to a card's edges reads as
// clipped to its rounded outline.
Shape {
    id: root

    property real radius: 16
    property color backdrop: Theme.page

    // Drawn into a layer, multisampled where the scene graph runs on the GPU.
    // The software renderer (which antialiases shapes itself) draws a bare
    // shape unclipped once a scroll takes it out of its view; a layer it clips.
    layer.enabled: true
    layer.samples: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 4

    ShapePath {
        strokeWidth: -1
        fillColor: root.backdrop

        // top left
        startX: 0
        startY: 0
        PathLine { x: root.radius; y: 0 }
        PathArc { x: 0; y: root.radius; radiusX: root.radius; radiusY: root.radius; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: 0 }
        // top right
        PathMove { x: root.width; y: 0 }
        PathLine { x: root.width; y: root.radius }
        PathArc { x: root.width - root.radius; y: 0; radiusX: root.radius; radiusY: root.radius; direction: PathArc.Counterclockwise }
        PathLine { x: root.width; y: 0 }
        // bottom right
        PathMove { x: root.width; y: root.height }
        PathLine { x: root.width - root.radius; y: root.height }
        PathArc { x: root.width; y: root.height - root.radius; radiusX: root.radius; radiusY: root.radius; direction: PathArc.Counterclockwise }
        PathLine { x: root.width; y: root.height }
        // bottom left
        PathMove { x: 0; y: root.height }
        PathLine { x: 0; y: root.height - root.radius }
        PathArc { x: root.radius; y: root.height; radiusX: root.radius; radiusY: root.radius; direction: PathArc.Counterclockwise }
        PathLine { x: 0; y: root.height }
    }
}
