import QtQuick
import Parleyhound.Design

// The compact light button of the dashboard screens.
PHPlainButton {
    id: root

    property string title
    property bool hovering: containsMouse
    property real hoverMix: hovering ? 1 : 0

    implicitWidth: label.implicitWidth + 22
    implicitHeight: 28
    accessibleName: title

    Behavior on hoverMix {
        HoverNumberAnimation {}
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.tint(Theme.fill, Theme.alpha(Theme.fillHover, root.hoverMix))
        border.width: 1
        border.color: Theme.phHair
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.title
        font: Theme.app(12, Font.Medium)
        color: Theme.phShellBright
    }
}
