import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The call stage: its title, the time-pressure badge and the checklist, as
// dots and a covered count when collapsed, as rows when expanded.
Item {
    id: root

    property var stage: ({})
    property bool expanded: false
    readonly property var checklist: root.stage.checklist ?? []
    readonly property int coveredCount: root.checklist.filter(e => e.status === "covered").length

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.alpha(Theme.phCardInner, 0.6)
    }

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        Item {
            width: column.width
            height: Math.max(title.implicitHeight, badge.height)
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    id: title
                    objectName: "stageTitle"
                    text: CanvasText.titleCase(root.stage.stage ?? "")
                    textFormat: Text.PlainText
                    font: Theme.displayAt(14)
                    color: Theme.phText
                }
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    color: Theme.phTextDisabled
                    size: 8
                    rotation: root.expanded ? 180 : 0
                    Behavior on rotation {
                        TileToggleAnimation {}
                    }
                }
            }
            Rectangle {
                id: badge
                objectName: "pressureBadge"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: root.stage.time_budget_pressure !== undefined && root.stage.time_budget_pressure !== null
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: Theme.alpha(CanvasText.pressureColor(root.stage.time_budget_pressure), 0.15)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: badge.visible ? String(root.stage.time_budget_pressure).toUpperCase() : ""
                    font: Theme.tracked(Theme.displayAt(9), 0.4)
                    color: CanvasText.pressureColor(root.stage.time_budget_pressure)
                }
            }
        }

        Row {
            objectName: "stageSummary"
            visible: !root.expanded && root.checklist.length > 0
            spacing: 8
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: root.checklist
                    Rectangle {
                        required property var modelData
                        width: 7
                        height: 7
                        radius: 3.5
                        color: CanvasText.stageChecklistColor(modelData.status)
                    }
                }
            }
            Text {
                objectName: "coveredText"
                anchors.verticalCenter: parent.verticalCenter
                text: CanvasText.coveredText(root.coveredCount, root.checklist.length)
                font: Theme.appDigits(11, Font.Medium)
                color: Theme.phTextSecondary
            }
        }

        Repeater {
            model: root.expanded ? root.checklist : []
            Row {
                id: entry
                required property var modelData
                width: column.width
                spacing: 8
                SymbolIcon {
                    y: 1
                    name: CanvasText.checklistSymbol(entry.modelData.status)
                    color: CanvasText.stageChecklistColor(entry.modelData.status)
                    size: 13
                }
                Column {
                    width: entry.width - 21
                    spacing: 2
                    Text {
                        width: parent.width
                        text: entry.modelData.label ?? entry.modelData.term
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phText
                    }
                    Text {
                        readonly property bool hasEvidence: CanvasText.present(entry.modelData.evidence)
                        width: parent.width
                        visible: hasEvidence || CanvasText.present(entry.modelData.next_question)
                        text: hasEvidence ? entry.modelData.evidence : (visible ? entry.modelData.next_question : "")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: hasEvidence ? Theme.app(12) : Theme.appItalic(12)
                        color: hasEvidence ? Theme.phTextSecondary : Theme.phTextDisabled
                    }
                }
            }
        }
    }
}
