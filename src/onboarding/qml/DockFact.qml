import QtQuick
import Parleyhound.Design

// A labelled fact of the dock card.
Column {
    id: root

    property string label
    property string value
    property real gap: 2

    width: parent ? parent.width : implicitWidth
    spacing: gap

    Text {
        text: root.label
        font: Theme.app(11)
        color: Theme.phShellLabel
    }
    Text {
        width: parent.width
        text: root.value
        font: Theme.app(13)
        color: Theme.phShellBright
        wrapMode: Text.WordWrap
    }
}
