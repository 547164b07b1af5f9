import QtQuick
import Parleyhound.Design

// A one-line text field of the dictation panes: rounded, on the card colour
// with a hairline edge, its placeholder while empty. Every edit is handed to
// the owner through `edited`, which stores it.
Rectangle {
    id: root

    property string text
    property string placeholder
    property bool masked: false
    property real fontSize: 13
    property real padding: 9
    // The entry has the keyboard focus.
    readonly property bool editing: entry.activeFocus

    signal edited(string text)

    function focusEntry() {
        entry.forceActiveFocus();
    }

    implicitWidth: 360
    implicitHeight: entry.implicitHeight + 2 * padding
    radius: 8
    color: Theme.phShellCardAlt
    border.width: entry.activeFocus ? 1 : 0.5
    border.color: entry.activeFocus ? Theme.phAccent : Theme.phHair

    TextInput {
        id: entry
        objectName: "entry"
        x: root.padding
        width: root.width - 2 * root.padding
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        font: Theme.app(root.fontSize)
        color: Theme.phShellBright
        selectionColor: Theme.alpha(Theme.phAccent, 0.3)
        selectedTextColor: Theme.phShellBright
        echoMode: root.masked ? TextInput.Password : TextInput.Normal
        inputMethodHints: root.masked ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone
        clip: true
        selectByMouse: true
        onTextEdited: root.edited(text)
    }
    Text {
        x: root.padding
        anchors.verticalCenter: parent.verticalCenter
        visible: entry.text === ""
        text: root.placeholder
        font: Theme.app(root.fontSize)
        color: Theme.phTextDisabled
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        acceptedButtons: Qt.NoButton
    }
}
