import QtQuick
import QtQuick.Shapes
import Parleyhound.Design

// A soft violet band of light that sweeps across its host every 3.5 s while
// `show` is set and the host is seen, for the first seconds (WaitMotion). It
// takes no clicks; the host clips it to its own shape.
Item {
    id: root

    property bool show: false
    // Leading edge of the band as a multiple of the host's width.
    property real offset: -1.2

    visible: show

    // The band, cut to the host's rectangle (its leading edge at bandLeft).
    Shape {
        id: band

        readonly property real bandWidth: root.width / 2
        readonly property real bandLeft: root.offset * root.width
        readonly property real bandFrom: Math.max(0, Math.min(root.width, bandLeft))
        readonly property real bandTo: Math.max(0, Math.min(root.width, bandLeft + bandWidth))

        anchors.fill: parent
        visible: bandTo > bandFrom

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: band.bandLeft + band.bandWidth * 0.2
                y1: 0
                x2: band.bandLeft + band.bandWidth * 0.8
                y2: band.height
                GradientStop { position: 0; color: Qt.rgba(140 / 255, 120 / 255, 1, 0) }
                GradientStop { position: 0.4; color: Qt.rgba(140 / 255, 120 / 255, 1, 0.15) }
                GradientStop { position: 0.5; color: Qt.rgba(180 / 255, 160 / 255, 1, 0.35) }
                GradientStop { position: 0.7; color: Qt.rgba(140 / 255, 120 / 255, 1, 0.15) }
                GradientStop { position: 1; color: Qt.rgba(140 / 255, 120 / 255, 1, 0) }
            }
            startX: band.bandFrom
            startY: 0
            PathLine { x: band.bandTo; y: 0 }
            PathLine { x: band.bandTo; y: band.height }
            PathLine { x: band.bandFrom; y: band.height }
            PathLine { x: band.bandFrom; y: 0 }
        }
    }

    NumberAnimation {
        target: root
        property: "offset"
        from: -1.2
        to: 2
        duration: 3500
        loops: Animation.Infinite
        running: motion.running
    }

    WaitMotion {
        id: motion
        active: root.show
    }
}
