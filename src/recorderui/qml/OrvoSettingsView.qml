import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.MeetingLibrary
import Parleyhound.RecorderUI

// The "Meeting capture" page of the settings: what happens when a call
// starts, which engine writes summaries, what is kept afterwards, the
// transcription dictionary and the note on recording consent. Every switch
// writes its setting at once; the readers take it the next time they look.
// The back control returns to the main settings page.
Rectangle {
    id: root

    property AppShell shell

    function goBack() {
        if (root.shell)
            root.shell.dashState.settingsPage = "";
    }

    objectName: "orvoSettings"
    color: Theme.phShellContent

    // The kept audio and the model are read each time the page comes on screen.
    Component.onCompleted: settings.refresh()
    onVisibleChanged: {
        if (visible)
            settings.refresh();
    }

    OrvoSettingsModel {
        id: settings
        objectName: "settingsModel"
    }

    ShellScreenIn {
        anchors.fill: parent

        Flickable {
            id: scroller
            objectName: "settingsScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: page.height + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {
                visible: scroller.contentHeight > scroller.height
                policy: ScrollBar.AlwaysOn
            }

            Column {
                id: page
                x: 24
                y: 20
                width: Math.max(0, Math.min(660, scroller.width - 48))
                spacing: 22

                Column {
                    width: parent.width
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
                        title: qsTr("Meeting capture")
                        subtitle: qsTr("What happens when a call starts, and what is kept afterwards.")
                    }
                }

                PHSection {
                    width: parent.width
                    title: qsTr("When a call starts")
                    icon: "play.circle"

                    ShellCard {
                        objectName: "callStartsCard"
                        width: parent.width
                        flush: true
                        backdrop: root.color

                        SettingToggleRow {
                            objectName: "autoStartRow"
                            width: parent.width
                            title: qsTr("Auto-start when a meeting is detected")
                            caption: qsTr("Detects Zoom, Teams, Meet, and other calls - transcribes locally, hands-free.")
                            isOn: settings.autoStart
                            onToggled: on => settings.autoStart = on
                        }
                        // The stop row slides in and out with auto-start.
                        Item {
                            id: stopRowHolder
                            // 0 hidden, 1 shown; only a change slides.
                            property real reveal: settings.stopRowShown ? 1 : 0

                            objectName: "autoStopHolder"
                            width: parent.width
                            height: Math.round(stopRow.implicitHeight * reveal)
                            opacity: reveal
                            visible: reveal > 0
                            clip: true

                            Behavior on reveal {
                                NumberAnimation {
                                    duration: 160
                                    easing.type: Easing.InOutQuad
                                }
                            }

                            Column {
                                id: stopRow
                                width: parent.width

                                ShellHairline {
                                    width: parent.width
                                    inset: 18
                                }
                                SettingToggleRow {
                                    objectName: "autoStopRow"
                                    width: parent.width
                                    title: qsTr("Stop when the meeting ends")
                                    caption: qsTr("Ends the recording when the call window closes.")
                                    isOn: settings.autoStop
                                    onToggled: on => settings.autoStop = on
                                }
                            }
                        }
                        ShellHairline {
                            width: parent.width
                            inset: 18
                        }
                        SettingToggleRow {
                            objectName: "liveCoachAutoStartRow"
                            width: parent.width
                            title: qsTr("Start real-time guidance automatically")
                            caption: qsTr("On a detected call, guidance runs instead of local transcription - one or the other, never both. Turn it off to keep every call local.")
                            isOn: settings.liveCoachAutoStart
                            onToggled: on => settings.liveCoachAutoStart = on
                        }
                    }
                }

                PHSection {
                    width: parent.width
                    title: qsTr("Summaries")
                    icon: "sparkles"

                    ShellCard {
                        objectName: "summariesCard"
                        width: parent.width
                        backdrop: root.color

                        RowLayout {
                            width: parent.width
                            spacing: 10

                            Rectangle {
                                Layout.alignment: Qt.AlignTop
                                Layout.preferredWidth: 26
                                Layout.preferredHeight: 26
                                radius: 8
                                color: Theme.alpha(Theme.phShellBright, 0.16)

                                SymbolIcon {
                                    anchors.centerIn: parent
                                    name: settings.summariesSymbol
                                    size: 12
                                    color: settings.modelUsable ? Theme.phShellBright : Theme.phShellBody
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: 3

                                Text {
                                    objectName: "summariesTitle"
                                    Layout.fillWidth: true
                                    text: settings.summariesTitle
                                    font: Theme.app(13, Font.Medium)
                                    color: Theme.phShellBright
                                }
                                Text {
                                    objectName: "summariesBody"
                                    Layout.fillWidth: true
                                    text: settings.summariesBody
                                    font: Theme.app(12)
                                    color: Theme.phShellLabel
                                    lineHeight: 1.15
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    objectName: "syncNote"
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    visible: settings.syncNote.length > 0
                                    text: settings.syncNote
                                    font: Theme.app(12)
                                    color: Theme.phShellBody
                                    lineHeight: 1.15
                                    wrapMode: Text.Wrap
                                }
                                Row {
                                    Layout.topMargin: 2
                                    spacing: 10

                                    PHPlainButton {
                                        objectName: "checkModelAgain"
                                        width: checkLabel.implicitWidth
                                        height: checkLabel.implicitHeight + 4
                                        enabled: !settings.checkingModel
                                        accessibleName: qsTr("Check again")
                                        onClicked: settings.checkAgain()

                                        Text {
                                            id: checkLabel
                                            y: 2
                                            text: qsTr("Check again")
                                            font: Theme.app(12, Font.Medium)
                                            color: Theme.phShellBright
                                            opacity: parent.enabled ? 1 : 0.5
                                        }
                                    }
                                    Text {
                                        objectName: "checkingModel"
                                        y: 2
                                        visible: settings.checkingModel
                                        text: qsTr("Looking for the model server…")
                                        font: Theme.app(12)
                                        color: Theme.phShellDim
                                    }
                                }
                                Text {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 8
                                    text: qsTr("Model server address")
                                    font: Theme.app(12, Font.Medium)
                                    color: Theme.phShellLabel
                                }
                                OrvoTextField {
                                    id: addressField
                                    objectName: "modelServerAddress"
                                    Layout.fillWidth: true
                                    text: settings.modelServerAddress
                                    placeholder: qsTr("Automatic: 127.0.0.1:8080, then 127.0.0.1:11434")
                                    onEdited: edited => text = edited
                                    onSubmitted: settings.setModelServerAddress(text)
                                }
                                Text {
                                    objectName: "modelServerAddressNote"
                                    Layout.fillWidth: true
                                    text: settings.modelServerAddressError.length > 0 ? settings.modelServerAddressError : qsTr("Only addresses on this computer are used; press Return to save.")
                                    font: Theme.app(11)
                                    color: settings.modelServerAddressError.length > 0 ? Theme.phError : Theme.phShellDim
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                PHSection {
                    width: parent.width
                    title: qsTr("Recordings & exports")
                    icon: "waveform"

                    ShellCard {
                        objectName: "recordingsCard"
                        width: parent.width
                        flush: true
                        backdrop: root.color

                        SettingToggleRow {
                            objectName: "keepAudioRow"
                            width: parent.width
                            title: qsTr("Keep audio recordings")
                            caption: settings.keepAudioCaption
                            trailingNote: settings.audioNote
                            isOn: settings.keepAudio
                            onToggled: on => settings.keepAudio = on
                        }
                        ShellHairline {
                            width: parent.width
                            inset: 18
                        }
                        SettingToggleRow {
                            objectName: "exportFooterRow"
                            width: parent.width
                            title: qsTr("Add Parleyhound footer to exports")
                            caption: settings.exportFooterCaption
                            isOn: settings.exportFooter
                            onToggled: on => settings.exportFooter = on
                        }
                        ShellHairline {
                            width: parent.width
                            inset: 18
                        }
                        SettingToggleRow {
                            objectName: "diagnosticsRow"
                            width: parent.width
                            title: qsTr("Write a diagnostics log")
                            caption: settings.diagnosticsCaption
                            isOn: settings.diagnostics
                            onToggled: on => settings.diagnostics = on
                        }
                    }
                    // Recordings kept that are not stored meetings yet.
                    OrvoKeptRecordings {
                        objectName: "settingsKeptRecordings"
                        width: parent.width
                    }
                }

                PHSection {
                    width: parent.width
                    title: qsTr("Transcription")
                    icon: "waveform"

                    OrvoSpeechModelCard {
                        width: parent.width
                        backdrop: root.color
                        models: RecorderUi.models
                    }
                }

                PHSection {
                    width: parent.width
                    title: qsTr("Dictionary")
                    icon: "character.book.closed"

                    ShellCard {
                        objectName: "dictionaryCard"
                        width: parent.width
                        backdrop: root.color

                        OrvoDictionaryView {
                            objectName: "dictionary"
                            width: parent.width
                            store: settings.dictionaryStore
                        }
                    }
                }

                ShellCard {
                    objectName: "consentCard"
                    width: parent.width
                    backdrop: root.color

                    Text {
                        width: parent.width
                        text: qsTr("Recording and transcribing conversations may require consent. You're responsible for telling participants they're being recorded and for complying with the recording-consent laws where you and they are located.")
                        font: Theme.app(12)
                        color: Theme.phShellBody
                        lineHeight: 1.2
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
