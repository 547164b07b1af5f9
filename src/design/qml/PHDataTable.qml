import QtQuick
import Parleyhound.Design

// A table in a card: a header strip of column captions in capitals, then one
// 44-pt row per item with hairlines between rows. Each column is
// { label, width (optional), alignment, tabular, quiet }; columns without a
// width share what the others leave. Cells show cellText(row, column) in the
// table's text style, or cellDelegate (which sees row, columnIndex,
// cellFont and cellColor) for richer content. Rows highlight and call
// rowTapAction(row) only when it is set.
ShellCard {
    id: root

    property var columns: []
    property var rows: []
    property var rowTapAction: null
    property var cellText: null
    property Component cellDelegate: null
    readonly property var rowWidths: Kit.columnWidths(columns.map(c => typeof c.width === "number" ? c.width : -1), width, 14, 10)

    flush: true

    ShellTableHeader {
        width: root.width
        columns: root.columns
    }

    Repeater {
        model: root.rows

        Column {
            id: entry

            required property int index
            required property var modelData

            width: root.width

            ShellHairline {
                visible: entry.index > 0
                width: entry.width
            }
            TableRow {
                width: entry.width
                columns: root.columns
                widths: root.rowWidths
                row: entry.modelData
                cellText: root.cellText
                cellDelegate: root.cellDelegate
                tappable: typeof root.rowTapAction === "function"
                onTapped: root.rowTapAction(entry.modelData)
            }
        }
    }
}
