import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// One of the title bar's symbol buttons: 28 × 24, its help text as tooltip.
PHPlainButton {
    id: root

    property string icon
    property string help
    property real iconSize: 13
    property color tint: Theme.phShellNav

    width: 28
    height: 24
    accessibleName: help

    ToolTip.visible: containsMouse && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help

    readonly property color glyphColor: root.enabled ? root.tint : Theme.alpha(Theme.phShellChevron, 0.5)
    // "sidebar.left" is drawn here when the icon set has no such symbol.
    readonly property bool drawsSidebar: root.icon === "sidebar.left" && !Icons.has(root.icon)

    SymbolIcon {
        anchors.centerIn: parent
        visible: !root.drawsSidebar
        name: root.drawsSidebar ? "" : root.icon
        size: root.iconSize
        color: root.glyphColor
    }
    Rectangle {
        anchors.centerIn: parent
        visible: root.drawsSidebar
        width: root.iconSize + 1
        height: Math.round(root.iconSize * 0.8)
        radius: 2.5
        color: "transparent"
        border.width: 1.3
        border.color: root.glyphColor

        Rectangle {
            x: Math.round(parent.width * 0.36)
            width: 1.3
            height: parent.height
            color: root.glyphColor
        }
    }
}
