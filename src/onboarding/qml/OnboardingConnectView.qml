import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.IntegrationsUI
import Parleyhound.Onboarding

// The calendar step: Google or Outlook linked through the backend's
// connector page, which opens in the browser under "Finish in your browser";
// once linked, the next call of the next two days. Either button goes on to
// the confirmation. Rules in ConnectViewModel.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow

    objectName: "onboardingConnectView"
    step: root.onboarding ? root.onboarding.step : -1
    askWeight: 0.52

    ConnectViewModel {
        id: vm
        onboarding: root.onboarding
        flow: root.flow
        Component.onCompleted: vm.start()
    }

    Item {
        id: content
        width: parent ? parent.width : 0
        height: Math.max(420, root.height - (parent ? parent.y : 0) - y)

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Column {
                Layout.fillWidth: true
                Layout.topMargin: 56
                Layout.bottomMargin: 28
                spacing: 11
                OnboardingTitle {
                    objectName: "stepTitle"
                    text: vm.title
                }
                Text {
                    width: parent.width
                    text: vm.subtitle
                    font: Theme.app(16)
                    color: Theme.phShellDim
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            Column {
                objectName: "providerChoices"
                visible: !vm.connected
                Layout.fillWidth: true
                spacing: 10

                Repeater {
                    model: [
                        { id: "google", name: qsTr("Google Calendar") },
                        { id: "microsoft", name: qsTr("Outlook Calendar") }
                    ]
                    PHPlainButton {
                        id: providerRow
                        required property var modelData
                        objectName: "provider:" + modelData.id
                        accessibleName: qsTr("Connect %1").arg(modelData.name)
                        focusRadius: 12
                        width: parent.width
                        height: 52
                        onClicked: vm.connectProvider(modelData.id)
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: Theme.phShellCard
                            border.color: Theme.phHair
                            border.width: 1
                        }
                        Row {
                            x: 18
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "calendar"
                                size: 14
                                color: Theme.phShellMuted
                            }
                            Text {
                                text: providerRow.accessibleName
                                font: Theme.app(15, Font.Medium)
                                color: Theme.phShellBright
                            }
                        }
                    }
                }
                Text {
                    objectName: "connectError"
                    visible: vm.errorText !== ""
                    width: parent.width
                    topPadding: 4
                    text: vm.errorText
                    font: Theme.app(13)
                    color: Theme.phError
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                Text {
                    width: parent.width
                    topPadding: 6
                    text: qsTr("Your calendar stays yours. We use it to prep you, and you stay in control of it.")
                    font: Theme.app(12)
                    color: Theme.phShellLabel
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            Rectangle {
                objectName: "connectedCard"
                visible: vm.connected
                Layout.fillWidth: true
                implicitHeight: connectedColumn.implicitHeight + 36
                radius: 16
                color: Theme.phShellCard
                border.color: Theme.phHair
                border.width: 1

                Column {
                    id: connectedColumn
                    x: 18
                    y: 18
                    width: parent.width - 36
                    spacing: 10
                    Text {
                        text: vm.nextEventLabel.toUpperCase()
                        font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.4)
                        color: Theme.phShellLabel
                    }
                    Column {
                        visible: vm.hasNextEvent
                        width: parent.width
                        spacing: 4
                        Text {
                            objectName: "nextEventTitle"
                            width: parent.width
                            text: vm.nextEventTitle
                            font: Theme.app(16, Font.DemiBold)
                            color: Theme.phShellBright
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            text: vm.nextEventTime
                            font: Theme.app(13)
                            color: Theme.phShellDim
                        }
                        Text {
                            topPadding: 2
                            text: qsTr("We will have this prepped before you join.")
                            font: Theme.app(13)
                            color: Theme.phAccent
                        }
                    }
                    Text {
                        visible: !vm.hasNextEvent
                        width: parent.width
                        text: qsTr("Quiet calendar right now. The moment something lands, we prep it before you join.")
                        font: Theme.app(14)
                        color: Theme.phShellDim
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 20
            }
            PHPlainButton {
                id: forward
                objectName: "connectForwardButton"
                accessibleName: vm.forwardLabel
                focusRadius: 12
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.bottomMargin: 8
                onClicked: vm.finishStep()
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: vm.connected ? Theme.phAccent : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: vm.forwardLabel
                    font: Theme.app(16, Font.Medium)
                    color: vm.connected ? "white" : Theme.phShellMuted
                }
            }
        }
    }

    // The hosted connector sheet over the step while a connection runs.
    PipedreamConnectSheet {
        parent: root
        anchors.fill: parent
        manager: vm.integrations
    }
}
