import QtQuick

// A single trend line that fills the frame its parent gives it, scaled from
// the series' own minimum (bottom) to its maximum (top).
Item {
    id: root

    property var data: []
    property color tint: Theme.inkTertiary

    Polyline {
        anchors.fill: parent
        color: root.tint
        points: Kit.sparklinePoints(root.data, root.width, root.height)
    }
}
