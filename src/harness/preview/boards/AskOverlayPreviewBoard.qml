import QtQuick
import Parleyhound.Design
import Parleyhound.Preview
import Parleyhound.Ask

// Three backgrounds the overlay floats over, each with the overlay in four
// states: empty reading on, empty reading off, a long answer, a short one.
Row {
    id: root

    required property AskOverlayPreviewBoardModel board

    width: 1980
    height: 760

    Repeater {
        model: [
            { label: "WHITE SLIDE", kind: "white" },
            { label: "DARK IDE", kind: "dark" },
            { label: "BUSY", kind: "busy" }
        ]

        Rectangle {
            id: column
            required property var modelData
            required property int index
            width: 660
            height: root.height
            clip: true
            color: modelData.kind === "white" ? Theme.card : "#1E1E1E"
            gradient: modelData.kind === "busy" ? busy : null

            Gradient {
                id: busy
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#2E5A88" }
                GradientStop { position: 0.5; color: "#8A6B3F" }
                GradientStop { position: 1; color: "#3F6B4A" }
            }

            Column {
                x: 20
                y: 20
                spacing: 18

                Text {
                    text: column.modelData.label
                    font.pixelSize: 10
                    font.bold: true
                    color: "gray"
                }

                Repeater {
                    model: 4
                    AskOverlay {
                        required property int index
                        overlay: root.board.state(column.index, index)
                    }
                }
            }
        }
    }
}
