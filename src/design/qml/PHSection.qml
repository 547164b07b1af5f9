import QtQuick
import Parleyhound.Design

// A titled group of the settings screens: the title as the shell's section
// label, then the group's content (the children, stacked 10 apart, full
// width). `icon` names the group's symbol; the heading shows the title only.
Column {
    id: root

    property string title
    property string icon
    default property alias content: body.data

    spacing: 10

    ShellSectionLabel {
        objectName: "sectionTitle"
        width: root.width
        text: root.title
    }
    Column {
        id: body
        width: root.width
        spacing: 10
    }
}
