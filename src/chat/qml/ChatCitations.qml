import QtQuick
import Parleyhound.Design

// The sources an answer names, as chips under a hairline. Not interactive.
Column {
    id: root

    property var citations: []

    objectName: "chatCitations"
    spacing: 10
    topPadding: 2

    ShellHairline {
        width: root.width
        inset: 0
    }
    PHFlowLayout {
        width: root.width
        spacing: 6

        Repeater {
            model: root.citations

            Rectangle {
                required property string modelData

                objectName: "citationChip"
                width: Math.min(200, chipText.implicitWidth) + 16
                height: chipText.implicitHeight + 8
                implicitWidth: width
                implicitHeight: height
                radius: height / 2
                color: Theme.fill

                Text {
                    id: chipText

                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(200, implicitWidth)
                    text: parent.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.app(10, Font.Medium)
                    color: Theme.phShellDim
                }
            }
        }
    }
}
