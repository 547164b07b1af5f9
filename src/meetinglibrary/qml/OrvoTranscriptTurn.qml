import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// One speaker turn: the speaker (a far-end voice with an id is a button that
// renames it), the time from the first line, and the text with the word
// corrections applied. A click on the text plays from the turn; the right
// button, the Menu key or Shift+F10 asks for the turn's menu.
FocusScope {
    id: root

    required property int index
    required property string turnId
    required property string speakerLabel
    required property string offsetLabel
    required property string text
    required property bool isMe
    required property bool canRename
    required property string speakerId
    required property real playAt

    readonly property Item speakerButton: renameButton

    signal playRequested(real seconds)
    signal renameRequested(Item anchor)
    // At a point in the turn's coordinates.
    signal menuRequested(real x, real y)

    objectName: "turn-" + index
    implicitHeight: column.implicitHeight + 4
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: speakerLabel + ", " + offsetLabel + ": " + text

    Keys.onMenuPressed: root.menuRequested(16, 20)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            root.menuRequested(16, 20)
            event.accepted = true
        }
    }

    FocusRing {
        shapeRadius: 6
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => root.menuRequested(eventPoint.position.x, eventPoint.position.y)
    }

    Column {
        id: column
        y: 2
        width: root.width
        spacing: 4

        Row {
            spacing: 6

            Text {
                visible: !root.canRename
                anchors.verticalCenter: parent.verticalCenter
                text: root.speakerLabel
                font: Theme.app(11, Font.Bold)
                color: root.isMe ? Theme.phShellBright : Theme.phShellBody
            }
            PHPlainButton {
                id: renameButton
                objectName: "renameSpeaker"
                visible: root.canRename
                anchors.verticalCenter: parent.verticalCenter
                width: renameRow.implicitWidth
                height: renameRow.implicitHeight
                accessibleName: qsTr("Rename speaker")
                ToolTip.visible: containsMouse
                ToolTip.text: qsTr("Rename speaker")
                onClicked: root.renameRequested(renameButton)

                Row {
                    id: renameRow
                    spacing: 3
                    Text {
                        objectName: "speakerLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.speakerLabel
                        font: Theme.app(11, Font.Bold)
                        color: Theme.phShellBody
                    }
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "pencil"
                        size: 9
                        color: Theme.phShellDim
                    }
                }
            }
            TabularText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.offsetLabel
                font: Theme.appDigits(10)
                color: Theme.phShellDim
            }
        }

        TextEdit {
            objectName: "turnText"
            width: parent.width
            text: root.text
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Theme.app(13)
            color: Theme.phShellBright
            selectionColor: Theme.alpha(Theme.phAccent, 0.3)
            selectedTextColor: Theme.phShellBright

            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: root.playRequested(root.playAt)
            }
        }
    }
}
