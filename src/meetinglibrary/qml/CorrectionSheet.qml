import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// Fixes one misheard word of a transcript line: pick the word as heard, type
// how it should read. Save (or Return in the field) hands over both while a
// word is picked and the trimmed correction is not blank; Cancel (or Escape)
// drops them. Every opening starts empty.
Rectangle {
    id: root

    property string lineText
    // The line's words of two or more characters, each once, in order.
    property var words: []
    readonly property string heard: picker.currentIndex > 0 ? root.words[picker.currentIndex - 1] : ""
    readonly property alias correct: correctField.text
    readonly property bool canSave: heard.length > 0 && correctField.text.trim().length > 0
    readonly property alias wordPicker: picker
    readonly property alias field: correctField

    signal saved(string heard, string correct)
    signal cancelled

    function save() {
        if (root.canSave)
            root.saved(root.heard, correctField.text.trim())
    }
    function reset() {
        picker.currentIndex = 0
        correctField.text = ""
        picker.forceActiveFocus()
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 40
    color: Theme.phShellContent
    Keys.onEscapePressed: root.cancelled()

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        Column {
            width: parent.width
            spacing: 4
            Text {
                text: qsTr("Correct a word")
                font: Theme.app(15, Font.DemiBold)
                color: Theme.phShellBright
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                lineHeight: 1.15
                text: qsTr("Fix a misheard name once, it's corrected everywhere and the next meeting learns it.")
                font: Theme.app(12)
                color: Theme.phShellLabel
            }
        }
        Column {
            width: parent.width
            spacing: 6
            ShellSectionLabel {
                text: qsTr("Heard")
            }
            ComboBox {
                id: picker
                objectName: "heardPicker"
                width: parent.width
                font: Theme.app(13)
                model: [qsTr("Pick the wrong word"), ...root.words]
                Accessible.name: qsTr("Heard")
                Keys.onEscapePressed: root.cancelled()
            }
        }
        Column {
            width: parent.width
            spacing: 6
            ShellSectionLabel {
                text: qsTr("Should be")
            }
            Rectangle {
                width: parent.width
                height: 30
                radius: 8
                color: Theme.phCardInner
                border.width: 1
                border.color: Theme.phHair
                TextInput {
                    id: correctField
                    objectName: "correctField"
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    font: Theme.app(13)
                    color: Theme.phShellBright
                    clip: true
                    selectByMouse: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Should be")
                    onAccepted: root.save()
                    Keys.onEscapePressed: root.cancelled()
                    Text {
                        visible: correctField.text.length === 0
                        text: qsTr("Correct spelling")
                        font: correctField.font
                        color: Theme.phShellDim
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ShellSecondaryButton {
                objectName: "correctionCancel"
                title: qsTr("Cancel")
                onClicked: root.cancelled()
            }
            ShellPrimaryButton {
                objectName: "correctionSave"
                title: qsTr("Save correction")
                enabled: root.canSave
                opacity: root.canSave ? 1 : 0.5
                onClicked: root.save()
            }
        }
    }
}
