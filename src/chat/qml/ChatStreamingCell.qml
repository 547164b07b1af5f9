import QtQuick
import Parleyhound.Design

// The answer that is still arriving: a status line until text comes, then
// the growing text with a caret; "Stopped", or why it failed with "Retry".
Column {
    id: root

    property string text
    // "status", "streaming", "failed" or "stopped".
    property string phase: "status"
    property string message
    property var citations: []

    signal retry

    readonly property bool hasText: root.text.length > 0

    objectName: "chatStreamingCell"
    spacing: 10

    ChatStatusLine {
        visible: !root.hasText && root.phase === "status"
        message: root.message
    }
    ChatAnswerBlocks {
        visible: root.hasText
        width: root.width
        text: root.text
        streaming: root.phase === "streaming"
        showCaret: root.phase === "streaming"
    }
    ChatCitations {
        visible: root.hasText && root.citations.length > 0
        width: root.width
        citations: root.citations
    }
    Text {
        visible: root.hasText && root.phase === "stopped"
        text: qsTr("Stopped")
        font: Theme.app(11)
        color: Theme.phShellDim
    }
    ChatStreamFailedRow {
        visible: root.phase === "failed"
        width: root.width
        message: root.message
        onRetry: root.retry()
    }
}
