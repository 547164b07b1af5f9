import QtQuick
import Parleyhound.Design

// The current coaching nudge: a tinted card with a bar and up to three lines.
Rectangle {
    id: root

    property string text
    // "guidance" or "objection".
    property string category: "guidance"
    readonly property color tint: category === "objection" ? Theme.phError : Theme.phAccent

    implicitWidth: 320
    implicitHeight: label.implicitHeight + 24
    radius: 10
    color: Theme.alpha(tint, 0.1)

    Rectangle {
        x: 12
        y: 12
        width: 3
        height: label.height
        radius: 2
        color: root.tint
    }
    Text {
        id: label
        objectName: "nudgeText"
        x: 12 + 3 + 10
        y: 12
        width: root.width - x - 12
        text: root.text
        font: Theme.app(16, Font.Medium)
        color: Theme.phShellBright
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
