import QtQuick
import Parleyhound.Design

// The resting tile: the idle shield alone; a click reports a tap.
PHGlassContainer {
    id: tile

    signal tap()

    radius: 16

    Item {
        width: shield.implicitWidth + 12
        height: shield.implicitHeight + 12
        OrvoShield {
            id: shield
            x: 6
            y: 6
            size: 28
            status: "idle"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.tap()
        }
    }
}
