import QtQuick
import Parleyhound.Design

// One tab row of the sidebar: symbol and title, filled while selected.
PHPlainButton {
    id: root

    property string title
    property string icon
    property string fallbackIcon
    property bool selected: false
    property real hoverMix: containsMouse ? 1 : 0

    height: 34
    accessibleName: title
    Accessible.checkable: true
    Accessible.checked: selected

    Behavior on hoverMix {
        HoverNumberAnimation {}
    }

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.selected ? Theme.fillHover : Theme.alpha(Theme.fill, root.hoverMix)
        border.width: root.selected ? 1 : 0
        border.color: Theme.phHair
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 11

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: Icons.has(root.icon) || root.fallbackIcon === "" ? root.icon : root.fallbackIcon
            size: 16
            color: root.selected || root.containsMouse ? Theme.phShellBright : Theme.phShellNav
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 11 - 4
            text: root.title
            font: Theme.app(13)
            color: root.selected || root.containsMouse ? Theme.phShellBright : Theme.phShellNav
            elide: Text.ElideRight
        }
    }
}
