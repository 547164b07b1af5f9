import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Settings
import Parleyhound.Widget

// The "Audio devices" pane of the settings: the microphone for calls (with a
// live level test) and a speaker for the test tone, each picked from a list
// that opens under its trigger. The header stays at the top; the card
// scrolls. The back control returns to the main settings page.
Rectangle {
    id: root

    property AppShell shell

    function goBack() {
        if (root.shell)
            root.shell.dashState.settingsPage = "";
    }

    objectName: "audioDevicesPane"
    color: Theme.phShellContent

    // The lists follow the sound server while the pane is on screen.
    Component.onCompleted: {
        if (visible)
            audio.show();
    }
    Component.onDestruction: audio.hide()
    onVisibleChanged: visible ? audio.show() : audio.hide()

    AudioDevicesPane {
        id: audio
        objectName: "devicesModel"
    }

    Column {
        id: header
        objectName: "audioHeader"
        x: 24
        y: 20
        width: Math.max(0, root.width - 48)
        spacing: 4

        PHPlainButton {
            objectName: "backToSettings"
            width: backLabel.implicitWidth
            height: backLabel.implicitHeight + 6
            accessibleName: qsTr("Settings")
            onClicked: root.goBack()

            Row {
                id: backLabel
                spacing: 5

                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.left"
                    size: 11
                    color: Theme.phShellBody
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Settings")
                    font: Theme.app(13)
                    color: Theme.phShellBody
                }
            }
        }
        ShellScreenHeader {
            width: parent.width
            title: qsTr("Audio devices")
            subtitle: qsTr("The microphone for your calls, and a speaker to test sound on.")
        }
    }

    Flickable {
        id: scroller
        objectName: "audioScroller"
        anchors.top: header.bottom
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: body.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            visible: scroller.contentHeight > scroller.height
            policy: ScrollBar.AlwaysOn
        }

        Column {
            id: body
            x: 24
            y: 8
            width: Math.max(0, Math.min(660, scroller.width - 48))
            spacing: 12

            ShellSectionLabel {
                width: parent.width
                text: qsTr("Audio")
            }

            Rectangle {
                id: audioCard
                objectName: "audioCard"
                width: parent.width
                height: cardColumn.implicitHeight + 40
                radius: 16
                color: Theme.phShellCard
                border.width: 1
                border.color: Theme.phHair

                Column {
                    id: cardColumn
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 24

                    AudioDeviceSection {
                        objectName: "micSection"
                        width: parent.width
                        title: qsTr("Microphone")
                        symbol: "mic.fill"
                        shownName: audio.micName
                        deviceList: audio.microphones
                        onPicked: uid => audio.pickInput(uid)

                        PHPlainButton {
                            objectName: "micTestButton"
                            width: 88
                            height: 36
                            focusRadius: 10
                            accessibleName: audio.isTestingMic ? qsTr("Stop the microphone test") : qsTr("Test the microphone")
                            onClicked: audio.toggleMicTest()

                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: Theme.phAccent
                            }
                            OscillatorBarsView {
                                objectName: "micLevel"
                                anchors.centerIn: parent
                                visible: audio.isTestingMic
                                level: audio.testLevel
                                barColors: ["#ffffff", Theme.alpha("#ffffff", 0.85), Theme.alpha("#ffffff", 0.7)]
                                baseHeight: 8
                                maxHeight: 20
                                barWidth: 5
                                barSpacing: 2
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                visible: !audio.isTestingMic
                                name: "waveform"
                                size: 13
                                color: "#ffffff"
                            }
                        }
                    }

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.alpha(Theme.phShellBright, 0.15)
                    }

                    AudioDeviceSection {
                        objectName: "speakerSection"
                        width: parent.width
                        title: qsTr("Speaker")
                        caption: qsTr("Meeting applications choose their own speaker; this one only plays the test tone.")
                        symbol: "speaker.wave.2.fill"
                        shownName: audio.speakerName
                        deviceList: audio.speakers
                        onPicked: uid => audio.pickOutput(uid)

                        PHPlainButton {
                            objectName: "testToneButton"
                            width: 88
                            height: 36
                            focusRadius: 10
                            accessibleName: qsTr("Play a test tone")
                            onClicked: audio.playTestTone()

                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: Theme.phAccent
                            }
                            Text {
                                anchors.centerIn: parent
                                text: qsTr("Test")
                                font: Theme.app(12, Font.DemiBold)
                                color: "#ffffff"
                            }
                        }
                    }

                    Row {
                        objectName: "hintLine"
                        width: parent.width
                        spacing: 6

                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "info.circle"
                            size: 11
                            color: Theme.phShellBody
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 17
                            text: qsTr("Pick the microphone for your calls. Click the waveform to test it, Test to play a tone.")
                            font: Theme.app(12)
                            color: Theme.phShellBody
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
