import QtQuick
import Parleyhound.Design

// The alert of a dictation start without a microphone: a warning, what to
// connect, and the buttons "Open Sound Settings" and "OK". `status` says
// when the sound settings could not be opened.
Rectangle {
    id: root

    property string status: ""

    signal openSettingsClicked()
    signal okClicked()

    implicitWidth: 440
    implicitHeight: content.implicitHeight + 40
    color: Theme.card

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12

        Row {
            spacing: 10
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "exclamationmark.triangle.fill"
                size: 18
                color: Theme.phAccent
            }
            Text {
                objectName: "alertTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("No microphone found")
                font: Theme.app(15, Font.DemiBold)
                color: Theme.ink
            }
        }
        Text {
            objectName: "alertText"
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("Parleyhound needs a microphone to dictate, but none is connected.") + "\n\n"
                  + qsTr("Connect one and try again — AirPods or another Bluetooth headset, a USB microphone, or any wired headset will work.")
            font: Theme.app(12)
            color: Theme.ink
        }
        Text {
            objectName: "alertStatus"
            visible: root.status.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: root.status
            font: Theme.app(12)
            color: Theme.phError
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            ShellPrimaryButton {
                objectName: "openSoundSettings"
                title: qsTr("Open Sound Settings")
                onClicked: root.openSettingsClicked()
            }
            DictationButton {
                objectName: "alertOk"
                title: qsTr("OK")
                onClicked: root.okClicked()
            }
        }
    }
}
