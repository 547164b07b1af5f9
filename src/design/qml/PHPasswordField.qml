import QtQuick
import Parleyhound.Design

// A labelled password field with an eye that shows or hides the password;
// showing it keeps what was typed.
Column {
    id: root

    property string label
    property string placeholder
    property string text
    property var errorMessage
    property bool isVisible: false
    readonly property bool isFocused: box.isFocused
    // Hints for input methods (a password is sensitive: no prediction, no learning).
    property int inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase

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
        masked: !root.isVisible
        trailingInset: 45
        hasError: root.errorMessage !== undefined && root.errorMessage !== null

        PHPlainButton {
            objectName: "eye"
            width: 30
            height: 30
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: root.isVisible ? qsTr("Hide password") : qsTr("Show password")
            onClicked: root.isVisible = !root.isVisible

            SymbolIcon {
                anchors.centerIn: parent
                name: root.isVisible ? "eye.slash" : "eye"
                size: 18
                color: Theme.phShellMuted
            }
        }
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
