import QtQuick
import Parleyhound.Design

// A small caption over a wrapping row of tags.
Column {
    id: root

    property string label
    // A list model with the role "text".
    property var items: null

    spacing: 6

    IntelligenceMiniLabel {
        label: root.label
    }
    PHFlowTagList {
        width: root.width
        items: root.items
        foreground: Theme.phShellBright
        background: Theme.alpha(Theme.phShellBright, 0.16)
    }
}
