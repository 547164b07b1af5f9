import QtQuick
import Parleyhound.Design

// A dot and a wrapped line of text.
Row {
    id: root
    property string text
    spacing: 8
    Bullet {}
    Text {
        width: root.width - 12
        text: root.text
        wrapMode: Text.Wrap
        font: Theme.app(13)
        color: Theme.phText
    }
}
