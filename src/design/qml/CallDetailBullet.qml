import QtQuick
import Parleyhound.Design

// One bullet line: a small dot and a selectable text that wraps.
Item {
    id: root

    property string text

    width: parent ? parent.width : 300
    implicitHeight: body.implicitHeight

    Rectangle {
        y: 8
        width: 3
        height: 3
        radius: 1.5
        color: Theme.phShellBright
    }
    TextEdit {
        id: body
        x: 11
        width: root.width - x
        text: root.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: Theme.app(14)
        color: Theme.phShellBright
    }
}
