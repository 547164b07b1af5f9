import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Chat

// The Ask tab: the active thread's conversation above the composer, or the
// empty screen with the large composer; the busy notice under either. The
// transcript keeps to its newest content while the user stays at its bottom,
// and offers "Jump to latest" once they scroll up.
Rectangle {
    id: root

    required property AppShell shell
    readonly property ChatViewModel model: chatModel

    objectName: "chatView"
    color: Theme.phShellContent

    ChatViewModel {
        id: chatModel

        dashState: root.shell.dashState
        onFocusComposer: {
            const composer = chatModel.showsEmptyState ? (emptyState.item as ChatEmptyState)?.composer : dockedComposer;
            composer?.field.forceActiveFocus();
        }
        onScrollToEnd: animated => transcript.toEnd(animated)
    }

    ShellScreenIn {
        anchors.fill: parent
        anchors.margins: 20
        value: true

        Item {
            id: page

            width: parent.width
            height: parent.height

            readonly property real columnWidth: Math.min(768, width)

            Loader {
                id: emptyState

                active: chatModel.showsEmptyState
                visible: active
                width: page.width
                height: page.height - (notice.visible ? notice.height + 14 : 0)
                sourceComponent: ChatEmptyState {
                    model: chatModel
                }
            }

            ListView {
                id: transcript

                property bool jumping: false

                function toEnd(animated) {
                    if (!visible)
                        return;
                    if (animated) {
                        scroll.to = Math.max(0, contentHeight - height + originY);
                        scroll.restart();
                    } else {
                        positionViewAtEnd();
                    }
                }
                function measure() {
                    chatModel.measureBottom(contentHeight + originY - contentY, height);
                }

                objectName: "chatTranscript"
                visible: !chatModel.showsEmptyState
                width: page.width
                anchors.top: parent.top
                anchors.bottom: dockedComposer.top
                anchors.bottomMargin: 14
                clip: true
                spacing: 20
                cacheBuffer: 100000
                model: chatModel.transcript
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: measure()
                onContentHeightChanged: {
                    if (chatModel.isFollowing)
                        toEnd(false);
                    measure();
                }
                onHeightChanged: measure()
                onVisibleChanged: {
                    if (visible)
                        landing.restart();
                }

                // Lands at the end once the rows are laid out.
                Timer {
                    id: landing

                    interval: 0
                    onTriggered: transcript.toEnd(false)
                }

                NumberAnimation {
                    id: scroll

                    target: transcript
                    property: "contentY"
                    duration: 200
                    easing.type: Easing.OutQuad
                }

                delegate: ChatTurnRow {
                    width: transcript.width
                    columnWidth: page.columnWidth
                    onRetry: chatModel.retry()
                }

                footer: Column {
                    width: transcript.width
                    topPadding: chatModel.rateLimitedMessage !== "" || chatModel.errorText !== "" ? 20 : 0
                    spacing: 20

                    ShellCard {
                        objectName: "chatRateLimitCard"
                        visible: chatModel.rateLimitedMessage !== ""
                        x: (parent.width - page.columnWidth) / 2
                        width: page.columnWidth
                        flush: true

                        Row {
                            x: 16
                            y: 16
                            width: page.columnWidth - 32
                            spacing: 12
                            bottomPadding: 16

                            Rectangle {
                                width: 28
                                height: 28
                                radius: 8
                                color: Theme.alpha(Theme.phWarning, 0.16)

                                SymbolIcon {
                                    anchors.centerIn: parent
                                    name: "clock.arrow.circlepath"
                                    size: 14
                                    color: Theme.phWarningText
                                }
                            }
                            Text {
                                width: parent.width - 40
                                text: chatModel.rateLimitedMessage
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.app(13)
                                color: Theme.phShellBody
                            }
                        }
                    }
                    Text {
                        objectName: "chatErrorLine"
                        visible: chatModel.errorText !== ""
                        x: (parent.width - page.columnWidth) / 2
                        width: page.columnWidth
                        text: chatModel.errorText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.app(12)
                        color: Theme.phShellDim
                    }
                    // The end marker the transcript follows.
                    Item {
                        width: 1
                        height: 1
                    }
                }

                PHPlainButton {
                    objectName: "chatJumpToLatest"
                    visible: !chatModel.isFollowing
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10
                    width: jumpRow.implicitWidth + 28
                    height: jumpRow.implicitHeight + 16
                    focusRadius: height / 2
                    accessibleName: jumpText.text
                    onClicked: {
                        chatModel.isFollowing = true;
                        scroll.duration = 220;
                        transcript.toEnd(true);
                        scroll.duration = 200;
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.phCard
                        border.width: 1
                        border.color: Theme.phHair
                    }
                    Row {
                        id: jumpRow

                        anchors.centerIn: parent
                        spacing: 6

                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.down"
                            size: 11
                            color: Theme.phShellBright
                        }
                        Text {
                            id: jumpText

                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Jump to latest")
                            font: Theme.app(12, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                    }
                }
            }

            ChatComposer {
                id: dockedComposer

                visible: !chatModel.showsEmptyState
                model: chatModel
                width: page.columnWidth
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: notice.visible ? notice.top : parent.bottom
                anchors.bottomMargin: notice.visible ? 14 : 0
                height: implicitHeight
            }

            // Under the composer: why it is blocked, a conversation the disk
            // refused, and why double Alt does not summon Ask yet.
            Column {
                id: notice

                visible: blocked.visible || storage.visible || summon.visible
                width: page.columnWidth
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                spacing: 6

                Text {
                    id: blocked

                    objectName: "chatBlockedReason"
                    visible: chatModel.composerBlockedReason !== ""
                    width: parent.width
                    text: chatModel.composerBlockedReason
                    textFormat: Text.PlainText
                    font: Theme.app(11)
                    color: Theme.phShellDim
                }
                Row {
                    id: storage

                    visible: chatModel.storageProblem !== ""
                    spacing: 6

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "exclamationmark.triangle.fill"
                        size: 11
                        color: Theme.phError
                    }
                    Text {
                        objectName: "chatStorageProblem"
                        width: notice.width - 17
                        text: chatModel.storageProblem
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.app(12)
                        color: Theme.phError
                    }
                }
                Row {
                    id: summon

                    visible: chatModel.summonHint !== ""
                    spacing: 6

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "keyboard.fill"
                        size: 11
                        color: Theme.phShellDim
                    }
                    Text {
                        objectName: "chatSummonHint"
                        width: notice.width - 17
                        text: chatModel.summonHint
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.app(11)
                        color: Theme.phShellDim
                    }
                }
            }
        }
    }

    // The composer takes the keyboard when the window becomes active.
    Connections {
        target: root.Window.window
        function onActiveChanged() {
            if (root.Window.active)
                chatModel.focusComposer();
        }
    }
}
