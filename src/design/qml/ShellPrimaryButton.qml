import QtQuick
import Parleyhound.Design

// The compact dark button of the dashboard screens, with an optional symbol
// before its title. Disable it with `enabled: false`.
PHPlainButton {
    id: root

    property string title
    property string icon
    property bool hovering: containsMouse
    property real hoverMix: hovering ? 1 : 0

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 30
    accessibleName: title

    Behavior on hoverMix {
        HoverNumberAnimation {}
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.enabled ? Qt.tint(Theme.ink, Theme.alpha(Theme.inkHover, root.hoverMix)) : Theme.fill
    }

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 6

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon !== ""
            name: root.icon
            size: 12
            color: root.enabled ? Theme.inkInverse : Theme.phShellDim
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.app(12, Font.Medium)
            color: root.enabled ? Theme.inkInverse : Theme.phShellDim
        }
    }
}
