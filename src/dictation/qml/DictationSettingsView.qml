import QtQuick
import QtQuick.Controls
import Parleyhound.Dashboard
import Parleyhound.Design
import Parleyhound.Dictation

// The "Dictation" page of the settings: the switch that turns dictation on
// (the running session arms and disarms as it changes), and five panes that
// edit the dictation settings, each stored the moment it changes. Every
// opening starts on the Transcription pane; the back control returns to the
// main settings page.
Rectangle {
    id: root

    property AppShell shell
    // The pane on the right, by its key; not kept anywhere.
    property string pane: "transcription"

    function goBack() {
        if (root.shell)
            root.shell.dashState.settingsPage = "";
    }

    objectName: "dictationSettings"
    color: Theme.phShellContent

    DictationSettingsPage {
        id: page
    }

    Column {
        anchors.fill: parent

        // The header: back control, title with the switch, the line and the
        // off note.
        Column {
            id: header
            objectName: "dictationHeader"
            x: 24
            width: parent.width - 48
            topPadding: 13
            bottomPadding: 16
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
            Item {
                width: parent.width
                height: 6
            }
            Item {
                width: parent.width
                height: Math.max(title.implicitHeight, enableRow.height)

                Text {
                    id: title
                    anchors.verticalCenter: enableRow.verticalCenter
                    text: qsTr("Dictation")
                    font: Theme.displayAt(22)
                    color: Theme.phShellBright
                }
                Row {
                    id: enableRow
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    spacing: 8

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Enable")
                        font: Theme.app(14)
                        color: Theme.phShellBright
                    }
                    PHToggleSwitch {
                        objectName: "enableSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        checked: page.prefs.mirelEnabled
                        accessibleName: qsTr("Enable dictation")
                        onToggled: on => page.prefs.mirelEnabled = on
                    }
                }
            }
            Text {
                width: parent.width
                text: qsTr("Hold your hotkey, speak, release, the text is pasted where you were typing.")
                font: Theme.app(14)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "offNote"
                width: parent.width
                visible: !page.prefs.mirelEnabled
                topPadding: 2
                text: qsTr("Dictation is off. Turning it on installs a global hotkey that listens for your shortcut across every app - which is why it does not turn itself on.")
                font: Theme.app(13)
                color: Theme.phShellBody
                wrapMode: Text.Wrap
            }
        }

        Row {
            width: parent.width
            height: parent.height - header.height

            // The pane list, 186 wide, its rows at the top.
            Column {
                objectName: "paneList"
                width: 186
                padding: 10
                spacing: 3

                Repeater {
                    model: page.panes

                    delegate: PHPlainButton {
                        id: paneRow

                        required property string key
                        required property string label
                        required property string icon
                        readonly property bool selected: root.pane === key

                        objectName: "paneRow-" + key
                        width: 166
                        height: 32
                        accessibleName: label
                        onClicked: root.pane = paneRow.key

                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: Theme.alpha(Theme.phShellBright, 0.16)
                            visible: paneRow.selected
                        }
                        Row {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10

                            Item {
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter

                                SymbolIcon {
                                    objectName: "paneIcon"
                                    anchors.centerIn: parent
                                    name: paneRow.icon
                                    size: 13
                                    color: paneRow.selected ? Theme.phAccent : Theme.phShellBody
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: paneRow.label
                                font: Theme.app(13.5)
                                color: paneRow.selected ? Theme.phShellBright : Theme.phShellBody
                            }
                        }
                    }
                }
            }
            Rectangle {
                width: 1
                height: parent.height
                color: Theme.phHair
            }
            Flickable {
                id: scroller
                objectName: "paneScroller"
                width: parent.width - 187
                height: parent.height
                contentWidth: width
                contentHeight: paneLoader.height + 40
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ScrollBar.vertical: ScrollBar {
                    visible: scroller.contentHeight > scroller.height
                    policy: ScrollBar.AlwaysOn
                }

                // A fresh pane each time the choice changes: its own state
                // starts again.
                Loader {
                    id: paneLoader
                    objectName: "paneLoader"
                    x: 24
                    y: 20
                    width: Math.max(0, Math.min(620, scroller.width - 48))
                    sourceComponent: {
                        switch (root.pane) {
                        case "hotkey":
                            return hotkeyPane;
                        case "vocabulary":
                            return vocabularyPane;
                        case "audio":
                            return audioPane;
                        case "cleanup":
                            return cleanupPane;
                        default:
                            return transcriptionPane;
                        }
                    }
                    onSourceComponentChanged: scroller.contentY = 0
                }
            }
        }
    }

    Component {
        id: transcriptionPane
        TranscriptionPane {}
    }
    Component {
        id: hotkeyPane
        HotkeyPane {
            prefs: page.prefs
        }
    }
    Component {
        id: vocabularyPane
        VocabularyPane {}
    }
    Component {
        id: audioPane
        AudioPane {
            prefs: page.prefs
        }
    }
    Component {
        id: cleanupPane
        CleanupPane {
            prefs: page.prefs
        }
    }
}
