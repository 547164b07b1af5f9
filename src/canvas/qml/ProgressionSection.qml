import QtQuick
import Parleyhound.Design

// A section of the progression tab: a caption over its rows, on the card
// colour with hairlines on its left, bottom and right.
Column {
    id: root
    property string heading
    property real headingBottom: 4
    default property alias rows: body.data

    Rectangle {
        visible: root.heading.length > 0
        width: root.width
        height: caption.implicitHeight + 10 + root.headingBottom
        color: Theme.phShellCardAlt
        Text {
            id: caption
            x: 16
            y: 10
            text: root.heading.toUpperCase()
            font: Theme.app(11, Font.DemiBold)
            color: Theme.phShellLabel
        }
    }
    Rectangle {
        width: root.width
        height: body.implicitHeight
        color: Theme.phShellCardAlt
        Column {
            id: body
            width: parent.width
        }
    }
    // Left, bottom and right hairlines, none on top.
    Item {
        width: root.width
        height: 0
        Rectangle { y: -root.height; width: 1; height: root.height; color: Theme.phHair }
        Rectangle { x: root.width - 1; y: -root.height; width: 1; height: root.height; color: Theme.phHair }
        Rectangle { y: -1; width: root.width; height: 1; color: Theme.phHair }
    }
}
