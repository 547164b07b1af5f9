import QtQuick
import Parleyhound.Design

// The card of the dashboard screens: white, 16-pt rounded, a hairline border
// whose top edge reads slightly heavier. Children are laid out in a column
// inside the padding (standard: 16 top and bottom, 18 at the sides), or
// against the edges when `flush` is set (tables, lists of rows).
Item {
    id: root

    property real topPadding: 16
    property real leadingPadding: 18
    property real bottomPadding: 16
    property real trailingPadding: 18
    property bool flush: false
    // The ground the card sits on; flush content is masked to the rounded
    // corners with it.
    property color backdrop: Theme.page
    default property alias content: body.data
    readonly property real radius: 16

    implicitWidth: 320
    implicitHeight: body.height + (flush ? 0 : topPadding + bottomPadding)

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.phShellCard
    }

    Column {
        id: body
        x: root.flush ? 0 : root.leadingPadding
        y: root.flush ? 0 : root.topPadding
        width: root.width - (root.flush ? 0 : root.leadingPadding + root.trailingPadding)
        spacing: 0
    }

    CornerMask {
        anchors.fill: parent
        visible: root.flush
        radius: root.radius
        backdrop: root.backdrop
    }

    // The top hairline under the border, inside the curve of the corners.
    Rectangle {
        x: 10
        y: 0
        width: root.width - 20
        height: 1
        color: Theme.phHair
    }

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.phHair
    }
}
