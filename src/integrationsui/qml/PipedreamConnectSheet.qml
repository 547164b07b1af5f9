import QtQuick
import Parleyhound.Design
import Parleyhound.IntegrationsUI

// The hosted connector sheet, shown while the manager runs a connector flowState.
// The connector page opens in the user's browser; the sheet follows the flow:
// "Preparing …" while the page is fetched, "Finish in your browser" with a
// running bar while the manager waits for the link and the page's address to
// copy (a browser that was started may still not show the page), success with "Closing in 3…" counted down on the
// application's clock, or the failure's sentence as it stands. The close
// button, "Done", "Close" and the end of the countdown all end the flowState.
Item {
    id: root

    property alias manager: flowState.manager
    readonly property ConnectorSheetState flow: flowState

    objectName: "connectorSheet"
    visible: flowState.open
    z: 20

    ConnectorSheetState {
        id: flowState
    }

    // Made while a flow is open, so a closed sheet costs nothing.
    Loader {
        anchors.fill: parent
        active: flowState.open
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                color: Theme.alpha("black", 0.25)

                MouseArea {
                    anchors.fill: parent
                }
            }

            Rectangle {
                id: frame
                objectName: "connectorFrame"
                anchors.centerIn: parent
                width: Math.min(880, root.width - 32)
                height: Math.min(800, root.height - 32)
                radius: 12
                color: "#F3F4F6"
                clip: true

                // Waiting for the page.
                Column {
                    objectName: "connectorWaiting"
                    anchors.centerIn: parent
                    spacing: 14
                    visible: flowState.state === "preparing"

                    Spinner {
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: 18
                        color: Theme.alpha("black", 0.6)
                    }
                    Text {
                        objectName: "connectorWaitingText"
                        text: qsTr("Preparing %1 connection…").arg(flowState.providerName)
                        font: Theme.app(13)
                        color: Theme.alpha("black", 0.6)
                    }
                }

                // The page is in the browser.
                Item {
                    objectName: "connectorPage"
                    anchors.fill: parent
                    visible: flowState.state === "connecting"

                    IndeterminateProgressBar {
                        objectName: "connectorProgress"
                        width: parent.width
                        height: 2
                    }
                    Column {
                        anchors.centerIn: parent
                        width: Math.min(420, parent.width - 64)
                        spacing: 14

                        Text {
                            objectName: "sheetTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTr("Finish in your browser")
                            font: Theme.displayAt(20)
                            color: "black"
                        }
                        Text {
                            objectName: "sheetBody"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: flowState.pageUnopened
                                  ? qsTr("We could not open your browser. Open this address in it and sign in to %1 there. We pick it up here as soon as you are done.").arg(flowState.providerName)
                                  : qsTr("Sign in to %1 on the page we opened in your browser. We pick it up here as soon as you are done.").arg(flowState.providerName)
                            font: Theme.app(14)
                            color: Theme.alpha("black", 0.6)
                        }
                        Text {
                            objectName: "sheetAddressHint"
                            visible: !flowState.pageUnopened
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: qsTr("No page in your browser? Open this address in it.")
                            font: Theme.app(12)
                            color: Theme.alpha("black", 0.5)
                        }
                        // The page's address, to select or copy: the desktop
                        // may start a browser that never shows the page.
                        Rectangle {
                            objectName: "sheetAddress"
                            width: parent.width
                            height: addressText.implicitHeight + 16
                            radius: 8
                            color: "white"
                            border.color: Theme.phHair
                            border.width: 1

                            TextEdit {
                                id: addressText
                                objectName: "sheetAddressText"
                                x: 8
                                y: 8
                                width: parent.width - 16
                                text: flowState.address
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                font: Theme.app(12)
                                color: Theme.phShellBright
                                Accessible.name: qsTr("Connector page address")
                            }
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 18

                            PHPlainButton {
                                objectName: "sheetCopyButton"
                                accessibleName: qsTr("Copy address")
                                width: copyText.implicitWidth
                                height: copyText.implicitHeight + 4
                                onClicked: flowState.copyAddress()

                                Text {
                                    id: copyText
                                    text: qsTr("Copy address")
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phAccent
                                }
                            }
                            PHPlainButton {
                                objectName: "sheetReopenButton"
                                accessibleName: qsTr("Open the page again")
                                width: reopenText.implicitWidth
                                height: reopenText.implicitHeight + 4
                                onClicked: flowState.reopen()

                                Text {
                                    id: reopenText
                                    text: qsTr("Open the page again")
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phAccent
                                }
                            }
                        }
                    }
                }

                // Linked.
                Column {
                    objectName: "connectorSuccess"
                    anchors.centerIn: parent
                    width: Math.min(420, parent.width - 64)
                    spacing: 16
                    visible: flowState.state === "connected"

                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "checkmark.seal.fill"
                        size: 48
                        color: Theme.phAccent
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Connected successfully")
                        font: Theme.displayAt(20)
                        color: "black"
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: qsTr("%1 is now linked to Parleyhound.").arg(flowState.providerName)
                        font: Theme.app(14)
                        color: Theme.alpha("black", 0.5)
                    }
                    Text {
                        objectName: "countdownText"
                        width: parent.width
                        topPadding: 4
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Closing in %1…").arg(flowState.secondsRemaining)
                        font: Theme.app(11)
                        color: Theme.alpha("black", 0.5)
                    }
                    Item {
                        width: 1
                        height: 8
                    }
                    PHPrimaryButton {
                        objectName: "connectorDone"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 200
                        title: qsTr("Done")
                        onClicked: flowState.close()
                    }
                }

                // Failed: the manager's sentence as it stands.
                Column {
                    objectName: "connectorFailure"
                    anchors.centerIn: parent
                    width: Math.min(420, parent.width - 64)
                    spacing: 16
                    visible: flowState.state === "failed"

                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "exclamationmark.triangle.fill"
                        size: 48
                        color: Theme.phError
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("Connection failed")
                        font: Theme.displayAt(20)
                        color: "black"
                    }
                    Text {
                        objectName: "failureText"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: flowState.message
                        textFormat: Text.PlainText
                        font: Theme.app(14)
                        color: Theme.alpha("black", 0.6)
                    }
                    Item {
                        width: 1
                        height: 8
                    }
                    PHPrimaryButton {
                        objectName: "connectorFailureClose"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 200
                        title: qsTr("Close")
                        onClicked: flowState.close()
                    }
                }

                // The close button, in every state.
                PHPlainButton {
                    objectName: "sheetCloseButton"
                    anchors.top: parent.top
                    anchors.topMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 18
                    width: 26
                    height: 26
                    accessibleName: qsTr("Cancel")
                    onClicked: flowState.close()

                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "xmark"
                        size: 14
                        color: Theme.alpha("black", 0.7)
                    }
                }
            }
        }
    }
}
