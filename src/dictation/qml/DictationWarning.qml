import QtQuick
import Parleyhound.Design

// A warning line of the dictation panes: the triangle and the sentence in the
// error colour, wrapping as it needs.
Row {
    id: root

    property string text
    property color color: Theme.phError
    property string icon: "exclamationmark.triangle.fill"
    property int maximumLineCount: 100

    spacing: 6

    SymbolIcon {
        y: 1
        name: root.icon
        size: 12
        color: root.color
    }
    Text {
        objectName: "warningText"
        width: root.width - 18
        text: root.text
        font: Theme.app(12)
        color: root.color
        wrapMode: Text.Wrap
        maximumLineCount: root.maximumLineCount
        elide: Text.ElideRight
    }
}
