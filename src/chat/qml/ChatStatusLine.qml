import QtQuick
import Parleyhound.Design

// A pulsing dot and a short status ("Connecting", "Working on it").
Row {
    id: root

    property string message
    property bool pulse: false

    objectName: "chatStatusLine"
    spacing: 8

    Rectangle {
        id: dot

        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: Theme.phAccent

        SequentialAnimation on opacity {
            running: motion.running
            loops: Animation.Infinite
            NumberAnimation {
                to: 0.35
                duration: 900
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                to: 1
                duration: 900
                easing.type: Easing.InOutQuad
            }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.message
        textFormat: Text.PlainText
        font: Theme.app(13)
        color: Theme.phShellDim
    }
    Component.onCompleted: root.pulse = true

    WaitMotion {
        id: motion
        active: root.pulse
    }
}
