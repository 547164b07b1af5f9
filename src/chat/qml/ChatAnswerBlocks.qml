import QtQuick
import Parleyhound.Design
import Parleyhound.Chat

// An answer's text drawn as its blocks: paragraphs and list items as styled
// text (markers as written), fenced code in a box. Rows are keyed by block id,
// so while the text grows only the last row changes. Links open only when
// they are http or https; everything else in the text is text.
//
// Set `text` (and `streaming` while it still arrives); `showCaret` draws the
// blinking caret after the last block.
Column {
    id: root

    property alias text: blockModel.text
    property alias streaming: blockModel.streaming
    property bool showCaret: streaming
    readonly property MarkdownBlockModel blocks: blockModel
    property color textColor: Theme.phShellBody
    property real textSize: 14

    objectName: "chatAnswerBlocks"
    spacing: 0

    MarkdownBlockModel {
        id: blockModel
    }

    Repeater {
        model: blockModel

        delegate: Item {
            id: row

            required property int index
            required property var blockId
            required property string kind
            required property string text
            required property string html
            required property string language
            required property bool isLast
            required property int spaceAbove

            readonly property bool caretShown: root.showCaret && row.isLast

            objectName: "answerBlock_" + row.blockId
            width: root.width
            height: row.spaceAbove + (row.kind === "code" ? codeBox.height : paragraph.height)

            TextEdit {
                id: paragraph

                objectName: "answerBlockText"
                visible: row.kind !== "code"
                y: row.spaceAbove
                width: Math.max(0, row.width - (row.caretShown ? 6 : 0))
                readOnly: true
                selectByMouse: true
                activeFocusOnPress: false
                textFormat: TextEdit.RichText
                wrapMode: TextEdit.Wrap
                text: row.kind !== "code" ? row.html : ""
                font: Theme.app(root.textSize)
                color: root.textColor
                selectionColor: Theme.alpha(Theme.phAccent, 0.2)
                selectedTextColor: root.textColor
                onLinkActivated: link => root.blocks.openLink(link)

                HoverHandler {
                    cursorShape: paragraph.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }

                StreamingCaret {
                    readonly property rect end: paragraph.positionToRectangle(paragraph.length)

                    visible: row.caretShown && row.kind !== "code"
                    x: Math.min(end.x + 4, paragraph.width + 4)
                    y: end.y + end.height - height
                }
            }

            Rectangle {
                id: codeBox

                visible: row.kind === "code"
                y: row.spaceAbove
                width: row.width
                height: codeColumn.height + 20
                radius: 8
                color: Theme.fill

                Column {
                    id: codeColumn

                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 6

                    Text {
                        visible: row.language !== ""
                        text: row.language
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                        color: Theme.phShellDim
                    }
                    Item {
                        width: codeColumn.width
                        height: code.height

                        TextEdit {
                            id: code

                            objectName: "answerBlockCode"
                            width: parent.width - (row.caretShown ? 6 : 0)
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnPress: false
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.WrapAnywhere
                            text: row.kind === "code" ? row.text : ""
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: Theme.phShellBody
                        }
                        StreamingCaret {
                            visible: row.caretShown && row.kind === "code"
                            x: code.width + 4
                            y: 0
                        }
                    }
                }
            }
        }
    }
}
