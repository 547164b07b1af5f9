import QtQuick
import Parleyhound.Design

// A small caption above the fact it names, the fact wrapping to full height.
Column {
    id: root

    property string label
    property string value

    width: parent ? parent.width : implicitWidth
    spacing: 2

    Text {
        text: root.label
        font: Theme.app(11)
        color: Theme.phShellLabel
    }
    Text {
        width: parent.width
        text: root.value
        font: Theme.app(14)
        color: Theme.phShellBright
        wrapMode: Text.WordWrap
    }
}
