import QtQuick
import Parleyhound.Design
import Parleyhound.Dictation

// The Transcription pane: where dictated speech is transcribed and, for the
// two services billed to the user, the user's own key (stored as typed) with
// its test.
Column {
    id: root

    objectName: "transcriptionPane"
    spacing: 20

    TranscriptionPaneModel {
        id: pane
        objectName: "transcriptionModel"
    }
    Component.onCompleted: pane.load()

    PHSection {
        width: root.width
        title: qsTr("Where transcription runs")
        icon: "waveform.circle.fill"

        Repeater {
            model: pane.providers

            delegate: DictationRadioRow {
                id: providerRow

                required property int index
                required property string name
                required property string summary
                // The row's own "chosen" draws the mark: the role comes in
                // through the model, never as a property of the same name.
                required property var model

                objectName: "providerRow-" + index
                width: root.width
                title: name
                detail: summary
                chosen: model.chosen
                onClicked: pane.selectProvider(providerRow.index)
            }
        }
    }

    // Takes whose transcription failed wait here until they are in the
    // dictation history; deleting them takes a second click.
    PHSection {
        id: keptSection

        property bool confirming: false

        objectName: "keptSection"
        width: root.width
        visible: pane.keptNote !== ""
        title: qsTr("Kept takes")
        icon: "waveform.circle.fill"

        Text {
            objectName: "keptNote"
            width: root.width
            text: pane.keptNote
            font: Theme.app(12)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
        Row {
            spacing: 10

            DictationButton {
                objectName: "deleteKept"
                visible: !keptSection.confirming
                title: qsTr("Delete kept takes")
                onClicked: keptSection.confirming = true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: keptSection.confirming
                text: qsTr("Their audio is deleted for good.")
                font: Theme.app(12)
                color: Theme.phShellBody
            }
            DictationButton {
                objectName: "confirmDeleteKept"
                visible: keptSection.confirming
                title: qsTr("Delete")
                onClicked: {
                    keptSection.confirming = false
                    pane.deleteKeptTakes()
                }
            }
            DictationButton {
                objectName: "cancelDeleteKept"
                visible: keptSection.confirming
                title: qsTr("Cancel")
                onClicked: keptSection.confirming = false
            }
        }
    }

    PHSection {
        objectName: "keySection"
        width: root.width
        visible: pane.keyNeeded
        title: pane.keyTitle
        icon: "key.fill"

        DictationField {
            objectName: "keyField"
            width: Math.min(420, root.width)
            masked: true
            placeholder: qsTr("Paste your key")
            text: pane.key
            onEdited: text => pane.key = text
        }
        Row {
            spacing: 10

            DictationButton {
                objectName: "testKey"
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("Test key")
                enabled: pane.canTest
                onClicked: pane.runKeyTest()
            }
            Spinner {
                objectName: "testSpinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: pane.testing
                size: 14
                color: Theme.phShellBody
            }
            DictationWarning {
                objectName: "keyWorks"
                anchors.verticalCenter: parent.verticalCenter
                width: 120
                visible: pane.testResult === "ok"
                icon: "checkmark.circle.fill"
                color: Theme.phAccent
                text: qsTr("Key works")
            }
        }
        DictationWarning {
            objectName: "keyFailure"
            width: Math.min(460, root.width)
            visible: pane.testResult === "failure"
            maximumLineCount: 2
            text: pane.testMessage
        }
        Text {
            objectName: "billingNote"
            width: root.width
            text: pane.billingNote
            font: Theme.app(12)
            color: Theme.phShellBody
            wrapMode: Text.Wrap
        }
    }
}
