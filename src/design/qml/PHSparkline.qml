import QtQuick
import Parleyhound.Design

// A single trend line that fills the frame its parent gives it, scaled from
// the series' own minimum (bottom) to its maximum (top).
Item {
    id: root

    // The values, oldest first ("data" is taken by Item).
    property var values: []
    property color tint: Theme.inkTertiary

    Polyline {
        anchors.fill: parent
        color: root.tint
        points: Kit.sparklinePoints(root.values, root.width, root.height)
    }
}
