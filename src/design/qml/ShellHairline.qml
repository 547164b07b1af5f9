import QtQuick
import Parleyhound.Design

// A 1-pt divider from `inset` points in to the trailing edge.
Item {
    id: root

    property real inset: 0

    implicitHeight: 1
    implicitWidth: 100
    height: 1

    Rectangle {
        x: root.inset
        width: Math.max(0, root.width - root.inset)
        height: 1
        color: Theme.phHairSoft
    }
}
