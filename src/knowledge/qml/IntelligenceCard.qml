import QtQuick
import Parleyhound.Design

// A card of the seller-intelligence screen: its content (the children) in a
// column inset `inset` points on every side.
Item {
    id: root

    property real inset: 16
    property real spacing: 8
    // A bar down the leading edge, 12 points short of either end.
    property bool accentBar: false
    default property alias content: inner.data

    implicitWidth: 320
    implicitHeight: inner.height + 2 * inset

    ShellCard {
        anchors.fill: parent
        flush: true
        backdrop: Theme.phShellContent
    }

    Rectangle {
        visible: root.accentBar
        y: 12
        width: 3
        height: Math.max(0, root.height - 24)
        radius: 2
        color: Theme.alpha(Theme.phShellBright, 0.85)
    }

    Column {
        id: inner
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        spacing: root.spacing
    }
}
