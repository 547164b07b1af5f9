import QtQuick
import Parleyhound.Design
import Parleyhound.Canvas

// The pains the prospect likely has, with what each costs.
CanvasTile {
    id: root
    property var pains: []
    title: "LIKELY PAINS"
    systemImage: "waveform.path.ecg"
    hint: "hypotheses"
    compact: Component {
        TileEssence { text: CanvasText.painsSummary(root.pains.length) }
    }
    content: Component {
        Column {
            id: body
            spacing: 10
            Repeater {
                model: root.pains
                Row {
                    id: pain
                    required property var modelData
                    width: body.width
                    spacing: 8
                    Bullet {}
                    Column {
                        width: pain.width - 12
                        spacing: 2
                        Text {
                            width: parent.width
                            text: pain.modelData.text ?? ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.app(13)
                            color: Theme.phText
                        }
                        Text {
                            visible: CanvasText.present(pain.modelData.dollarize)
                            text: visible ? pain.modelData.dollarize : ""
                            textFormat: Text.PlainText
                            font: Theme.appDigits(11, Font.Medium)
                            color: Theme.alpha(Theme.phAccent, 0.9)
                        }
                    }
                }
            }
        }
    }
}
