import QtQuick
import Parleyhound.Design

// A labelled single-line field. `text` is the caller's value; `errorMessage`
// absent (undefined) means no error, any text (even empty) draws the red
// border and the message line.
Column {
    id: root

    property string label
    property string placeholder
    property string text
    // A content hint from the caller ("email", "default"); it does not change
    // drawing or behaviour.
    property string keyboardType: "default"
    property var errorMessage
    readonly property bool isFocused: box.isFocused
    // Hints for input methods.
    property int inputMethodHints: Qt.ImhNone

    // Return or Enter in the field.
    signal submitted

    function focusEntry() {
        box.focusEntry();
    }

    spacing: 6
    width: 360

    Text {
        text: root.label
        font: Theme.appLabel
        color: Theme.phShellBody
    }

    FieldBox {
        id: box
        width: root.width
        placeholder: root.placeholder
        text: root.text
        onEdited: edited => root.text = edited
        onSubmitted: root.submitted()
        inputMethodHints: root.inputMethodHints
        hasError: root.errorMessage !== undefined && root.errorMessage !== null
    }

    Text {
        visible: box.hasError
        width: root.width
        text: box.hasError ? String(root.errorMessage) : ""
        font: Theme.appCaption
        color: Theme.phError
        wrapMode: Text.Wrap
    }
}
