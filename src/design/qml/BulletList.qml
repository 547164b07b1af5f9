import QtQuick
import Parleyhound.Design

// A caption over up to `maxRows` bulleted lines (five unless set); further
// items are left out.
// `items` is a list model with the role "text"; `color` goes with the list
// (the lines themselves keep the shell's colours).
Column {
    id: root

    property string label
    property var items: null
    property color color: Theme.phShellBright
    property int maxRows: SettingsBlocks.bulletListRows

    spacing: 9

    FontMetrics {
        id: metrics
        font: Theme.app(13)
    }

    PHLabel {
        width: root.width
        text: root.label
        color: Theme.phShellLabel
    }
    Column {
        width: root.width
        spacing: 7

        Repeater {
            model: root.items
            delegate: Row {
                required property int index
                required property string text

                objectName: "bulletRow"
                width: parent.width
                spacing: 9
                visible: index < root.maxRows

                Rectangle {
                    y: 7
                    width: 4
                    height: 4
                    radius: 2
                    color: Theme.phShellBright
                }
                Text {
                    width: parent.width - 13
                    text: parent.text
                    font: Theme.app(13)
                    color: Theme.phShellBody
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: metrics.height + 2
                }
            }
        }
    }
}
