import QtQuick
import QtQuick.Shapes

// A soft violet band of light that sweeps across its host every 3.5 s while
// `show` is set. It takes no clicks; the host clips it to its own shape.
Item {
    id: root

    property bool show: false
    // Leading edge of the band as a multiple of the host's width.
    property real offset: -1.2

    visible: show

    Shape {
        id: band
        x: root.offset * root.width
        width: root.width / 2
        height: root.height

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: band.width * 0.2
                y1: 0
                x2: band.width * 0.8
                y2: band.height
                GradientStop { position: 0; color: Qt.rgba(140 / 255, 120 / 255, 1, 0) }
                GradientStop { position: 0.4; color: Qt.rgba(140 / 255, 120 / 255, 1, 0.15) }
                GradientStop { position: 0.5; color: Qt.rgba(180 / 255, 160 / 255, 1, 0.35) }
                GradientStop { position: 0.7; color: Qt.rgba(140 / 255, 120 / 255, 1, 0.15) }
                GradientStop { position: 1; color: Qt.rgba(140 / 255, 120 / 255, 1, 0) }
            }
            startX: 0
            startY: 0
            PathLine { x: band.width; y: 0 }
            PathLine { x: band.width; y: band.height }
            PathLine { x: 0; y: band.height }
            PathLine { x: 0; y: 0 }
        }
    }

    NumberAnimation {
        target: root
        property: "offset"
        from: -1.2
        to: 2
        duration: 3500
        loops: Animation.Infinite
        running: root.show
    }
}
