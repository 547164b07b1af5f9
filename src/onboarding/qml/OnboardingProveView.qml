import QtQuick
import QtQuick.Layouts
import Parleyhound.Design
import Parleyhound.Canvas
import Parleyhound.Onboarding

// The proof step: a first cue built from the seller's own analysis, drawn
// with the live call's cue pill and card, or the card that says it is on its
// way or what to add; "Take me in" leaves onboarding. Rules in ProveViewModel.
OnboardingSplit {
    id: root

    property OnboardingState onboarding
    property OnboardingFlow flow
    // The cue fades in a moment after the screen shows.
    property bool revealed: false

    objectName: "onboardingProveView"
    step: root.onboarding ? root.onboarding.step : -1
    askWeight: 0.56

    ProveViewModel {
        id: vm
        onboarding: root.onboarding
    }

    Timer {
        interval: 350
        running: true
        onTriggered: root.revealed = true
    }

    Item {
        id: content
        width: parent ? parent.width : 0
        // The height left under the progress bar, above the split's own
        // space at the bottom: the button sits inside the window.
        height: Math.max(420, root.askHeight)

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Column {
                Layout.fillWidth: true
                Layout.topMargin: 56
                Layout.bottomMargin: 30
                spacing: 11
                OnboardingTitle {
                    objectName: "stepTitle"
                    text: vm.title
                }
                Text {
                    objectName: "stepSubtitle"
                    width: parent.width
                    text: vm.subtitle
                    font: Theme.app(16)
                    color: Theme.phShellDim
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            // The preview.
            Column {
                objectName: "cuePreview"
                visible: vm.face === "preview"
                Layout.fillWidth: true
                topPadding: 30
                bottomPadding: 30
                spacing: 16

                Column {
                    width: Math.min(480, parent.width)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    opacity: root.revealed ? 1 : 0
                    transform: Translate { y: root.revealed ? 0 : 10 }
                    Behavior on opacity {
                        NumberAnimation { duration: 500; easing.type: Easing.OutCubic }
                    }

                    CuePillView {
                        width: parent.width
                        pillState: vm.cuePill ?? ({})
                        canDismiss: false
                    }
                    CueDetailCard {
                        width: parent.width
                        pillState: vm.cuePill ?? ({})
                        canDismiss: false
                    }
                }
                Text {
                    width: parent.width
                    opacity: root.revealed ? 1 : 0
                    text: qsTr("Preview, built from your analysis. On a call these arrive as they are said.")
                    font: Theme.app(12)
                    color: Theme.phShellLabel
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
            }

            Rectangle {
                objectName: vm.face === "building" ? "buildingCard" : "setUpCard"
                visible: vm.face !== "preview"
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 40
                radius: 16
                color: Theme.phShellCard
                border.color: Theme.phHair
                border.width: 1

                Column {
                    id: cardColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 12

                    Row {
                        visible: vm.face === "building"
                        spacing: 9
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "waveform"
                            size: 12
                            color: Theme.phShellMuted
                        }
                        Text {
                            text: qsTr("Arming").toUpperCase()
                            font: Theme.tracked(Theme.app(11, Font.DemiBold), 0.4)
                            color: Theme.phShellLabel
                        }
                    }
                    Text {
                        width: parent.width
                        text: vm.face === "building"
                            ? qsTr("Your first cue is being built from your competitors and what you do better.")
                            : qsTr("We did not find enough to arm a cue yet.")
                        font: Theme.app(15, vm.face === "building" ? Font.Normal : Font.Medium)
                        color: Theme.phShellBright
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        width: parent.width
                        text: vm.face === "building"
                            ? qsTr("You can go in now. It will be waiting on your next call either way.")
                            : qsTr("Name one competitor and one thing you do better, and your first live cue is ready before your next call. You can add both from Settings in under a minute.")
                        font: Theme.app(vm.face === "building" ? 13 : 14)
                        color: Theme.phShellDim
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 20
            }
            OnboardingFinishButton {
                objectName: "takeMeInButton"
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                title: vm.finishLabel
                enabled: vm.canFinish
                onClicked: vm.finish()
            }
        }
    }
}
