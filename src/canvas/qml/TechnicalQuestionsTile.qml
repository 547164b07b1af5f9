import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The technical and compliance questions to expect.
CanvasTile {
    id: root
    property var items: []
    title: "TECHNICAL / COMPLIANCE"
    systemImage: "checklist"
    compact: Component {
        TileEssence { text: CanvasText.technicalSummary(root.items.length) }
    }
    content: Component {
        Column {
            id: body
            spacing: 10
            Repeater {
                model: root.items
                BulletRow {
                    required property string modelData
                    width: body.width
                    text: modelData
                }
            }
        }
    }
}
