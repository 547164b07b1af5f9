import QtQuick
import Parleyhound.Design
import Parleyhound.Dictation

// The Hotkey pane: the dictation shortcut with its field, how it triggers
// (push-to-talk or toggle), the pill near the pointer and launch at login.
// Every control writes its setting at once; the session installs the
// shortcut and the mode when it arms.
Column {
    id: root

    required property PreferencesStore prefs

    objectName: "hotkeyPane"
    spacing: 20

    HotkeyPaneModel {
        id: pane
        objectName: "hotkeyModel"
    }

    PHSection {
        width: root.width
        title: qsTr("Shortcut")
        icon: "keyboard.fill"

        Row {
            spacing: 12

            ShortcutRecorder {
                objectName: "shortcutRecorder"
                anchors.verticalCenter: parent.verticalCenter
                width: 170
                height: 30
                shortcutName: pane.shortcutName
                onCaptured: (keyCode, modifiers) => pane.accept(keyCode, modifiers)
                onListeningChanged: listening => pane.setListening(listening)
            }
            DictationButton {
                objectName: "resetToF5"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Reset to F5")
                onClicked: pane.resetToF5()
            }
        }
        Text {
            width: root.width
            text: qsTr("Click the field, then press the combination you want. A bare modifier works too - right Alt on its own, for example.")
            font: Theme.app(12)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
        DictationWarning {
            objectName: "rejectedWarning"
            width: root.width
            visible: pane.rejected !== ""
            text: pane.rejected
        }
        DictationWarning {
            objectName: "storedWarning"
            width: root.width
            visible: pane.storedWarning !== ""
            text: pane.storedWarning
        }
        DictationWarning {
            objectName: "registrationWarning"
            width: root.width
            visible: pane.registrationRefused
            text: qsTr("The desktop refused this shortcut - another app already owns it. Pick another combination.")
        }
        Text {
            width: root.width
            text: qsTr("Changes apply the next time you launch Parleyhound, or when you switch dictation off and on.")
            font: Theme.app(12)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
    }

    PHSection {
        width: root.width
        title: qsTr("How it triggers")
        icon: "hand.tap.fill"

        DictationRadioRow {
            objectName: "modePushToTalk"
            width: root.width
            title: qsTr("Push-to-talk (hold)")
            chosen: !pane.toggleMode
            onClicked: pane.toggleMode = false
        }
        DictationRadioRow {
            objectName: "modeToggle"
            width: root.width
            title: qsTr("Toggle (tap on / tap off)")
            chosen: pane.toggleMode
            onClicked: pane.toggleMode = true
        }
    }

    PHSection {
        width: root.width
        title: qsTr("Feedback")
        icon: "sparkles"

        DictationSwitchRow {
            objectName: "hudSwitch"
            title: qsTr("Show the pill near the cursor while recording")
            isOn: root.prefs.hudEnabled
            onToggled: on => root.prefs.hudEnabled = on
        }
    }

    PHSection {
        width: root.width
        title: qsTr("Startup")
        icon: "power"

        LaunchAtLoginToggle {
            width: root.width
        }
    }
}
