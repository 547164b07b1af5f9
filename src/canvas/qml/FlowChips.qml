import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// Text chips two to a row.
Column {
    id: root
    property var items: []
    property color tint: Theme.phWarning
    spacing: 4
    Repeater {
        model: CanvasText.chipRows(root.items)
        Row {
            id: chipRow
            required property var modelData
            spacing: 4
            Repeater {
                model: chipRow.modelData
                Rectangle {
                    id: chip
                    required property string modelData
                    implicitWidth: chipText.implicitWidth + 16
                    implicitHeight: chipText.implicitHeight + 6
                    width: implicitWidth
                    height: implicitHeight
                    radius: height / 2
                    color: Theme.alpha(root.tint, 0.16)
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        font: Theme.app(11, Font.Medium)
                        color: Theme.phText
                    }
                }
            }
        }
    }
}
