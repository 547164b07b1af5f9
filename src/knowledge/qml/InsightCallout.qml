import QtQuick
import Parleyhound.Design

// A labelled remark on a tinted ground with an accent bar at its side.
Rectangle {
    id: root

    property string label
    property string text

    implicitWidth: 320
    implicitHeight: Math.max(36, texts.height) + 24
    radius: 10
    color: Theme.alpha(Theme.phShellBright, 0.1)

    Rectangle {
        x: 12
        y: 12
        width: 3
        height: 36
        radius: 2
        color: Theme.alpha(Theme.phShellBright, 0.85)
    }
    Column {
        id: texts
        x: 25
        y: 12
        width: root.width - 37
        spacing: 4

        Text {
            objectName: "calloutLabel"
            width: parent.width
            text: Kit.upper(root.label)
            font: Theme.app(10, Font.DemiBold)
            color: Theme.phShellBright
            elide: Text.ElideRight
        }
        Text {
            objectName: "calloutText"
            width: parent.width
            text: root.text
            font: Theme.app(13)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
    }
}
