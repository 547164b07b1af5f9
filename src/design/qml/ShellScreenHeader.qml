import QtQuick
import Parleyhound.Design

// A screen's title in the display serif, with an optional line under it.
Column {
    id: root

    property string title
    // Absent (undefined): no second line.
    property var subtitle

    spacing: 5

    Text {
        id: titleText
        width: root.width
        text: root.title
        font: Theme.tracked(Theme.displayAt(20), -0.2)
        color: Theme.phShellBright
        elide: Text.ElideRight
    }
    Text {
        id: subtitleText
        visible: typeof root.subtitle === "string"
        width: root.width
        text: visible ? root.subtitle : ""
        font: Theme.app(13)
        color: Theme.phShellMuted
        wrapMode: Text.Wrap
    }
}
