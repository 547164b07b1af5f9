import QtQuick
import Parleyhound.Design

// One state of one component in the gallery: a caption over the component.
// The test finds cells by their objectName ("state:<board>/<state>") and
// checks that each drew something.
Column {
    id: cell

    property string name
    property string caption
    property real contentWidth: 260
    default property alias content: holder.data

    objectName: "state:" + name
    spacing: 8

    Text {
        text: cell.caption
        font: Theme.app(11)
        color: Theme.phShellLabel
    }
    Item {
        id: holder
        objectName: "content"
        width: cell.contentWidth
        height: childrenRect.height
    }
}
