import QtQuick
import QtQuick.Controls
import Parleyhound.Design

// "Who was this meeting with?": one free-text answer, a website (files the
// meeting under an account) or a name. Set (or Return) hands over the trimmed
// answer while it is not blank; Cancel (or Escape) drops it. The presenter
// closes the view.
Rectangle {
    id: root

    // Suggested answers; every one after the first is offered as a chip.
    property var candidates: []
    property alias name: answerField.text
    readonly property bool valid: answerField.text.trim().length > 0
    readonly property alias field: answerField

    signal confirmed(string answer)
    signal skipped

    function choose(answer: string) {
        answerField.text = answer
    }
    function confirm() {
        if (root.valid)
            root.confirmed(answerField.text.trim())
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: Theme.fill
    border.width: 1
    border.color: Theme.alpha(Theme.phAccent, 0.35)
    Keys.onEscapePressed: root.skipped()

    Column {
        id: column
        x: 10
        y: 10
        width: root.width - 20
        spacing: 8

        Text {
            text: qsTr("Who was this meeting with?")
            font: Theme.app(11, Font.DemiBold)
            color: Theme.inkSecondary
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("A website files this under an account. A name just labels the speaker.")
            font: Theme.app(10)
            color: Theme.inkTertiary
        }
        TextField {
            id: answerField
            objectName: "accountField"
            width: parent.width
            placeholderText: qsTr("Company website, or a name")
            font: Theme.app(13)
            onAccepted: root.confirm()
            Keys.onEscapePressed: root.skipped()
        }
        Row {
            visible: root.candidates.length >= 2
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("or:")
                font: Theme.app(11)
                color: Theme.inkTertiary
            }
            Repeater {
                model: root.candidates.slice(1)
                PHPlainButton {
                    id: chip
                    required property string modelData
                    width: chipText.implicitWidth + 16
                    height: chipText.implicitHeight + 6
                    accessibleName: chip.modelData
                    onClicked: () => root.choose(chip.modelData)
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Theme.fill
                    }
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        font: Theme.app(11, Font.Medium)
                        color: Theme.inkSecondary
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            PHPlainButton {
                objectName: "accountCancel"
                anchors.verticalCenter: parent.verticalCenter
                width: cancelText.implicitWidth + 4
                height: 24
                accessibleName: qsTr("Cancel")
                onClicked: root.skipped()
                Text {
                    id: cancelText
                    anchors.centerIn: parent
                    text: qsTr("Cancel")
                    font: Theme.app(12, Font.Medium)
                    color: Theme.inkTertiary
                }
            }
            PHPlainButton {
                objectName: "accountSet"
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.valid
                width: setText.implicitWidth + 24
                height: setText.implicitHeight + 12
                accessibleName: qsTr("Set")
                onClicked: root.confirm()
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.alpha(Theme.phAccent, root.valid ? 1 : 0.4)
                }
                Text {
                    id: setText
                    anchors.centerIn: parent
                    text: qsTr("Set")
                    font: Theme.app(12, Font.DemiBold)
                    color: "white"
                }
            }
        }
    }
}
