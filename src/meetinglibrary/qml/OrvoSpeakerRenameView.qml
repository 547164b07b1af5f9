import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// "Who is this?": a far-end voice's name. Return or Save hands over the
// trimmed name (blank removes the stored one); Escape or Cancel drops it.
Item {
    id: root

    property string currentName
    readonly property alias field: nameField

    signal saved(string name)
    signal cancelled

    function save() {
        root.saved(nameField.text.trim())
    }
    // Every opening starts from the current name.
    function reset() {
        nameField.text = root.currentName
        nameField.selectAll()
        nameField.forceActiveFocus()
    }

    implicitWidth: 220
    implicitHeight: column.implicitHeight + 24
    Keys.onEscapePressed: root.cancelled()

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        Text {
            text: qsTr("Who is this?")
            font: Theme.app(11, Font.DemiBold)
            color: Theme.inkSecondary
        }
        TextField {
            id: nameField
            objectName: "speakerNameField"
            width: parent.width
            placeholderText: qsTr("Name")
            font: Theme.app(13)
            text: root.currentName
            onAccepted: root.save()
            Keys.onEscapePressed: root.cancelled()
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            PHPlainButton {
                objectName: "speakerNameCancel"
                anchors.verticalCenter: parent.verticalCenter
                width: cancelText.implicitWidth + 4
                height: 24
                accessibleName: qsTr("Cancel")
                onClicked: root.cancelled()
                Text {
                    id: cancelText
                    anchors.centerIn: parent
                    text: qsTr("Cancel")
                    font: Theme.app(12, Font.Medium)
                    color: Theme.inkTertiary
                }
            }
            OrvoPressStyle {
                objectName: "speakerNameSave"
                anchors.verticalCenter: parent.verticalCenter
                width: saveText.implicitWidth + 24
                height: saveText.implicitHeight + 12
                Accessible.name: qsTr("Save")
                onClicked: root.save()
                Rectangle {
                    width: parent.width
                    height: parent.height
                    radius: height / 2
                    color: Theme.phAccent
                    Text {
                        id: saveText
                        anchors.centerIn: parent
                        text: qsTr("Save")
                        font: Theme.app(12, Font.DemiBold)
                        color: "white"
                    }
                }
            }
        }
    }
}
