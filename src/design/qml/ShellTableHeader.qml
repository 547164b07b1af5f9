import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// The column-header strip of a table: captions in small capitals on the
// alternate card colour, a hairline under it. `columns` holds one
// { label, width, alignment, tooltip } per column; a column without a width
// shares what the others leave, one with a tooltip explains itself on hover.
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
                id: caption

                required property int index
                required property var modelData
                readonly property string tip: modelData.tooltip ?? ""
                readonly property bool tipShown: tip !== "" && hover.hovered

                objectName: "tableHeader:" + (modelData.label ?? "")
                width: root.widths[index] ?? 0
                height: parent.height
                text: Kit.upper(modelData.label ?? "")
                font: Theme.tracked(Theme.app(10, Font.Medium), 1)
                color: Theme.phShellLabel
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: modelData.alignment ?? Text.AlignLeft
                elide: Text.ElideRight
                ToolTip.visible: tipShown
                ToolTip.text: tip
                ToolTip.delay: 500

                HoverHandler {
                    id: hover

                    enabled: caption.tip !== ""
                }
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
