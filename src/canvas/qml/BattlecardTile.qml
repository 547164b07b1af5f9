import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The battlecard: competitors, why us and proof.
CanvasTile {
    id: root
    property var card: ({})
    readonly property var competitors: root.card.competitors ?? []
    readonly property var differentiators: root.card.differentiators ?? []
    readonly property var proofPoints: root.card.proof_points ?? []
    title: "BATTLECARD"
    systemImage: "shield"
    compact: Component {
        TileEssence {
            text: CanvasText.battlecardSummary(root.competitors, root.differentiators.length, root.proofPoints.length)
        }
    }
    content: Component {
        Column {
            id: body
            spacing: 10
            SubLabel { visible: root.competitors.length > 0; text: "Competitors" }
            FlowChips {
                visible: root.competitors.length > 0
                width: body.width
                items: root.competitors
                tint: Theme.phWarning
            }
            SubLabel { visible: root.differentiators.length > 0; text: "Why us" }
            Repeater {
                model: root.differentiators
                BulletRow {
                    required property string modelData
                    width: body.width
                    text: modelData
                }
            }
            SubLabel { visible: root.proofPoints.length > 0; text: "Proof" }
            Repeater {
                model: root.proofPoints
                BulletRow {
                    required property string modelData
                    width: body.width
                    text: modelData
                }
            }
        }
    }
}
