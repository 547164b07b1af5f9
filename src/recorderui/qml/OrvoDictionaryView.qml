import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.RecorderUI

// The transcription dictionary: a row to add a correction (the word as the
// transcript hears it, the word as it should read, whether any letter case
// matches), the message when the file could not be written, and the stored
// corrections, newest first, each with its remove button.
Column {
    id: root

    property OrvoDictionaryModel model

    function addEntry() {
        if (root.model.add(heardField.text, writtenField.text, anyCase.checked)) {
            heardField.text = "";
            writtenField.text = "";
            anyCase.checked = false;
            heardField.focusEntry();
        }
    }

    spacing: 12

    Text {
        width: root.width
        text: qsTr("Words the transcript gets wrong, and how they should read. New transcripts and copies use them.")
        font: Theme.app(12)
        color: Theme.phShellLabel
        lineHeight: 1.15
        wrapMode: Text.Wrap
    }

    RowLayout {
        width: root.width
        spacing: 8

        OrvoTextField {
            id: heardField
            objectName: "heardField"
            Layout.fillWidth: true
            placeholder: qsTr("Heard as")
            onEdited: edited => text = edited
            onSubmitted: writtenField.focusEntry()
        }
        SymbolIcon {
            name: "arrow.right"
            size: 12
            color: Theme.phShellDim
        }
        OrvoTextField {
            id: writtenField
            objectName: "writtenField"
            Layout.fillWidth: true
            placeholder: qsTr("Should read")
            onEdited: edited => text = edited
            onSubmitted: root.addEntry()
        }
        PHPlainButton {
            id: anyCase
            objectName: "anyCase"
            property bool checked: false
            Layout.preferredHeight: 32
            Layout.preferredWidth: anyCaseRow.implicitWidth + 8
            accessibleName: qsTr("Any case")
            Accessible.role: Accessible.CheckBox
            Accessible.checkable: true
            Accessible.checked: checked
            onClicked: checked = !checked

            Row {
                id: anyCaseRow
                anchors.centerIn: parent
                spacing: 5

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    radius: 4
                    color: anyCase.checked ? Theme.phAccent : Theme.phShellCard
                    border.width: anyCase.checked ? 0 : 1
                    border.color: Theme.phShellChevron

                    SymbolIcon {
                        anchors.centerIn: parent
                        visible: anyCase.checked
                        name: "checkmark"
                        size: 10
                        color: Theme.phShellCard
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Any case")
                    font: Theme.app(12)
                    color: Theme.phShellBody
                }
            }
        }
        ShellSecondaryButton {
            objectName: "addCorrection"
            title: qsTr("Add")
            enabled: heardField.text.trim().length > 0 && writtenField.text.trim().length > 0
            opacity: enabled ? 1 : 0.45
            onClicked: root.addEntry()
        }
    }

    Text {
        objectName: "dictionaryError"
        width: root.width
        visible: root.model !== null && root.model.error.length > 0
        text: root.model ? root.model.error : ""
        font: Theme.app(12)
        color: Theme.phError
        wrapMode: Text.Wrap
    }

    Text {
        visible: root.model !== null && root.model.count === 0
        text: qsTr("No corrections yet.")
        font: Theme.app(12)
        color: Theme.phShellDim
    }

    Column {
        width: root.width
        visible: root.model !== null && root.model.count > 0

        Repeater {
            model: root.model

            Column {
                id: entry

                required property int index
                required property string heard
                required property string written
                required property bool anyCase

                width: root.width

                ShellHairline {
                    width: parent.width
                    visible: entry.index > 0
                }
                RowLayout {
                    width: parent.width
                    height: 38
                    spacing: 8

                    Text {
                        text: entry.written
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phShellBright
                        elide: Text.ElideRight
                        Layout.maximumWidth: root.width * 0.4
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("heard as \u201C%1\u201D").arg(entry.heard)
                        font: Theme.app(12)
                        color: Theme.phShellLabel
                        elide: Text.ElideRight
                    }
                    ShellBadge {
                        visible: entry.anyCase
                        text: qsTr("any case")
                    }
                    PHPlainButton {
                        objectName: "removeCorrection"
                        Layout.preferredWidth: 26
                        Layout.preferredHeight: 26
                        accessibleName: qsTr("Remove %1").arg(entry.written)
                        onClicked: root.model.remove(entry.index)

                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "trash"
                            size: 13
                            color: parent.containsMouse ? Theme.phError : Theme.phShellDim
                        }
                    }
                }
            }
        }
    }
}
