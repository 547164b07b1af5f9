import QtQuick
import Parleyhound.Design

// One box of a code input.
Rectangle {
    id: root

    property string character
    property bool isActive: false

    width: 50
    height: 50
    radius: 12
    color: Theme.phShellCard
    border.width: isActive ? 2 : 1
    border.color: isActive ? Theme.phAccent : Theme.alpha(Theme.phAccent, 0.5)

    Text {
        anchors.centerIn: parent
        text: root.character
        font: Theme.app(16, Font.Medium)
        color: Theme.phShellBright
    }
}
