import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// A line-drawn plug and socket on a 24-unit grid, apart or pushed together,
// stroked in `color`.
Shape {
    id: root

    property real size: 24
    property real lineWidth: 1.5
    property color color: Theme.ink
    property bool connected: false

    readonly property real u: size / 24
    // Offsets of the two groups: the connected plug moves down-left and its
    // socket up-right, so the halves meet in the middle.
    readonly property real plugDx: connected ? -0.08 * size : 0
    readonly property real plugDy: connected ? 0.08 * size : 0
    readonly property real socketDx: -plugDx
    readonly property real socketDy: -plugDy

    function px(x: real, dx: real): real {
        return x * u + dx;
    }

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    // Drawn into a layer, multisampled where the scene graph runs on the GPU.
    // The software renderer (which antialiases shapes itself) draws a bare
    // shape unclipped once a scroll takes it out of its view; a layer it clips.
    layer.enabled: true
    layer.samples: GraphicsInfo.api === GraphicsInfo.Software ? 0 : 4

    component Stroke: ShapePath {
        strokeColor: root.color
        strokeWidth: root.lineWidth
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.RoundJoin
        miterLimit: 10
    }

    // The plug's cable.
    Stroke {
        startX: root.px(19, root.plugDx)
        startY: root.px(5, root.plugDy)
        PathLine { x: root.px(22, root.plugDx); y: root.px(2, root.plugDy) }
    }
    // The plug.
    Stroke {
        startX: root.px(12, root.plugDx)
        startY: root.px(6, root.plugDy)
        PathLine { x: root.px(18, root.plugDx); y: root.px(12, root.plugDy) }
        PathLine { x: root.px(20.3, root.plugDx); y: root.px(9.7, root.plugDy) }
        PathCubic {
            x: root.px(20.3, root.plugDx); y: root.px(6.3, root.plugDy)
            control1X: root.px(21.6, root.plugDx); control1Y: root.px(9, root.plugDy)
            control2X: root.px(21.6, root.plugDx); control2Y: root.px(7, root.plugDy)
        }
        PathLine { x: root.px(17.7, root.plugDx); y: root.px(3.7, root.plugDy) }
        PathCubic {
            x: root.px(14.3, root.plugDx); y: root.px(3.7, root.plugDy)
            control1X: root.px(17, root.plugDx); control1Y: root.px(2.4, root.plugDy)
            control2X: root.px(15, root.plugDx); control2Y: root.px(2.4, root.plugDy)
        }
        PathLine { x: root.px(12, root.plugDx); y: root.px(6, root.plugDy) }
    }
    // The socket's cable.
    Stroke {
        startX: root.px(2, root.socketDx)
        startY: root.px(22, root.socketDy)
        PathLine { x: root.px(5, root.socketDx); y: root.px(19, root.socketDy) }
    }
    // The socket.
    Stroke {
        startX: root.px(6.3, root.socketDx)
        startY: root.px(20.3, root.socketDy)
        PathCubic {
            x: root.px(9.7, root.socketDx); y: root.px(20.3, root.socketDy)
            control1X: root.px(7, root.socketDx); control1Y: root.px(21.6, root.socketDy)
            control2X: root.px(9, root.socketDx); control2Y: root.px(21.6, root.socketDy)
        }
        PathLine { x: root.px(12, root.socketDx); y: root.px(18, root.socketDy) }
        PathLine { x: root.px(6, root.socketDx); y: root.px(12, root.socketDy) }
        PathLine { x: root.px(3.7, root.socketDx); y: root.px(14.3, root.socketDy) }
        PathCubic {
            x: root.px(3.7, root.socketDx); y: root.px(17.7, root.socketDy)
            control1X: root.px(2.4, root.socketDx); control1Y: root.px(15, root.socketDy)
            control2X: root.px(2.4, root.socketDx); control2Y: root.px(17, root.socketDy)
        }
        PathLine { x: root.px(6.3, root.socketDx); y: root.px(20.3, root.socketDy) }
    }
    // The two prongs.
    Stroke {
        startX: root.px(7.5, root.socketDx)
        startY: root.px(13.5, root.socketDy)
        PathLine { x: root.px(10, root.socketDx); y: root.px(11, root.socketDy) }
    }
    Stroke {
        startX: root.px(10.5, root.socketDx)
        startY: root.px(16.5, root.socketDy)
        PathLine { x: root.px(13, root.socketDx); y: root.px(14, root.socketDy) }
    }
}
