import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Chat
import Parleyhound.Ask

// The Ask overlay: one question row and, once there is something to show,
// an answer area under it (a failure, the streaming turn, the answer, or
// "Thinking…"). The panel is 620 x 300 and transparent; the content is 52
// high with the row alone and 300 with the answer area.
Item {
    id: root

    required property AskOverlayState overlay

    width: 620
    height: card.height

    Keys.onEscapePressed: root.overlay.cancel()

    Connections {
        target: root.overlay
        function onFocusRequested() {
            field.forceActiveFocus();
        }
    }
    Connections {
        target: root.overlay.session
        function onShowTokenChanged() {
            scroller.contentY = 0;
        }
    }

    Rectangle {
        id: card
        objectName: "askCard"
        width: 620
        height: root.overlay.hasAnswerArea ? 300 : 52
        radius: 24
        color: Theme.phShellCard
        border.color: Theme.phTextDisabled
        border.width: 1
        clip: true

        Row {
            id: questionRow
            objectName: "askQuestionRow"
            x: 16
            width: parent.width - 32
            height: 52
            spacing: 10

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "sparkles"
                size: 13
                color: Theme.phShellDim
            }

            AskContextChip {
                id: chip
                objectName: "askContextChip"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.overlay.hasFrontApp
                appName: root.overlay.frontAppName
                iconSource: root.overlay.frontAppIcon
                armed: root.overlay.readsFrontApp
                onToggled: root.overlay.toggleReadsFrontApp()
            }

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: questionRow.width - x - trailing.width - questionRow.spacing
                height: 30

                TextInput {
                    id: field
                    objectName: "askField"
                    anchors.fill: parent
                    verticalAlignment: TextInput.AlignVCenter
                    font: Theme.app(15)
                    color: Theme.phShellBright
                    selectByMouse: true
                    clip: true
                    text: root.overlay.question
                    onTextEdited: root.overlay.question = text
                    onAccepted: root.overlay.submit()
                    Keys.onEscapePressed: root.overlay.cancel()
                }
                Text {
                    objectName: "askPrompt"
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: field.text === ""
                    text: root.overlay.prompt
                    font: Theme.app(15)
                    color: Theme.phShellDim
                    elide: Text.ElideRight
                }
            }

            Item {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22

                readonly property bool streaming: root.overlay.turnPhase !== AskOverlayState.TurnNone
                readonly property bool preparing: !streaming && root.overlay.asking
                readonly property bool canSend: !streaming && !preparing && root.overlay.question !== ""

                Rectangle {
                    objectName: "askStopButton"
                    anchors.fill: parent
                    visible: trailing.streaming
                    radius: 11
                    color: Theme.phAccent
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "stop.fill"
                        size: 9
                        color: Theme.card
                    }
                    MouseArea {
                        id: stopMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.overlay.stop()
                    }
                    ToolTip.visible: stopMouse.containsMouse
                    ToolTip.text: "Stop"
                }
                Spinner {
                    objectName: "askSpinner"
                    anchors.centerIn: parent
                    visible: trailing.preparing
                    size: 16
                }
                Rectangle {
                    objectName: "askSendButton"
                    anchors.fill: parent
                    visible: trailing.canSend
                    radius: 11
                    color: Theme.phAccent
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "arrow.up"
                        size: 11
                        color: "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.overlay.submit()
                    }
                }
            }
        }

        Rectangle {
            id: divider
            y: 52
            width: parent.width
            height: 1
            visible: root.overlay.hasAnswerArea
            color: Theme.phHair
        }

        Flickable {
            id: scroller
            objectName: "askAnswerArea"
            y: 53
            width: parent.width
            height: 247
            visible: root.overlay.hasAnswerArea
            clip: true
            contentWidth: width
            contentHeight: answerColumn.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            Column {
                id: answerColumn
                x: 16
                y: 12
                width: scroller.width - 32
                spacing: 8

                readonly property int phase: root.overlay.phase

                Text {
                    objectName: "askFailure"
                    width: parent.width
                    visible: answerColumn.phase === AskOverlayState.Failed
                    text: root.overlay.failure
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.app(13)
                    color: Theme.phShellBody
                }

                Column {
                    objectName: "askStreamingTurn"
                    width: parent.width
                    spacing: 6
                    visible: answerColumn.phase === AskOverlayState.Streaming
                             || answerColumn.phase === AskOverlayState.StreamEnded

                    Text {
                        width: parent.width
                        visible: root.overlay.turnPhase === AskOverlayState.TurnStatus
                        text: root.overlay.turnStatus + "\u2026"
                        textFormat: Text.PlainText
                        font: Theme.app(12)
                        color: Theme.phShellDim
                    }
                    ChatAnswerBlocks {
                        objectName: "askTurnText"
                        width: parent.width
                        visible: root.overlay.turnText !== ""
                        text: root.overlay.turnText
                        streaming: root.overlay.turnPhase === AskOverlayState.TurnStreaming
                        showCaret: false
                        textSize: 13
                    }
                    Text {
                        visible: root.overlay.turnPhase === AskOverlayState.TurnStopped
                        text: "Stopped"
                        font: Theme.app(11)
                        color: Theme.phShellDim
                    }
                    Row {
                        visible: root.overlay.turnPhase === AskOverlayState.TurnFailed
                        spacing: 8
                        width: parent.width
                        Text {
                            objectName: "askTurnFailure"
                            width: parent.width - retry.width - 8
                            text: root.overlay.turnStatus
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.app(12)
                            color: Theme.phShellBody
                        }
                        Text {
                            id: retry
                            objectName: "askRetry"
                            text: "Retry"
                            font: Theme.app(12, Font.Medium)
                            color: Theme.phAccent
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.overlay.retry()
                            }
                        }
                    }
                }

                Column {
                    objectName: "askAnswer"
                    width: parent.width
                    spacing: 10
                    visible: answerColumn.phase === AskOverlayState.Answered

                    ChatAnswerBlocks {
                        objectName: "askAnswerText"
                        width: parent.width
                        text: root.overlay.answerText
                        showCaret: false
                        textSize: 13
                    }
                    Text {
                        visible: root.overlay.answerStopped
                        text: "Stopped"
                        font: Theme.app(11)
                        color: Theme.phShellDim
                    }
                    PHFlowLayout {
                        width: parent.width
                        spacing: 6
                        visible: root.overlay.citations.count > 0
                        Repeater {
                            model: root.overlay.citations
                            Rectangle {
                                id: chipBox
                                required property string text
                                implicitWidth: Math.min(citation.implicitWidth + 12, answerColumn.width)
                                implicitHeight: citation.implicitHeight + 4
                                radius: height / 2
                                color: Theme.fill
                                Text {
                                    id: citation
                                    x: 6
                                    y: 2
                                    width: chipBox.width - 12
                                    text: chipBox.text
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

                Text {
                    objectName: "askThinking"
                    visible: answerColumn.phase === AskOverlayState.Preparing
                    text: "Thinking\u2026"
                    font: Theme.app(13)
                    color: Theme.phShellDim
                }
            }
        }
    }
}
