import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// A share of talk as a capsule meter: the track, and a fill from the leading
// edge never narrower than the meter is tall.
Item {
    id: root
    property var share: undefined
    property real meterHeight: 8
    readonly property bool hasShare: root.share !== undefined && root.share !== null

    implicitHeight: root.meterHeight
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.hasShare ? Theme.alpha(Theme.phTextSecondary, 0.28) : Theme.phProgressTrack
    }
    Rectangle {
        objectName: "meterFill"
        visible: root.hasShare
        height: root.meterHeight
        radius: height / 2
        width: Math.max(root.meterHeight, root.width * CanvasText.clampedShare(root.share))
        color: Theme.alpha(Theme.phAccent, 0.85)
    }
}
