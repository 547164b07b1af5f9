import QtQuick
import Parleyhound.Design

// One account in the list: the company, how much is open and when the user
// last met it. The whole row takes the click; the selected row is filled.
PHPlainButton {
    id: root

    required property string accountKey
    required property string name
    required property int openCount
    required property string openText
    required property string lastContact
    required property bool isSelected

    objectName: "accountRow:" + accountKey
    accessibleName: name
    implicitHeight: column.implicitHeight + 18
    focusRadius: 9
    cursorShape: Qt.ArrowCursor
    opacity: 1

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.isSelected ? Theme.fill : "transparent"
    }

    Column {
        id: column
        x: 12
        y: 9
        width: root.width - 24
        spacing: 3

        Text {
            width: parent.width
            text: root.name
            textFormat: Text.PlainText
            font: Theme.app(14, Font.Medium)
            color: Theme.phShellBright
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            spacing: 6

            Text {
                objectName: "accountOpen"
                text: root.openText
                font: Theme.app(11)
                color: root.openCount > 0 ? Theme.phShellBody : Theme.phShellDim
            }
            Text {
                visible: root.lastContact !== ""
                text: "·"
                font: Theme.app(11)
                color: Theme.phShellDim
            }
            Text {
                visible: root.lastContact !== ""
                text: root.lastContact
                font: Theme.app(11)
                color: Theme.phShellDim
            }
        }
    }
}
