import QtQuick
import QtQuick.Controls
import Parleyhound.Design
import Parleyhound.Dictation

// The Audio pane: the microphone dictation records from (a pinned one that is
// not connected stays pinned, with a warning), the output of the start and
// stop sounds, whether they play and how loud, and a test. The devices are
// read each time the pane is shown.
Column {
    id: root

    required property PreferencesStore prefs

    objectName: "audioPane"
    spacing: 20

    AudioPaneModel {
        id: pane
        objectName: "audioModel"
    }
    Component.onCompleted: pane.load()

    PHSection {
        width: root.width
        title: qsTr("Microphone")
        icon: "mic.fill"

        DictationPicker {
            objectName: "inputPicker"
            width: root.width
            label: qsTr("Input device")
            model: pane.inputs
            chosenRow: pane.inputs.chosenRow
            shownName: pane.inputs.chosenName
            onPicked: row => pane.chooseInput(row)
        }
        DictationWarning {
            objectName: "micMissing"
            width: root.width
            visible: pane.micMissing
            text: qsTr("That microphone isn't connected. Recording falls back to the system default until you plug it back in.")
        }
        Text {
            width: root.width
            text: qsTr("If dictation comes back empty, the wrong device is usually selected here.")
            font: Theme.app(12)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
    }

    PHSection {
        width: root.width
        title: qsTr("Feedback sounds")
        icon: "speaker.wave.2.fill"

        DictationPicker {
            objectName: "outputPicker"
            width: root.width
            label: qsTr("Output device")
            model: pane.outputs
            chosenRow: pane.outputs.chosenRow
            shownName: pane.outputs.chosenName
            onPicked: row => pane.chooseOutput(row)
        }
        DictationSwitchRow {
            objectName: "soundsSwitch"
            title: qsTr("Play a sound on start and stop")
            isOn: root.prefs.soundsEnabled
            onToggled: on => root.prefs.soundsEnabled = on
        }
        Row {
            objectName: "volumeRow"
            spacing: 12
            enabled: root.prefs.soundsEnabled
            opacity: enabled ? 1 : 0.45

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Volume")
                font: Theme.app(13)
                color: Theme.phShellBody
            }
            Slider {
                objectName: "volumeSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: 200
                from: 0
                to: 1
                value: root.prefs.soundVolume
                onMoved: root.prefs.soundVolume = value
            }
            DictationButton {
                objectName: "testSound"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Test")
                onClicked: pane.playTest()
            }
        }
    }
}
