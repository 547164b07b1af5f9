import QtQuick
import Parleyhound.Design

// A section of the progression tab: a caption over its rows, on the card
// colour with hairlines on its left, bottom and right.
Item {
    id: root
    property string heading
    property real headingBottom: 4
    default property alias rows: body.data

    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: Theme.phShellCardAlt
    }

    Column {
        id: column
        width: root.width
        Item {
            visible: root.heading.length > 0
            width: root.width
            height: caption.implicitHeight + 10 + root.headingBottom
            Text {
                id: caption
                x: 16
                y: 10
                text: root.heading.toUpperCase()
                font: Theme.app(11, Font.DemiBold)
                color: Theme.phShellLabel
            }
        }
        Column {
            id: body
            width: root.width
        }
    }

    // Left, bottom and right hairlines, none on top.
    Rectangle { width: 1; height: root.height; color: Theme.phHair }
    Rectangle { x: root.width - 1; width: 1; height: root.height; color: Theme.phHair }
    Rectangle { y: root.height - 1; width: root.width; height: 1; color: Theme.phHair }
}
