import QtQuick
import Parleyhound.Design

// The star on the organizer's avatar.
Rectangle {
    implicitWidth: 14
    implicitHeight: 14
    width: 14
    height: 14
    radius: 7
    color: Theme.phAccent

    SymbolIcon {
        anchors.centerIn: parent
        name: "star.fill"
        size: 7
        color: "white"
    }
}
