import QtQuick
import Parleyhound.Design

// "Finish in your browser": the calendar's connector page is open in the
// browser; this sheet waits for the link to land, says when it has (or why
// it failed), opens the page again on request and closes the flow.
Item {
    id: root

    property string provider
    // "preparing", "connecting", "connected" or "failed".
    property string phase
    property string message
    // No browser took the page: the sheet says so and shows the address.
    property bool browserFailed: false
    property string address

    signal reopen()
    signal close()
    signal copyAddress()

    objectName: "connectorSheet"
    z: 10

    // A linked calendar closes the sheet by itself after a moment.
    Timer {
        interval: 2000
        running: root.visible && root.phase === "connected"
        onTriggered: root.close()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.alpha("black", 0.25)
        MouseArea {
            anchors.fill: parent
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        height: sheetColumn.implicitHeight + 48
        radius: 16
        color: Theme.phShellCard
        border.color: Theme.phHair
        border.width: 1

        Column {
            id: sheetColumn
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            Text {
                objectName: "sheetTitle"
                width: parent.width
                text: root.phase === "connected" ? qsTr("%1 is connected").arg(root.provider)
                    : root.phase === "failed" ? qsTr("We could not connect") : qsTr("Finish in your browser")
                font: Theme.displayAt(22)
                color: Theme.phShellBright
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "sheetBody"
                width: parent.width
                text: root.phase === "connected" ? qsTr("You can close this and carry on.")
                    : root.phase === "failed" ? root.message
                    : root.phase === "connecting" && root.browserFailed
                        ? qsTr("We could not open your browser. Open this address in it and sign in to %1 there. We pick it up here as soon as you are done.").arg(root.provider)
                    : root.phase === "connecting" ? qsTr("Sign in to %1 on the page we opened in your browser. We pick it up here as soon as you are done.").arg(root.provider)
                    : qsTr("Opening %1 in your browser…").arg(root.provider)
                font: Theme.app(14)
                color: root.phase === "failed" ? Theme.phError : Theme.phShellDim
                wrapMode: Text.WordWrap
            }
            // The page's address, to select or copy, when no browser took it.
            Rectangle {
                objectName: "sheetAddress"
                visible: root.phase === "connecting" && root.browserFailed
                width: parent.width
                height: addressText.implicitHeight + 16
                radius: 8
                color: Theme.phShellBody
                border.color: Theme.phHair
                border.width: 1
                TextEdit {
                    id: addressText
                    objectName: "sheetAddressText"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    text: root.address
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font: Theme.app(12)
                    color: Theme.phShellBright
                    Accessible.name: qsTr("Connector page address")
                }
            }
            Row {
                spacing: 8
                visible: root.phase === "connecting" || root.phase === "preparing"
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Waiting for %1").arg(root.provider)
                    font: Theme.app(13)
                    color: Theme.phShellLabel
                }
            }
            Row {
                spacing: 16
                topPadding: 4
                PHPlainButton {
                    objectName: "sheetCopyButton"
                    visible: root.phase === "connecting" && root.browserFailed
                    accessibleName: qsTr("Copy address")
                    width: copyText.implicitWidth
                    height: copyText.implicitHeight + 4
                    onClicked: root.copyAddress()
                    Text {
                        id: copyText
                        text: qsTr("Copy address")
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phAccent
                    }
                }
                PHPlainButton {
                    visible: root.phase === "connecting"
                    accessibleName: qsTr("Open the page again")
                    width: reopenText.implicitWidth
                    height: reopenText.implicitHeight + 4
                    onClicked: root.reopen()
                    Text {
                        id: reopenText
                        text: qsTr("Open the page again")
                        font: Theme.app(13, Font.Medium)
                        color: Theme.phAccent
                    }
                }
                PHPlainButton {
                    objectName: "sheetCloseButton"
                    accessibleName: root.phase === "connected" ? qsTr("Done") : qsTr("Cancel")
                    width: closeText.implicitWidth
                    height: closeText.implicitHeight + 4
                    onClicked: root.close()
                    Text {
                        id: closeText
                        text: parent.accessibleName
                        font: Theme.app(13, root.phase === "connected" ? Font.DemiBold : Font.Normal)
                        color: root.phase === "connected" ? Theme.phAccent : Theme.phShellDim
                    }
                }
            }
        }
    }
}
