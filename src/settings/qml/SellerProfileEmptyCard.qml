import QtQuick
import Parleyhound.Design

// The card a profile section shows while it has nothing yet.
ShellCard {
    id: root

    property string message

    Row {
        width: parent.width
        spacing: 12

        SymbolIcon {
            width: 28
            height: 28
            size: 15
            name: "tray.full"
            color: Theme.phShellBright
        }
        Text {
            objectName: "emptyCardMessage"
            width: parent.width - 40
            anchors.verticalCenter: parent.verticalCenter
            text: root.message
            font: Theme.app(13)
            color: Theme.phShellBody
            wrapMode: Text.WordWrap
        }
    }
}
