import QtQuick
import Parleyhound.Design

// A bullet row of the menu: a 3-pt dot, 6 pt below the top, beside up to two
// lines of 11-pt text.
Item {
    id: root

    property string text
    property color dotColor: Theme.phShellDim
    property color textColor: Theme.phShellMuted

    implicitWidth: 200
    implicitHeight: label.implicitHeight

    Rectangle {
        y: 6
        width: 3
        height: 3
        radius: 1.5
        color: root.dotColor
    }
    Text {
        id: label
        x: 9
        width: root.width - 9
        text: root.text
        font: Theme.app(11)
        color: root.textColor
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
