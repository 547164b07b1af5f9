import QtQuick
import Parleyhound.Design

// The column-header strip of a table: captions in small capitals on the
// alternate card colour, a hairline under it. `columns` holds one
// { label, width, alignment } per column; a column without a width shares
// what the others leave.
Rectangle {
    id: root

    property var columns: []
    readonly property var widths: Kit.columnWidths(columns.map(c => typeof c.width === "number" ? c.width : -1), width, 16, 12)

    implicitHeight: 34
    implicitWidth: 320
    height: 34
    color: Theme.phShellCardAlt

    Row {
        x: 16
        height: parent.height
        spacing: 12

        Repeater {
            model: root.columns

            Text {
                required property int index
                required property var modelData

                width: root.widths[index] ?? 0
                height: parent.height
                text: Kit.upper(modelData.label ?? "")
                font: Theme.tracked(Theme.app(10, Font.Medium), 1)
                color: Theme.phShellLabel
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: modelData.alignment ?? Text.AlignLeft
                elide: Text.ElideRight
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.phHair
    }
}
