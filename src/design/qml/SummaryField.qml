import QtQuick
import Parleyhound.Design

// A labelled value: the label as a small caption, then the content (the
// children) 6 points under it.
Column {
    id: root

    property string label
    default property alias content: body.data

    spacing: 6

    PHLabel {
        width: root.width
        text: root.label
        color: Theme.phShellLabel
    }
    Column {
        id: body
        width: root.width
    }
}
