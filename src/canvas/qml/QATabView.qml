import QtQuick
import QtQuick.Controls.Basic
import Parleyhound.Design
import Parleyhound.LiveCall
import Parleyhound.Canvas

// Questions during the call: the log of questions and answers, three dots
// while an answer is awaited, and a field that sends with its button or
// Return. The field keeps its text until the live-call state has taken the
// question; while no question can be asked the button is off and says why.
// With `showKeywords` a switcher offers a second sub-tab: the newest
// keywords as chips over the selected one's definition, one selection shared
// by both; a keyword asked for through `navigateToKeyword` opens it.
Item {
    id: root

    required property LiveCallState liveCallState
    property var navigateToKeyword: undefined
    // Off wherever the app builds the tab: no switcher, keyword requests
    // ignored, always the questions.
    property bool showKeywords: false
    readonly property var subTabs: ["Q&A", "Keywords"]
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

    onNavigateToKeywordChanged: {
        if (root.showKeywords && root.navigateToKeyword !== undefined && root.navigateToKeyword !== null)
            root.selectedSubTab = "Keywords";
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
                objectName: "qaSwitcher"
                visible: root.showKeywords
                width: column.width
                height: 68
                color: Theme.alpha(Theme.phAccent, 0.1)
                Row {
                    x: 10
                    y: 10
                    Repeater {
                        model: root.subTabs
                        PHPlainButton {
                            id: cell
                            required property string modelData
                            readonly property bool current: root.selectedSubTab === cell.modelData
                            objectName: "subTab-" + cell.modelData
                            width: (column.width - 20) / root.subTabs.length
                            height: 48
                            accessibleName: cell.modelData
                            onClicked: root.selectedSubTab = cell.modelData
                            Rectangle {
                                anchors.fill: parent
                                radius: 9
                                color: cell.current ? Theme.fill : "transparent"
                            }
                            Text {
                                anchors.centerIn: parent
                                text: cell.modelData
                                font: Theme.app(15, cell.current ? Font.Bold : Font.Normal)
                                color: cell.current ? Theme.phShellBright : Theme.phShellDim
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "keywordsArea"
                visible: root.selectedSubTab === "Keywords"
                // A sub-tab switch fades the chosen sub-tab's regions in.
                opacity: root.selectedSubTab === "Keywords" ? 1 : 0
                Behavior on opacity {
                    TabSwitchAnimation {}
                }
                width: column.width
                height: visible ? keywordsLoader.implicitHeight + 28 : 0
                color: Theme.phShellCardAlt
                // Made afresh each time the sub-tab opens, as its first
                // selection and pending request are taken on appearing.
                Loader {
                    id: keywordsLoader
                    x: 16
                    y: 12
                    width: parent.width - 32
                    active: root.selectedSubTab === "Keywords"
                    sourceComponent: KeywordsContentView {
                        id: keywordsContent
                        objectName: "keywordsContent"
                        width: keywordsLoader.width
                        liveCallState: root.liveCallState
                        showDefinitionInline: false
                        // At hand from the start; the bindings below keep
                        // them in step after the view writes them.
                        selectedKeyword: root.selectedKeyword
                        navigateToKeyword: root.navigateToKeyword
                        onSelectedKeywordChanged: {
                            if (root.selectedKeyword !== keywordsContent.selectedKeyword)
                                root.selectedKeyword = keywordsContent.selectedKeyword;
                        }
                        onNavigateToKeywordChanged: {
                            if (root.navigateToKeyword !== keywordsContent.navigateToKeyword)
                                root.navigateToKeyword = keywordsContent.navigateToKeyword;
                        }
                        Binding {
                            target: keywordsContent
                            property: "selectedKeyword"
                            value: root.selectedKeyword
                        }
                        Binding {
                            target: keywordsContent
                            property: "navigateToKeyword"
                            value: root.navigateToKeyword
                        }
                    }
                }
            }

            Rectangle {
                visible: root.selectedSubTab === "Q&A"
                // A sub-tab switch fades the chosen sub-tab's regions in.
                opacity: root.selectedSubTab === "Q&A" ? 1 : 0
                Behavior on opacity {
                    TabSwitchAnimation {}
                }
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

            KeywordDefinitionView {
                id: keywordDefinition
                objectName: "keywordDefinitionView"
                width: column.width
                liveCallState: root.liveCallState
                selectedSubTab: root.selectedSubTab
                onSelectedKeywordChanged: {
                    if (root.selectedKeyword !== keywordDefinition.selectedKeyword)
                        root.selectedKeyword = keywordDefinition.selectedKeyword;
                }
                Binding {
                    target: keywordDefinition
                    property: "selectedKeyword"
                    value: root.selectedKeyword
                }
                Binding {
                    target: keywordDefinition
                    property: "navigateToKeyword"
                    value: root.navigateToKeyword
                }
            }

            Rectangle {
                visible: root.selectedSubTab === "Q&A"
                // A sub-tab switch fades the chosen sub-tab's regions in.
                opacity: root.selectedSubTab === "Q&A" ? 1 : 0
                Behavior on opacity {
                    TabSwitchAnimation {}
                }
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
