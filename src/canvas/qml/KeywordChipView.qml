import QtQuick
import Parleyhound.Design

// One keyword as a selectable chip.
PHPlainButton {
    id: root
    property string keyword
    property bool selected: false

    accessibleName: root.keyword
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.selected ? Theme.fill : Theme.phShellCardAlt
        border.width: 1
        border.color: root.selected ? Theme.phShellBright : Theme.phHair
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.keyword
        textFormat: Text.PlainText
        font: Theme.app(13)
        color: root.selected ? Theme.phShellBright : Theme.phShellDim
    }
}
