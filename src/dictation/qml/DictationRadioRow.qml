import QtQuick
import Parleyhound.Design

// One choice of a radio list: the mark (filled in the accent colour while
// chosen), the title and an optional line under it. The whole row is the
// button.
PHPlainButton {
    id: root

    property string title
    property string detail
    property bool chosen: false

    implicitWidth: 420
    implicitHeight: content.implicitHeight
    accessibleName: title
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: chosen

    Row {
        id: content
        width: root.width
        spacing: 11

        SymbolIcon {
            objectName: "radioMark"
            y: 1
            name: root.chosen ? "largecircle.fill.circle" : "circle"
            size: 14
            color: root.chosen ? Theme.phAccent : Theme.phShellBody
        }
        Column {
            width: parent.width - 25
            spacing: 2

            Text {
                width: parent.width
                text: root.title
                font: Theme.app(14)
                color: Theme.phShellBright
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                visible: root.detail !== ""
                text: root.detail
                font: Theme.app(12)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
        }
    }
}
