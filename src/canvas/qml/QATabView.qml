import QtQuick
import QtQuick.Controls.Basic
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// Questions during the call: the log of questions and answers, three dots
// while an answer is awaited, and a field that sends with its button or
// Return. The field keeps its text until the live-call state has taken the
// question; while no question can be asked the button is off and says why.
Item {
    id: root

    required property LiveCallState liveCallState
    property var navigateToKeyword: undefined
    readonly property bool showKeywords: false
    property string selectedSubTab: "Q&A"
    property var selectedKeyword: undefined
    property alias messageText: editor.text
    property real singleLineHeight: 26

    readonly property bool loading: root.liveCallState.isChatLoading
    readonly property bool canAsk: root.askable(root.liveCallState.currentCallId)
    readonly property string trimmed: root.messageText.trim()
    readonly property bool canSend: root.trimmed.length > 0 && !root.loading && root.canAsk

    implicitWidth: 470
    implicitHeight: column.implicitHeight + 32

    // Read again whenever the call's id changes.
    function askable(callId) {
        return callId !== null && CanvasText.canAsk(root.liveCallState);
    }

    function send() {
        const question = root.messageText.trim();
        if (question.length === 0 || root.loading)
            return;
        if (root.liveCallState.sendChatMessage(question))
            root.messageText = "";
    }

    Rectangle {
        x: 16
        y: 16
        width: root.width - 32
        height: column.implicitHeight
        radius: 12
        color: "transparent"
        clip: true

        Column {
            id: column
            width: parent.width

            Rectangle {
                width: column.width
                height: 200
                color: Theme.phShellCardAlt

                Column {
                    objectName: "qaEmpty"
                    visible: root.liveCallState.chatMessages.count === 0 && !root.loading
                    width: parent.width
                    topPadding: 40
                    spacing: 10
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "bubble.left.and.bubble.right"
                        color: Theme.phShellDim
                        size: 28
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Ask anything about the call..."
                        font: Theme.app(13)
                        color: Theme.phShellDim
                    }
                }

                ListView {
                    id: log
                    objectName: "qaLog"
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    topMargin: 16
                    bottomMargin: 12
                    clip: true
                    spacing: 16
                    visible: !emptyStateShown
                    readonly property bool emptyStateShown: root.liveCallState.chatMessages.count === 0 && !root.loading
                    model: root.liveCallState.chatMessages
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    onCountChanged: scrollToEnd.restart()
                    Timer {
                        id: scrollToEnd
                        interval: 0
                        onTriggered: log.positionViewAtEnd()
                    }
                    delegate: Item {
                        id: message
                        required property bool isUser
                        required property string text
                        required property string messageId
                        objectName: isUser ? "userMessage" : "botMessage"
                        width: log.width
                        height: message.isUser ? bubble.height : answer.implicitHeight
                        Rectangle {
                            id: bubble
                            visible: message.isUser
                            anchors.right: parent.right
                            width: Math.min(question.implicitWidth + 32, log.width)
                            height: question.implicitHeight + 36
                            radius: 9
                            color: Theme.fill
                            border.width: 1
                            border.color: Theme.phHair
                            Text {
                                id: question
                                x: 16
                                y: 18
                                width: Math.min(implicitWidth, log.width - 32)
                                text: message.isUser ? message.text : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.app(14)
                                color: Theme.phShellBright
                            }
                        }
                        Text {
                            id: answer
                            visible: !message.isUser
                            width: Math.min(365, log.width)
                            text: message.isUser ? "" : message.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.FixedHeight
                            lineHeight: 17 + 8.4
                            font: Theme.app(14)
                            color: Theme.phShellBody
                        }
                    }
                    footer: Item {
                        width: log.width
                        height: root.loading ? 22 : 0
                        Row {
                            objectName: "qaLoading"
                            visible: root.loading
                            y: 16
                            spacing: 4
                            Repeater {
                                model: 3
                                Rectangle {
                                    width: 6
                                    height: 6
                                    radius: 3
                                    color: Theme.phShellDim
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: column.width
                height: inputColumn.implicitHeight + 32
                color: Theme.phShellCardAlt

                Column {
                    id: inputColumn
                    x: 20
                    y: 16
                    width: parent.width - 40
                    spacing: 6

                    Item {
                        width: inputColumn.width
                        height: Math.max(editorBox.height, 36)
                        Flickable {
                            id: editorBox
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            width: parent.width - 36 - 12
                            height: Math.min(Math.max(editor.implicitHeight, root.singleLineHeight), root.singleLineHeight * 2)
                            contentHeight: editor.implicitHeight
                            clip: true
                            TextEdit {
                                id: editor
                                objectName: "qaEditor"
                                width: editorBox.width
                                wrapMode: TextEdit.Wrap
                                font: Theme.app(18)
                                color: Theme.phShellBright
                                selectByMouse: true
                                // A line feed typed or pasted at the end sends.
                                onTextChanged: {
                                    if (text.endsWith("\n"))
                                        returnKey.restart();
                                }
                                Timer {
                                    id: returnKey
                                    interval: 0
                                    onTriggered: {
                                        if (!editor.text.endsWith("\n"))
                                            return;
                                        editor.text = editor.text.slice(0, -1);
                                        editor.cursorPosition = editor.text.length;
                                        root.send();
                                    }
                                }
                            }
                            Text {
                                x: 5
                                anchors.verticalCenter: parent.verticalCenter
                                visible: root.messageText.length === 0
                                text: "Ask anything..."
                                font: Theme.app(18)
                                color: Theme.phShellDim
                            }
                        }
                        PHPlainButton {
                            id: sendButton
                            objectName: "qaSend"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            width: 36
                            height: 36
                            enabled: root.canSend
                            accessibleName: "Send"
                            onClicked: root.send()
                            Rectangle {
                                anchors.fill: parent
                                radius: 5.33
                                color: sendButton.enabled ? Theme.phAccent : Theme.fill
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                name: "paperplane.fill"
                                color: sendButton.enabled ? "white" : Theme.phTextDisabled
                                size: 18
                            }
                        }
                    }

                    Text {
                        objectName: "qaUnavailable"
                        visible: !root.canAsk
                        width: inputColumn.width
                        wrapMode: Text.Wrap
                        text: qsTr("Questions can be asked once the call is connected.")
                        font: Theme.app(12)
                        color: Theme.phShellDim
                    }
                }
            }
        }
    }
}
