import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// A picker: its label, then a box showing the chosen entry that opens the
// list of entries under it. `model` has the roles "name" (or "text") and
// "chosen" (or the row equal to `chosenRow`); a pick is handed to the owner
// through `picked`, which writes the setting.
Column {
    id: root

    property string label
    property var model
    property int chosenRow: -1
    property string shownName
    readonly property bool listOpen: list.visible

    signal picked(int row)

    spacing: 6

    Text {
        text: root.label
        font: Theme.app(13)
        color: Theme.phShellBody
    }
    PHPlainButton {
        id: trigger
        objectName: "pickerTrigger"
        width: Math.min(360, root.width)
        height: 32
        focusRadius: 8
        accessibleName: root.label + ": " + root.shownName
        onClicked: list.visible ? list.close() : list.open()

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.phShellCardAlt
            border.width: 0.5
            border.color: Theme.phHair
        }
        Text {
            objectName: "shownName"
            x: 12
            width: parent.width - 40
            anchors.verticalCenter: parent.verticalCenter
            text: root.shownName
            font: Theme.app(13)
            color: Theme.phShellBright
            elide: Text.ElideRight
        }
        SymbolIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 9
            color: Theme.phShellBody
        }

        Popup {
            id: list
            objectName: "pickerList"
            y: trigger.height + 2
            width: trigger.width
            padding: 4
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside | Popup.CloseOnPressOutsideParent

            background: Rectangle {
                radius: 8
                color: Theme.phShellContent
                border.width: 1
                border.color: Theme.phHair
            }

            Column {
                Repeater {
                    model: root.model

                    delegate: PHPlainButton {
                        id: entry

                        required property int index
                        required property var model
                        readonly property string entryName: model.name !== undefined ? model.name : model.text
                        readonly property bool chosen: root.chosenRow === index

                        objectName: "pickerEntry-" + index
                        width: list.width - 8
                        height: 28
                        accessibleName: entryName
                        onClicked: {
                            list.close();
                            root.picked(entry.index);
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: Theme.alpha(Theme.phShellBright, 0.08)
                            visible: entry.containsMouse
                        }
                        SymbolIcon {
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark"
                            size: 11
                            color: Theme.phAccent
                            visible: entry.chosen
                        }
                        Text {
                            x: 26
                            width: parent.width - 34
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.entryName
                            font: Theme.app(13)
                            color: Theme.phShellBright
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }
}
