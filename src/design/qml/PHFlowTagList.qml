import QtQuick
import Parleyhound.Design

// Texts as small tags that fill a line and go on to the next: each tag the
// text at 11 points, medium, in `foreground`, padded 10 across and 5 down on
// `background`, with 6-point corners; 6 points between tags and lines.
Flow {
    id: root

    property var items: []
    property color foreground: Theme.phShellBody
    property color background: Theme.phCardInner

    spacing: 6

    Repeater {
        model: root.items

        Rectangle {
            required property string modelData

            width: label.implicitWidth + 20
            height: label.implicitHeight + 10
            radius: 6
            color: root.background

            Text {
                id: label
                anchors.centerIn: parent
                text: parent.modelData
                font: Theme.app(11, Font.Medium)
                color: root.foreground
            }
        }
    }
}
