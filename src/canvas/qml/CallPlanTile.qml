import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The call plan: goals, discovery questions and the objections to be ready
// for, each goal and question tagged with where it came from.
CanvasTile {
    id: root

    property var plan: ({})
    readonly property var goals: root.plan.goals ?? []
    readonly property var questions: root.plan.questions ?? []
    readonly property var objections: root.plan.objections ?? []

    title: "CALL PLAN"
    systemImage: "target"

    component PlanItemRow: Row {
        id: item
        property var entry: ({})
        spacing: 8
        Bullet {}
        Text {
            width: item.width - 12 - tag.implicitWidth - 14
            text: item.entry.text ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.app(13)
            color: Theme.phText
        }
        SourceTag {
            id: tag
            source: item.entry.source
        }
    }

    compact: Component {
        TileEssence {
            objectName: "callPlanSummary"
            text: CanvasText.callPlanSummary(root.goals.length, root.questions.length, root.objections.length)
        }
    }
    content: Component {
        Column {
            id: body
            spacing: 10
            SubLabel { visible: root.goals.length > 0; text: "Goals" }
            Repeater {
                model: root.goals
                PlanItemRow {
                    required property var modelData
                    width: body.width
                    entry: modelData
                }
            }
            SubLabel { visible: root.questions.length > 0; text: "Discovery questions" }
            Repeater {
                model: root.questions
                PlanItemRow {
                    required property var modelData
                    width: body.width
                    entry: modelData
                }
            }
            SubLabel { visible: root.objections.length > 0; text: "Be ready for" }
            Repeater {
                model: root.objections
                Column {
                    id: objection
                    required property var modelData
                    width: body.width
                    spacing: 3
                    Row {
                        spacing: 8
                        SymbolIcon {
                            name: "shield.lefthalf.filled"
                            color: Theme.phWarningText
                            size: 12
                        }
                        Text {
                            width: objection.width - 20
                            text: objection.modelData.text ?? ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.app(13, Font.Medium)
                            color: Theme.phText
                        }
                    }
                    Text {
                        x: 19
                        width: objection.width - 19
                        visible: CanvasText.present(objection.modelData.prep)
                        text: visible ? objection.modelData.prep : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.app(12)
                        color: Theme.phTextSecondary
                    }
                }
            }
        }
    }
}
