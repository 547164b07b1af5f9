import QtQuick
import Parleyhound.Design

// A finished answer: its blocks (or the decline row), "Stopped" when the
// user stopped it, its sources, and a warning when the backend could not
// trace it to the user's data.
Column {
    id: root

    property string text
    property var citations: []
    property bool isDecline: false
    property bool isStopped: false
    // "yes", "no" or "" (the backend said nothing).
    property string grounded

    objectName: "chatAnswerCell"
    spacing: 12

    Row {
        objectName: "chatDeclineRow"
        visible: root.isDecline
        width: root.width
        spacing: 8

        SymbolIcon {
            y: 2
            name: "circle.slash"
            size: 13
            color: Theme.phShellDim
        }
        TextEdit {
            objectName: "chatDeclineText"
            width: parent.width - 21
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            text: root.isDecline ? blocks.blocks.inlineHtml(root.text) : ""
            font: Theme.app(14)
            color: Theme.phShellDim
            onLinkActivated: link => blocks.blocks.openLink(link)
        }
    }
    ChatAnswerBlocks {
        id: blocks

        visible: !root.isDecline
        width: root.width
        text: root.isDecline ? "" : root.text
        streaming: false
    }
    Text {
        visible: root.isStopped
        text: qsTr("Stopped")
        font: Theme.app(11)
        color: Theme.phShellDim
    }
    ChatCitations {
        visible: root.citations.length > 0
        width: root.width
        citations: root.citations
    }
    Column {
        objectName: "chatUngroundedWarning"
        visible: root.grounded === "no" && !root.isDecline
        width: root.width
        spacing: 10
        topPadding: 2

        ShellHairline {
            width: parent.width
            inset: 0
        }
        Row {
            spacing: 5

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "questionmark.circle"
                size: 11
                color: Theme.phShellDim
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Not traced to your data. Check before relying on this.")
                font: Theme.app(10, Font.Medium)
                color: Theme.phShellDim
            }
        }
    }
}
