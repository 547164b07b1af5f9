import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// A list row of the dashboard screens: its children in a row (12 apart,
// vertically centred) 16 pt in from both sides, a soft highlight while the
// pointer is over it, and tapped() on a click anywhere in it. A ShellChevron
// inside follows the row's hover.
Item {
    id: root

    property real rowHeight: 44
    property bool hovering: hover.hovered
    // Read by the views inside the row (ShellChevron) to follow its hover.
    readonly property bool shellRowHovering: hovering
    default property alias content: layout.data

    signal tapped

    implicitHeight: rowHeight
    implicitWidth: 320

    Rectangle {
        anchors.fill: parent
        color: root.hovering ? Theme.phShellCardAlt : Theme.alpha(Theme.phShellCardAlt, 0)

        Behavior on color {
            HoverColorAnimation {}
        }
    }

    HoverHandler {
        id: hover
    }

    TapHandler {
        onTapped: root.tapped()
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
    }
}
