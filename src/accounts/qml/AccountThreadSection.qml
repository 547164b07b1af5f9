import QtQuick
import QtQuick.Controls
import Parleyhound.Accounts
import Parleyhound.Design

// One group of open commitments under its title: each row's circle marks the
// commitment handled; nothing else in the row acts.
Column {
    id: root

    required property string title
    required property AccountThreadsModel threads
    required property AccountDetail detail

    visible: rows.count > 0
    spacing: 6

    AccountSectionTitle {
        text: root.title
    }
    ShellCard {
        width: root.width
        topPadding: 14
        bottomPadding: 14
        leadingPadding: 14
        trailingPadding: 14
        backdrop: Theme.phShellContent

        Column {
            width: parent.width
            spacing: 8

            Repeater {
                id: rows
                model: root.threads
                delegate: Row {
                    id: threadRow

                    required property string threadId
                    required property string text
                    required property string updated

                    width: parent.width
                    spacing: 8

                    PHPlainButton {
                        id: handledButton
                        objectName: "markHandled:" + threadRow.threadId
                        width: 16
                        height: 18
                        accessibleName: qsTr("Mark handled")
                        ToolTip.visible: handledButton.containsMouse
                        ToolTip.text: qsTr("Mark handled")
                        onClicked: root.detail.markHandled(threadRow.threadId)

                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "circle"
                            size: 12
                            color: Theme.phShellDim
                        }
                    }
                    Text {
                        width: parent.width - 32 - updatedText.width
                        text: threadRow.text
                        textFormat: Text.PlainText
                        font: Theme.app(13)
                        color: Theme.phShellBody
                        wrapMode: Text.Wrap
                    }
                    Text {
                        id: updatedText
                        text: threadRow.updated
                        font: Theme.app(11)
                        color: Theme.phShellDim
                    }
                }
            }
        }
    }
}
