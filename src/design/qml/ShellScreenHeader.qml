import QtQuick

// A screen's title in the display serif, with an optional line under it.
Column {
    id: root

    property string title
    // Absent (undefined): no second line.
    property var subtitle

    spacing: 5
    implicitWidth: Math.max(titleText.implicitWidth, subtitleText.implicitWidth)

    Text {
        id: titleText
        width: root.width
        text: root.title
        font: Theme.displayAt(20)
        font.letterSpacing: -0.2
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
