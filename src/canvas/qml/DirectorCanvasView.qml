import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The director's reading of the call: stage fit and note, and, expanded,
// the running summary and the question not asked yet.
Item {
    id: root

    property var update: ({})
    property bool expanded: true
    readonly property bool hasNote: CanvasText.present(root.update.note)
    readonly property bool hasSummary: CanvasText.present(root.update.live_summary)
    readonly property bool hasQuestion: CanvasText.present(root.update.unasked_question)

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.phShellCardAlt
        border.width: 1
        border.color: Theme.phHair
    }

    Column {
        id: column
        x: 12
        y: 10
        width: root.width - 24
        spacing: 8

        Row {
            width: column.width
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: 3
                color: CanvasText.stageFitColor(root.update.stage_fit)
            }
            Text {
                id: fitLabel
                objectName: "stageFit"
                anchors.verticalCenter: parent.verticalCenter
                text: CanvasText.stageFitLabel(root.update.stage_fit).toUpperCase()
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                color: Theme.phShellLabel
            }
            Text {
                id: note
                objectName: "directorNote"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasNote
                width: Math.min(implicitWidth, column.width - fitLabel.implicitWidth - 40)
                text: root.hasNote ? "\u00B7 " + root.update.note : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 10
                color: Theme.phShellDim
            }
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"
                color: Theme.phShellChevron
                size: 8
                rotation: root.expanded ? 180 : 0
                Behavior on rotation {
                    TileToggleAnimation {}
                }
            }
        }

        Text {
            objectName: "directorSummary"
            width: column.width
            visible: root.expanded && root.hasSummary
            text: visible ? root.update.live_summary : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.phShellBody
        }

        Rectangle {
            objectName: "unaskedQuestion"
            width: column.width
            visible: root.expanded && root.hasQuestion
            height: visible ? questionRow.implicitHeight + 16 : 0
            radius: 8
            color: Theme.alpha(Theme.phAccent, 0.08)
            Row {
                id: questionRow
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 8
                SymbolIcon {
                    y: 1
                    name: "questionmark.circle"
                    color: Theme.alpha(Theme.phAccent, 0.8)
                    size: 12
                }
                Column {
                    width: questionRow.width - 20
                    spacing: 2
                    Text {
                        text: "NOT ASKED YET"
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.6
                        color: Theme.alpha(Theme.phAccent, 0.6)
                    }
                    Text {
                        width: parent.width
                        text: root.hasQuestion ? root.update.unasked_question : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.phShellBody
                    }
                }
            }
        }
    }
}
