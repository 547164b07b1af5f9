import QtQuick
import Parleyhound.Design
import Parleyhound.Preview

// One cell of a film strip: the frame it is given (its child) over the
// moment it shows, "t=" with one decimal.
Column {
    id: cell

    property real t
    default property alias frame: holder.data

    objectName: "cell"
    spacing: 5

    MotionFrame {
        id: moment
        t: cell.t
    }

    Item {
        id: holder
        anchors.horizontalCenter: parent.horizontalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
    Text {
        objectName: "cellLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        text: moment.label
        font.family: "monospace"
        font.pixelSize: 8
        font.weight: Font.Medium
        color: Theme.alpha(Theme.phShellCard, 0.6)
    }
}
