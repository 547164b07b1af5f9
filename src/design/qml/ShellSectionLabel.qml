import QtQuick
import QtQuick.Layouts
import Parleyhound.Design

// A small upper-case section caption, with an optional accessory at the far
// end of its line.
RowLayout {
    id: root

    property string text
    property Component trailing: null

    spacing: 8

    Text {
        text: Kit.upper(root.text)
        font: Theme.tracked(Theme.app(11), 1)
        color: Theme.phShellLabel
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }
    Loader {
        sourceComponent: root.trailing
        active: root.trailing !== null
    }
}
