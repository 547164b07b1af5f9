import QtQuick
import Parleyhound.Design

// The style of nearly every hand-drawn button: no chrome, the label at
// opacity 0.7 while pressed, the pointing hand while hovered. Its children
// are the label; the whole rectangle takes clicks.
MouseArea {
    id: root

    property string accessibleName

    hoverEnabled: true
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    opacity: pressed ? 0.7 : 1
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
}
