import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Dictation

// The Clean-up pane: whether dictated text is tidied by a chat model, which
// model, and the instructions it is sent with. With transcription on this
// computer there is no chat model, so the pane says so and its controls are
// disabled.
Column {
    id: root

    required property PreferencesStore prefs

    objectName: "cleanupPane"
    spacing: 20

    CleanupPaneModel {
        id: pane
        objectName: "cleanupModel"
    }
    Component.onCompleted: pane.load()

    PHSection {
        objectName: "unavailableSection"
        width: root.width
        visible: pane.unavailable
        title: qsTr("Not available on-device")
        icon: "info.circle.fill"

        Text {
            width: root.width
            text: qsTr("Cleanup needs a language model, and on-device transcription runs Whisper only. Your dictation is pasted exactly as transcribed. Switch Transcription to a cloud option to enable cleanup.")
            font: Theme.app(13)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
    }

    PHSection {
        objectName: "tidySection"
        width: root.width
        enabled: !pane.unavailable
        title: qsTr("Tidy up dictated text")
        icon: "wand.and.stars"

        DictationSwitchRow {
            objectName: "cleanupSwitch"
            title: qsTr("Punctuate and remove filler words")
            // Off where no clean-up can run; the stored choice waits for a
            // cloud route.
            isOn: root.prefs.llmCleanupEnabled && !pane.unavailable
            onToggled: on => root.prefs.llmCleanupEnabled = on
        }
        DictationPicker {
            objectName: "modelPicker"
            width: root.width
            enabled: root.prefs.llmCleanupEnabled
            opacity: enabled ? 1 : 0.45
            label: qsTr("Model")
            model: pane.models
            chosenRow: pane.modelRow
            shownName: pane.chosenModelName
            onPicked: row => pane.chooseModel(row)
        }
        Text {
            objectName: "keyNote"
            width: root.width
            visible: pane.keyNoteShown
            text: qsTr("OpenAI cleanup uses your own OpenAI key, add one above, or pick Groq, which needs no key.")
            font: Theme.app(13)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
    }

    PHSection {
        objectName: "instructionsSection"
        width: root.width
        enabled: root.prefs.llmCleanupEnabled && !pane.unavailable
        opacity: enabled ? 1 : 0.45
        title: qsTr("Instructions")
        icon: "text.alignleft"

        Rectangle {
            width: root.width
            height: Math.max(140, promptEditor.implicitHeight + 16)
            radius: 8
            color: Theme.phShellCardAlt
            border.width: 0.5
            border.color: Theme.phHair

            TextEdit {
                id: promptEditor
                objectName: "promptEditor"
                x: 8
                y: 8
                width: parent.width - 16
                text: root.prefs.llmCleanupPrompt
                font.family: "monospace"
                font.pixelSize: 12
                color: Theme.phShellBright
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                onTextChanged: {
                    if (text !== root.prefs.llmCleanupPrompt)
                        root.prefs.llmCleanupPrompt = text;
                }
            }
        }
        DictationButton {
            objectName: "resetPrompt"
            title: qsTr("Reset to default")
            onClicked: root.prefs.resetCleanupPrompt()
        }
    }
}
