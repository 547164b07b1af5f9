import QtQuick
import Parleyhound.Design

// Stands in for a screen that another part of the application provides: its
// name, a line on what it will do, and optional buttons.
Rectangle {
    id: root

    property string name
    property string detail
    // [{ text: "...", run: function }]
    property var actions: []

    // Gives the keyboard focus to the first button (a dialog that opens).
    function focusFirstAction() {
        if (actionButtons.count > 0)
            actionButtons.itemAt(0).forceActiveFocus(Qt.PopupFocusReason);
    }

    objectName: "placeholder:" + name
    color: Theme.phShellContent

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.name
            font: Theme.displayAt(24)
            color: Theme.phShellBright
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.detail
            font: Theme.app(14)
            color: Theme.phShellDim
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            topPadding: 8
            Repeater {
                id: actionButtons
                model: root.actions
                ShellSecondaryButton {
                    required property var modelData
                    title: modelData.text
                    onClicked: modelData.run()
                }
            }
        }
    }
}
