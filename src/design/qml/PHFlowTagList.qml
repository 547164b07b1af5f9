import QtQuick
import Parleyhound.Design

// Words as small rounded tags that fill a line and go on to the next;
// `items` is a list model with the role "text".
PHFlowLayout {
    id: root

    property var items: null
    property color foreground: Theme.phShellBright
    property color background: Theme.fill

    width: parent ? parent.width : implicitWidth
    spacing: 6

    Repeater {
        model: root.items
        Rectangle {
            required property string text
            implicitWidth: tag.implicitWidth + 20
            implicitHeight: tag.implicitHeight + 10
            radius: 6
            color: root.background
            Text {
                id: tag
                anchors.centerIn: parent
                text: parent.text
                font: Theme.app(11, Font.Medium)
                color: root.foreground
            }
        }
    }
}
