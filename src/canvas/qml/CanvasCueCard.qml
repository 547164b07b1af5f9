import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// One cue on the board: accent bar, symbol and headline, with the detail and
// evidence while expanded, on the cue's tint at 10 %.
Item {
    id: root

    property var frame: ({})
    property bool expanded: false
    readonly property color tint: CanvasText.severityColor(root.frame.severity)
    readonly property bool hasDetails: CanvasText.cueHasDetails(root.frame.detail, root.frame.evidence)

    implicitWidth: 340
    implicitHeight: row.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.alpha(root.tint, 0.1)
    }

    Row {
        id: row
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10
        Rectangle {
            width: 3
            height: row.height
            radius: 2
            color: root.tint
        }
        SymbolIcon {
            y: 1
            name: CanvasText.cueSymbol(root.frame.cue_type)
            color: root.tint
            size: 14
        }
        Column {
            width: row.width - 3 - 14 - 20
            spacing: 4
            Row {
                spacing: 6
                width: parent.width
                Text {
                    objectName: "cueHeadline"
                    width: parent.width - (chevron.visible ? 14 : 0)
                    text: CanvasText.cueHeadline(root.frame.pill, root.frame.text)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.app(14, Font.DemiBold)
                    color: Theme.phText
                }
                SymbolIcon {
                    id: chevron
                    y: 4
                    visible: root.hasDetails
                    name: "chevron.down"
                    color: Theme.phTextDisabled
                    size: 8
                    rotation: root.expanded ? 180 : 0
                    Behavior on rotation {
                        TileToggleAnimation {}
                    }
                }
            }
            Text {
                objectName: "cueDetail"
                width: parent.width
                visible: root.expanded && CanvasText.present(root.frame.detail)
                text: visible ? root.frame.detail : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.app(12)
                color: Theme.phTextSecondary
            }
            Text {
                objectName: "cueEvidence"
                width: parent.width
                visible: root.expanded && CanvasText.present(root.frame.evidence)
                text: visible ? root.frame.evidence : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.appItalic(11)
                color: Theme.phTextDisabled
            }
        }
    }
}
