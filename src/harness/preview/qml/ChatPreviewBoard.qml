import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Chat

// The Ask chat's transcript and composer in one fixed state, drawn by the
// chat's own rows: the turns, then the answer still arriving or the waiting
// line. Nothing on it can be sent: the field keeps nothing typed and the
// Ask button stays disabled.
Rectangle {
    id: root

    required property ChatTurnListModel transcript

    objectName: "chatPreviewBoard"
    color: Theme.phShellContent

    Column {
        x: 20
        y: 20
        width: root.width - 40
        height: root.height - 40
        spacing: 14

        ScrollView {
            id: scroller

            objectName: "chatPreviewTranscript"
            width: parent.width
            height: parent.height - composerRow.height - parent.spacing
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            contentWidth: availableWidth

            Column {
                x: (scroller.availableWidth - width) / 2
                width: Math.min(768, scroller.availableWidth)
                spacing: 20

                Repeater {
                    model: root.transcript

                    ChatTurnRow {
                        width: parent.width
                    }
                }
            }
        }

        Row {
            id: composerRow

            x: (parent.width - width) / 2
            width: Math.min(768, parent.width)
            spacing: 8

            Rectangle {
                width: composerRow.width - askButton.width - composerRow.spacing
                height: field.height
                anchors.verticalCenter: parent.verticalCenter
                radius: 10
                color: Theme.input

                TextArea {
                    id: field

                    objectName: "chatPreviewField"
                    width: parent.width
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 10
                    bottomPadding: 10
                    background: null
                    placeholderText: qsTr("Ask anything")
                    placeholderTextColor: Theme.phShellDim
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: Theme.app(13)
                    color: Theme.phShellBright
                    // Nothing typed is kept.
                    onTextChanged: {
                        if (text !== "")
                            clear();
                    }
                }
            }
            ShellPrimaryButton {
                id: askButton

                objectName: "chatPreviewAsk"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Ask")
                icon: "arrow.up"
                enabled: false
            }
        }
    }
}
