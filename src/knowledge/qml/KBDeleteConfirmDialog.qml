import QtQuick
import Parleyhound.Design

// The question before a knowledge file is deleted: a dimmed backdrop (a click
// on it cancels) and a card with Cancel and Delete.
Item {
    id: root

    property string fileName

    signal cancelled
    signal deleteConfirmed

    objectName: "kbDeleteConfirmDialog"

    Rectangle {
        objectName: "kbDeleteBackdrop"
        anchors.fill: parent
        color: Theme.alpha("black", 0.55)

        MouseArea {
            anchors.fill: parent
            onClicked: root.cancelled()
        }
    }

    Rectangle {
        id: shadow
        anchors.centerIn: card
        anchors.verticalCenterOffset: 10
        width: card.width + 8
        height: card.height + 8
        radius: 20
        color: Theme.alpha("black", 0.18)
    }

    Rectangle {
        id: card
        objectName: "kbDeleteCard"
        anchors.centerIn: parent
        width: 380
        height: content.implicitHeight + 48
        radius: 16
        color: Theme.phShellCard
        border.width: 1
        border.color: Theme.alpha(Theme.phHair, 0.3)

        // Clicks on the card stay on it.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Text {
                width: parent.width
                text: qsTr("Delete from your knowledge base?")
                font: Theme.tracked(Theme.displayAt(18), 0)
                color: Theme.phShellBright
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "kbDeleteMessage"
                width: parent.width
                text: qsTr("“%1” will be permanently removed from your knowledge base, so the AI can no longer use it during live calls or Q&A. This can’t be undone.").arg(root.fileName)
                font: Theme.app(14)
                color: Theme.phShellMuted
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize + 8
            }
            Row {
                width: parent.width
                topPadding: 4
                spacing: 10

                PHPlainButton {
                    objectName: "kbDeleteCancel"
                    width: (parent.width - 10) / 2
                    height: 40
                    focusRadius: 9
                    accessibleName: qsTr("Cancel")
                    onClicked: root.cancelled()

                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: Theme.fill
                    }
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Cancel")
                        font: Theme.app(14, Font.DemiBold)
                        color: Theme.phShellBright
                    }
                }
                PHPlainButton {
                    objectName: "kbDeleteConfirm"
                    width: (parent.width - 10) / 2
                    height: 40
                    focusRadius: 9
                    accessibleName: qsTr("Delete")
                    onClicked: root.deleteConfirmed()

                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: Theme.phError
                    }
                    Text {
                        anchors.centerIn: parent
                        text: qsTr("Delete")
                        font: Theme.app(14, Font.DemiBold)
                        color: "white"
                    }
                }
            }
        }
    }
}
