import QtQuick
import Parleyhound.Design

// The keyboard focus ring: an accent outline just outside its parent's shape,
// shown while the parent has the active focus. Mouse clicks do not give the
// hand-drawn buttons focus, so the ring marks where Tab and Space act.
Rectangle {
    property real shapeRadius: 8

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: shapeRadius + 3
    z: 10
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: parent.activeFocus
}
