import QtQuick
import Parleyhound.Design

// A sub-heading inside a section: the shell's section label with 6 points
// above it. `icon` names a symbol that goes with it; it is not drawn.
Item {
    id: root

    property string text
    property string icon

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 6

    ShellSectionLabel {
        id: label
        y: 6
        width: root.width
        text: root.text
    }
}
