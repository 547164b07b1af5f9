import QtQuick
import Parleyhound.Design
import Parleyhound.IntegrationsUI

// The OAuth sheet, shown while the manager holds an OAuth flowState. The
// provider's sign-in runs in the user's browser; its redirect comes back to
// the application and goes to the manager, which links only the flow it
// started. The sheet follows it: "Not Available Yet" without a secure page,
// "Finish in your browser" while the flow waits (a loading cover for its
// first moment), the error state with the provider's or the exchange's
// text and "Try Again". The close button drops the flow; nothing is sent.
Item {
    id: root

    property alias manager: flowState.manager
    readonly property OAuthSheetState flow: flowState

    objectName: "oauthSheet"
    visible: flowState.open
    z: 20

    OAuthSheetState {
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
                objectName: "oauthFrame"
                anchors.centerIn: parent
                width: Math.min(500, root.width - 32)
                height: Math.min(600, root.height - 32)
                radius: 12
                color: Theme.phShellContent
                clip: true

                // The header: the connector's tile, "Connect <name>", the close button.
                Rectangle {
                    id: head
                    width: parent.width
                    height: 56
                    radius: 12
                    color: Theme.phShellCard

                    // Square lower corners under the rounded upper ones.
                    Rectangle {
                        y: parent.height - 12
                        width: parent.width
                        height: 12
                        color: Theme.phShellCard
                    }

                    IntegrationLogo {
                        id: headLogo
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        size: 20
                        logoSource: flowState.logoSource
                        name: flowState.providerName
                        letter: flowState.letter
                        domain: flowState.domain
                        badgeIndex: flowState.badgeIndex
                    }
                    Text {
                        objectName: "oauthTitle"
                        anchors.left: headLogo.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Connect %1").arg(flowState.providerName)
                        font: Theme.app(15, Font.DemiBold)
                        color: Theme.phShellBright
                    }
                    PHPlainButton {
                        objectName: "oauthClose"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        accessibleName: qsTr("Close")
                        onClicked: flowState.close()

                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 18
                            color: Theme.phShellBody
                        }
                    }
                }
                Rectangle {
                    y: head.height
                    width: parent.width
                    height: 1
                    color: Theme.alpha(Theme.phShellBright, 0.15)
                }

                Item {
                    id: body
                    y: head.height + 1
                    width: parent.width
                    height: parent.height - y

                    // Error, or "Not Available Yet".
                    Column {
                        objectName: "oauthProblem"
                        anchors.centerIn: parent
                        width: parent.width - 64
                        spacing: 12
                        visible: flowState.stage !== "browser"

                        SymbolIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "exclamationmark.triangle.fill"
                            size: 32
                            color: flowState.stage === "error" ? Theme.phError : Theme.phWarningText
                        }
                        Text {
                            objectName: "oauthProblemTitle"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: flowState.stage === "error" ? qsTr("Connection Failed") : qsTr("Not Available Yet")
                            font: Theme.app(15, Font.DemiBold)
                            color: Theme.phShellBright
                        }
                        Text {
                            objectName: "oauthProblemText"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: flowState.stage === "error" ? flowState.errorMessage
                                                         : qsTr("%1 integration is coming soon.").arg(flowState.providerName)
                            textFormat: Text.PlainText
                            font: Theme.app(12)
                            color: Theme.phShellBody
                        }
                        Item {
                            width: 1
                            height: 8
                            visible: flowState.stage === "error"
                        }
                        PHPlainButton {
                            objectName: "oauthTryAgain"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: flowState.stage === "error"
                            width: tryText.implicitWidth + 8
                            height: tryText.implicitHeight + 6
                            accessibleName: qsTr("Try Again")
                            onClicked: flowState.tryAgain()

                            Text {
                                id: tryText
                                anchors.centerIn: parent
                                text: qsTr("Try Again")
                                font: Theme.app(13, Font.DemiBold)
                                color: Theme.phShellBright
                            }
                        }
                    }

                    // The sign-in in the browser, and the code on its way.
                    Item {
                        objectName: "oauthBrowser"
                        anchors.fill: parent
                        visible: flowState.stage === "browser" && !flowState.loading

                        IndeterminateProgressBar {
                            objectName: "oauthProgress"
                            width: parent.width
                            height: 2
                        }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 64
                            spacing: 12

                            Text {
                                objectName: "oauthBrowserTitle"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: flowState.exchanging ? qsTr("Linking %1…").arg(flowState.providerName)
                                                      : qsTr("Finish in your browser")
                                font: Theme.displayAt(20)
                                color: Theme.phShellBright
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: qsTr("Sign in to %1 on the page we opened in your browser. We pick it up here as soon as you are done.").arg(flowState.providerName)
                                font: Theme.app(13)
                                color: Theme.phShellBody
                            }
                            PHPlainButton {
                                objectName: "oauthReopen"
                                anchors.horizontalCenter: parent.horizontalCenter
                                enabled: !flowState.exchanging
                                width: reopenText.implicitWidth + 8
                                height: reopenText.implicitHeight + 6
                                accessibleName: qsTr("Open the page again")
                                onClicked: flowState.tryAgain()

                                Text {
                                    id: reopenText
                                    anchors.centerIn: parent
                                    text: qsTr("Open the page again")
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phAccent
                                }
                            }
                        }
                    }

                    // The loading cover of the sheet's first moment.
                    Rectangle {
                        objectName: "oauthCover"
                        anchors.fill: parent
                        visible: flowState.stage === "browser" && flowState.loading
                        color: Theme.phShellContent

                        Column {
                            anchors.centerIn: parent
                            spacing: 12

                            Spinner {
                                anchors.horizontalCenter: parent.horizontalCenter
                                size: 16
                                color: Theme.phShellBody
                            }
                            Text {
                                text: qsTr("Loading %1 login...").arg(flowState.providerName)
                                font: Theme.app(12)
                                color: Theme.phShellBody
                            }
                        }
                    }
                }
            }
        }
    }
}
