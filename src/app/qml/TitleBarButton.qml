import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// One of the title bar's symbol buttons: 28 × 24, its help text as tooltip.
PHPlainButton {
    id: root

    property string icon
    property string fallbackIcon
    property string help
    property real iconSize: 13
    property color tint: Theme.phShellNav

    width: 28
    height: 24
    accessibleName: help

    ToolTip.visible: containsMouse && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help

    SymbolIcon {
        anchors.centerIn: parent
        name: Icons.has(root.icon) || root.fallbackIcon === "" ? root.icon : root.fallbackIcon
        size: root.iconSize
        color: root.enabled ? root.tint : Theme.alpha(Theme.phShellChevron, 0.5)
    }
}
