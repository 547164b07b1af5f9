import QtQuick
import Parleyhound.Design

// A small upper-case caption: 11 pt medium, letter-spaced, in `color`.
Item {
    id: root

    property string text
    property color color: Theme.phShellLabel

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        width: root.width
        text: Kit.upper(root.text)
        font: Theme.tracked(Theme.app(11, Font.Medium), 1)
        color: root.color
        elide: Text.ElideRight
    }
}
