import QtQuick
import Parleyhound.Design
import Parleyhound.Chat

// One row of a chat transcript, from the transcript model's roles: the
// user's question in its bubble, an answer, the answer still arriving, or
// the working line. The chat screen's transcript and the chat preview board
// both draw their rows with it.
Item {
    id: row

    required property string kind
    required property string text
    required property var citations
    required property bool isDecline
    required property bool isStopped
    required property string grounded
    required property string phase
    required property string message

    // The transcript's column (at most 768 wide), centred in the row.
    property real columnWidth: width

    // The failed answer's "Try again".
    signal retry

    height: (loader.item as Item)?.height ?? 0

    // Sized by its row (a width here would stretch the
    // answers past their own maximum to the whole column).
    Loader {
        id: loader

        x: (row.width - row.columnWidth) / 2
        sourceComponent: row.kind === "user" ? userBubble
                        : row.kind === "answer" ? answerCell
                        : row.kind === "streaming" ? streamingCell : workingLine
    }
    Component {
        id: userBubble

        Item {
            objectName: "chatUserBubble"
            width: row.columnWidth
            height: bubble.height

            Rectangle {
                id: bubble

                anchors.right: parent.right
                width: Math.min(bubbleText.implicitWidth + 28, row.columnWidth * 0.8,
                                parent.width - 40)
                height: bubbleText.height + 12
                radius: 10
                color: Theme.fill

                TextEdit {
                    id: bubbleText

                    x: 14
                    y: 6
                    width: bubble.width - 28
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnPress: false
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: row.text
                    font: Theme.app(13)
                    color: Theme.phShellBright
                }
            }
        }
    }
    Component {
        id: answerCell

        ChatAnswerCell {
            width: Math.min(500, row.columnWidth)
            text: row.text
            citations: row.citations
            isDecline: row.isDecline
            isStopped: row.isStopped
            grounded: row.grounded
        }
    }
    Component {
        id: streamingCell

        ChatStreamingCell {
            width: Math.min(500, row.columnWidth)
            text: row.text
            phase: row.phase
            message: row.message
            citations: row.citations
            onRetry: row.retry()
        }
    }
    Component {
        id: workingLine

        ChatStatusLine {
            message: row.message
        }
    }
}
