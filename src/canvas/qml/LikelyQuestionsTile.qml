import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The questions the prospect is likely to ask, with prepared answers.
CanvasTile {
    id: root
    property var items: []
    title: "LIKELY QUESTIONS"
    systemImage: "questionmark.bubble"
    compact: Component {
        TileEssence { text: CanvasText.likelyQuestionsSummary(root.items.length) }
    }
    content: Component {
        Column {
            id: body
            spacing: 10
            Repeater {
                model: root.items
                Column {
                    id: block
                    required property var modelData
                    width: body.width
                    spacing: 3
                    Row {
                        spacing: 8
                        Bullet {}
                        Text {
                            width: block.width - 12
                            text: block.modelData.q ?? ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.app(13, Font.Medium)
                            color: Theme.phText
                        }
                    }
                    Text {
                        x: 15
                        width: block.width - 15
                        visible: CanvasText.present(block.modelData.a)
                        text: visible ? block.modelData.a : ""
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
