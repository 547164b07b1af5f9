import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Shell
import Parleyhound.Chat

// The saved Ask conversations in the sidebar: search, open, new chat, rename
// in place and delete after a question. Below 260 pt of height the search
// field makes room for the rows.
Item {
    id: root

    required property AppShell shell
    property string searchQuery
    property string renamingThreadId
    property string renameText
    property string pendingDeleteId
    readonly property bool compactRail: height < 260

    objectName: "chatRecentsPanel"
    onSearchQueryChanged: recents.threads.query = root.searchQuery

    ChatRecents {
        id: recents

        dashState: root.shell.dashState
    }

    Column {
        id: header

        width: root.width

        Item {
            width: parent.width
            height: 16 + 20 + 10

            Text {
                x: 10
                y: 16
                height: 20
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Chats").toUpperCase()
                font: Theme.tracked(Theme.app(11, Font.Medium), 1)
                color: Theme.phShellLabel
            }
            PHPlainButton {
                objectName: "chatNewChat"
                x: parent.width - 10 - width
                y: 16
                width: 20
                height: 20
                accessibleName: qsTr("New chat")
                ToolTip.visible: containsMouse
                ToolTip.text: qsTr("New chat")
                ToolTip.delay: 600
                onClicked: recents.newChat()

                SymbolIcon {
                    anchors.centerIn: parent
                    name: "square.and.pencil"
                    size: 14
                    color: Theme.phShellNav
                }
            }
        }
        Item {
            visible: recents.hasSavedThreads && !root.compactRail
            width: parent.width
            height: visible ? 30 + 10 : 0

            ShellSearchField {
                objectName: "chatSearch"
                x: 10
                width: Math.min(200, parent.width - 20)
                placeholder: qsTr("Search chats")
                text: root.searchQuery
                onEdited: text => root.searchQuery = text
            }
        }
        // A conversation the disk refused to save or delete.
        Text {
            objectName: "chatRecentsProblem"
            visible: recents.problem !== ""
            x: 10
            width: parent.width - 20
            bottomPadding: 8
            text: recents.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.app(11)
            color: Theme.phError
        }
    }

    Text {
        objectName: "chatRecentsEmpty"
        visible: recents.threads.count === 0
        anchors.top: header.bottom
        anchors.topMargin: 2
        x: 10
        text: root.searchQuery === "" ? qsTr("No conversations yet") : qsTr("No matches")
        font: Theme.app(12)
        color: Theme.phShellDim
    }

    ListView {
        id: list

        objectName: "chatThreadList"
        visible: recents.threads.count > 0
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        x: 10
        width: root.width - 20
        clip: true
        spacing: 2
        model: recents.threads
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: threadRow

            required property string threadId
            required property string title
            required property bool isActive
            required property bool isSaved
            readonly property bool renaming: root.renamingThreadId === threadRow.threadId

            objectName: "chatThread:" + threadRow.title
            width: list.width
            height: 30

            PHPlainButton {
                id: rowButton

                visible: !threadRow.renaming
                anchors.fill: parent
                focusRadius: 9
                accessibleName: threadRow.isSaved ? threadRow.title : qsTr("%1, not saved").arg(threadRow.title)
                onClicked: recents.open(threadRow.threadId)

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: menu.popup()
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: threadRow.isActive ? Theme.fillHover : "transparent"
                }
                Text {
                    x: 10
                    width: parent.width - 20 - (unsavedMark.visible ? unsavedMark.width + 6 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: threadRow.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.app(13, threadRow.isActive ? Font.DemiBold : Font.Normal)
                    color: threadRow.isActive ? Theme.phShellBright : Theme.phShellNav
                }
                // Its file does not hold it: it goes when the application quits.
                SymbolIcon {
                    id: unsavedMark

                    objectName: "chatThreadUnsaved"
                    visible: !threadRow.isSaved
                    x: parent.width - 10 - width
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    size: 11
                    color: Theme.phError
                }
                Menu {
                    id: menu

                    MenuItem {
                        objectName: "chatRenameItem"
                        text: qsTr("Rename")
                        onTriggered: {
                            root.renameText = threadRow.title === qsTr("New chat") ? "" : threadRow.title;
                            root.renamingThreadId = threadRow.threadId;
                        }
                    }
                    MenuItem {
                        objectName: "chatDeleteItem"
                        text: qsTr("Delete")
                        onTriggered: root.pendingDeleteId = threadRow.threadId
                    }
                }
            }
            Rectangle {
                visible: threadRow.renaming
                anchors.fill: parent
                radius: 9
                color: Theme.phCardInner

                TextInput {
                    id: renameField

                    objectName: "chatRenameField"
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.renameText
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellBright
                    clip: true
                    onTextEdited: root.renameText = text
                    onVisibleChanged: {
                        if (visible) {
                            text = root.renameText;
                            forceActiveFocus();
                        }
                    }
                    Keys.onReturnPressed: {
                        recents.threads.rename(root.renamingThreadId, root.renameText);
                        root.renamingThreadId = "";
                    }
                    Keys.onEnterPressed: {
                        recents.threads.rename(root.renamingThreadId, root.renameText);
                        root.renamingThreadId = "";
                    }
                    Keys.onEscapePressed: root.renamingThreadId = ""

                    Text {
                        visible: renameField.text === ""
                        text: qsTr("Title")
                        font: renameField.font
                        color: Theme.phShellDim
                    }
                }
            }
        }
    }

    AlertDialog {
        objectName: "chatDeleteDialog"
        title: qsTr("Delete this conversation?")
        message: qsTr("This can't be undone.")
        acceptText: qsTr("Delete")
        rejectText: qsTr("Cancel")
        open: root.pendingDeleteId !== ""
        onAccepted: {
            if (root.pendingDeleteId !== "")
                recents.threads.remove(root.pendingDeleteId);
        }
        onFinished: root.pendingDeleteId = ""
    }
}
