import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// A letter on a rounded tile shaded diagonally, top left to bottom right,
// through one of four gradients (`index` modulo 4). A `cornerRadius` of half
// the size or more draws a circle.
Item {
    id: root

    property string letter
    property real size: 40
    property int index: 0
    property real cornerRadius: 8

    readonly property real radius: Math.max(0, Math.min(cornerRadius, size / 2))

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Shape {
        anchors.fill: parent
        // Drawn into a layer: multisampled where the scene graph runs on the
        // GPU (the software renderer antialiases shapes itself). The
        // software renderer draws a bare shape unclipped once a scroll has
        // taken it wholly out of its view, over whatever lies there (the
        // title bar above a settings page); a layer is a picture, which it
        // clips.
        layer.enabled: true
        layer.samples: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 4

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: root.size
                y2: root.size
                GradientStop { position: 0; color: SettingsBlocks.gradientStart(root.index) }
                GradientStop { position: 1; color: SettingsBlocks.gradientEnd(root.index) }
            }

            startX: root.radius
            startY: 0
            PathLine { x: root.size - root.radius; y: 0 }
            PathArc { x: root.size; y: root.radius; radiusX: root.radius; radiusY: root.radius }
            PathLine { x: root.size; y: root.size - root.radius }
            PathArc { x: root.size - root.radius; y: root.size; radiusX: root.radius; radiusY: root.radius }
            PathLine { x: root.radius; y: root.size }
            PathArc { x: 0; y: root.size - root.radius; radiusX: root.radius; radiusY: root.radius }
            PathLine { x: 0; y: root.radius }
            PathArc { x: root.radius; y: 0; radiusX: root.radius; radiusY: root.radius }
        }
    }

    Text {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: root.letter !== ""
        text: root.letter
        font.family: Theme.display.family
        font.pixelSize: Math.max(1, Math.round(root.size * 0.38))
        font.weight: Font.Bold
        color: "white"
    }
}
