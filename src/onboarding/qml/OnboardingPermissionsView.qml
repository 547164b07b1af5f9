import QtQuick
import Parleyhound.Design
import Parleyhound.Onboarding

// The permissions step: the microphone ("You") and this computer's sound
// ("Them"), each with its switch and bar meter, and the way on.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    readonly property OnboardingPermissionsModel model: permissions
    readonly property bool windowActive: Window.active

    objectName: "onboardingPermissionsView"
    step: onboarding ? onboarding.step : -1
    askWeight: 0.52
    collapseWidth: 900

    OnboardingPermissionsModel {
        id: permissions
        onboarding: root.onboarding
        flow: root.flow
    }

    onWindowActiveChanged: permissions.setWindowActive(windowActive)
    Component.onCompleted: {
        permissions.setWindowActive(windowActive);
        permissions.begin();
    }
    Component.onDestruction: permissions.leave()

    // While the first check runs.
    Column {
        objectName: "permissionsChecking"
        visible: permissions.checking
        width: parent.width
        topPadding: 160
        spacing: 16

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 24
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Checking what you have already allowed")
            font: Theme.app(14)
            color: Theme.phShellDim
        }
    }

    Column {
        id: main
        objectName: "permissionsMain"
        visible: !permissions.checking
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 1064)
        spacing: 0

        Item { width: 1; height: 60 }

        Column {
            width: parent.width
            spacing: 11

            OnboardingTitle {
                text: qsTr("Let Parleyhound hear the call")
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Two switches and you are set. Nothing here is optional for live coaching to work.")
                font: Theme.app(16)
                color: Theme.phShellDim
            }
        }

        Item { width: 1; height: 25 }

        Rectangle {
            objectName: "channelCard"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 640)
            height: channels.implicitHeight
            radius: 16
            color: Theme.phShellCard
            border.color: Theme.phHair
            border.width: 1

            Column {
                id: channels
                width: parent.width

                CallChannelRow {
                    objectName: "youRow"
                    width: parent.width
                    label: qsTr("You")
                    level: permissions.micLevel
                    caption: permissions.micCaption
                    isLive: permissions.micLive
                    action: permissions.micAction
                    trouble: permissions.micTrouble
                    busy: permissions.micProbing
                    rules: permissions
                    onTapped: permissions.turnOnMic()
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.phHair
                }
                CallChannelRow {
                    objectName: "themRow"
                    width: parent.width
                    label: qsTr("Them")
                    level: permissions.systemLevel
                    caption: permissions.systemCaption
                    isLive: permissions.systemLive
                    action: permissions.systemAction
                    trouble: permissions.systemTrouble
                    busy: permissions.systemProbing
                    rules: permissions
                    onTapped: permissions.letItHearThem()
                }
            }
        }

        Text {
            objectName: "permissionsError"
            visible: permissions.error.length > 0
            width: parent.width
            topPadding: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: permissions.error
            font: Theme.app(13)
            color: Theme.phError
        }

        Item { width: 1; height: 30 }

        PHPlainButton {
            objectName: "permissionsContinueButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, 592)
            height: 48
            focusRadius: 12
            enabled: permissions.canContinue
            accessibleName: permissions.continueLabel
            onClicked: permissions.continueToEnrollment()

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: permissions.canContinue ? Theme.phAccent : Theme.phHair
            }
            Row {
                anchors.centerIn: parent
                spacing: 10

                Spinner {
                    visible: permissions.finishing
                    anchors.verticalCenter: parent.verticalCenter
                    size: 16
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: permissions.continueLabel
                    font: Theme.app(16, Font.Medium)
                    color: permissions.canContinue ? "white" : Theme.phShellDim
                }
                SymbolIcon {
                    visible: !permissions.finishing
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.right"
                    size: 20
                    color: permissions.canContinue ? "white" : Theme.phShellDim
                }
            }
        }

        Column {
            visible: permissions.showLater
            width: parent.width
            topPadding: 14
            spacing: 4

            PHPlainButton {
                objectName: "setUpLaterButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: laterText.implicitWidth
                height: laterText.implicitHeight
                accessibleName: laterText.text
                onClicked: permissions.continueToEnrollment()

                Text {
                    id: laterText
                    text: qsTr("Set this up later")
                    font: Theme.app(13, Font.Medium)
                    color: Theme.phShellMuted
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("You can still record and get summaries. Live coaching needs both channels.")
                font: Theme.app(12)
                color: Theme.phShellLabel
            }
        }
    }
}
