import QtQuick
import Parleyhound.Design

// The 50-pt input box of the signed-out forms: a rounded field with its
// placeholder, a red border while an error is shown and a focus ring drawn
// 3 pt outside it. A click anywhere on the box focuses the entry.
Item {
    id: root

    property string text
    property string placeholder
    property bool hasError: false
    property bool masked: false
    // Room kept free on the trailing side (for the password field's eye).
    property real trailingInset: 0
    // Hints for input methods (a password field adds Qt.ImhSensitiveData).
    property int inputMethodHints: Qt.ImhNone
    readonly property bool isFocused: entry.activeFocus

    // The user changed the text (typing, deleting, pasting).
    signal edited(string text)
    // Return or Enter in the field.
    signal submitted

    function focusEntry() {
        entry.forceActiveFocus();
    }

    implicitHeight: 50
    implicitWidth: 300

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 15
        color: "transparent"
        border.width: 2
        border.color: Theme.focusRing
        opacity: entry.activeFocus ? 1 : 0
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.phCardInner
        border.width: 1
        border.color: root.hasError ? Theme.phError : "transparent"
    }

    TapHandler {
        onTapped: entry.forceActiveFocus()
    }

    TextInput {
        id: entry
        objectName: "fieldEntry"
        activeFocusOnTab: true
        x: 16
        width: parent.width - 32 - root.trailingInset
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
        inputMethodHints: root.inputMethodHints
        echoMode: root.masked ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        font: Theme.appInput
        color: Theme.phShellBright
        selectionColor: Theme.alpha(Theme.ink, 0.18)
        selectedTextColor: Theme.phShellBright
        selectByMouse: true
        clip: true
        Accessible.name: root.placeholder

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.placeholder
            font: Theme.appInput
            color: Theme.phShellDim
            visible: entry.text.length === 0
        }
    }
}
